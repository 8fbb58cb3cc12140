/*
 * Reads a JSON object into its top-level members, in written order and with duplicates kept, each
 * with its value and the value's own text. Qt's reader first decides whether the bytes are an
 * object; topLevelMembers then goes over the same bytes, relying on that for correct nesting, and
 * refuses strings and numbers that break the stricter rules. Cutting members from the text is what
 * preserves duplicates, since a QJsonObject holds one value per key. exactInteger later works on
 * such a text digit by digit, without passing through a double.
 */
#include "update/JsonObjectReader.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <algorithm>

namespace qm {
namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// A JSON number taken apart: its digits and the power of ten that scales them.
struct Decimal {
    bool negative = false;
    // Whole and fraction digits run together: -12.50e3 gives 1250 with exponent 1, from -2 for the
    // fraction plus 3.
    QByteArray digits;
    std::int64_t exponent = 0;
};

// RFC 8259's number grammar, strictly; nothing for anything else.
std::optional<Decimal> decimal(QByteArrayView s) {
    Decimal d;
    qsizetype i = 0;
    const auto digitsEnd = [&s](qsizetype from) {
        while (from < s.size() && isDigit(s[from]))
            ++from;
        return from;
    };
    if (i < s.size() && s[i] == '-') {
        d.negative = true;
        ++i;
    }
    qsizetype end = digitsEnd(i);
    // No digits is tested first, so s[i] is read only when it exists. 0 passes, 01 does not.
    if (end == i || (s[i] == '0' && end > i + 1))
        return std::nullopt;
    d.digits = s.sliced(i, end - i).toByteArray();
    i = end;
    if (i < s.size() && s[i] == '.') {
        end = digitsEnd(++i);
        if (end == i)
            return std::nullopt;
        d.digits += s.sliced(i, end - i);
        d.exponent = -(end - i);
        i = end;
    }
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        const bool negativeExponent = i < s.size() && s[i] == '-';
        if (i < s.size() && (s[i] == '+' || s[i] == '-'))
            ++i;
        end = digitsEnd(i);
        if (end == i)
            return std::nullopt;
        std::int64_t e = 0; // saturated: far beyond any digit count a body can hold
        // Capped at every step, so the multiplication stays near 10^13 and cannot overflow however
        // long the exponent is.
        for (; i < end; ++i)
            e = std::min<std::int64_t>(e * 10 + (s[i] - '0'), 1'000'000'000'000);
        d.exponent += negativeExponent ? -e : e;
    }
    if (i != s.size())
        return std::nullopt;
    return d;
}

int hexValue(QByteArrayView s, qsizetype at) {
    if (at + 4 > s.size())
        return -1;
    bool ok = false;
    const int value = s.sliced(at, 4).toByteArray().toInt(&ok, 16);
    return ok ? value : -1;
}

// Just past the closing quote of the string that opens at `i`; -1 when it holds
// what Qt's reader lets through: a raw control character, an unknown escape or
// a surrogate escape that is not half of a pair.
qsizetype stringEnd(QByteArrayView s, qsizetype i) {
    for (++i; i < s.size(); ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c == '"')
            return i + 1;
        if (c < 0x20)
            return -1;
        if (c != '\\')
            continue;
        if (++i == s.size())
            return -1;
        switch (s[i]) {
        case '"':
        case '\\':
        case '/':
        case 'b':
        case 'f':
        case 'n':
        case 'r':
        case 't':
            continue;
        case 'u':
            break;
        default:
            return -1;
        }
        const int unit = hexValue(s, i + 1);
        // Moves from the u to the last hex digit; the loop's own step then goes past it.
        i += 4;
        if (unit >= 0xDC00 && unit <= 0xDFFF)
            return -1;
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            if (i + 2 >= s.size() || s[i + 1] != '\\' || s[i + 2] != 'u')
                return -1;
            const int low = hexValue(s, i + 3);
            if (low < 0xDC00 || low > 0xDFFF)
                return -1;
            i += 6;
        }
    }
    return -1;
}

bool isNumberCharacter(char c) {
    return isDigit(c) || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
}

struct MemberText {
    // The quotes stay so that valueOf can read the key as a JSON string.
    QByteArray key; // with its quotes
    QByteArray value;
};

// One pass over a document Qt's reader has accepted as an object: checks every
// string and number and cuts out the top-level members as written.
std::optional<std::vector<MemberText>> topLevelMembers(QByteArrayView s) {
    std::vector<MemberText> members;
    int depth = 0;
    bool expectKey = false;
    // Offsets into s; a keyBegin of -1 means that no member is open.
    qsizetype keyBegin = -1, keyEnd = -1, valueBegin = -1;
    const auto closeMember = [&](qsizetype valueEnd) {
        // In an empty object the closing brace comes with no key seen, and nothing is added.
        if (keyBegin < 0)
            return;
        members.push_back({s.sliced(keyBegin, keyEnd - keyBegin).toByteArray(),
                           s.sliced(valueBegin, valueEnd - valueBegin).toByteArray().trimmed()});
        keyBegin = -1;
    };
    for (qsizetype i = 0; i < s.size();) {
        const char c = s[i];
        if (c == '"') {
            const qsizetype end = stringEnd(s, i);
            if (end < 0)
                return std::nullopt;
            // At depth 1 only the string after the opening brace or a comma is a key; a string
            // value finds expectKey already false.
            if (depth == 1 && expectKey) {
                keyBegin = i;
                keyEnd = end;
                expectKey = false;
            }
            // Skipping the whole string keeps braces, colons and commas inside it from being taken
            // for structure.
            i = end;
            continue;
        }
        if (c == '-' || c == '.' || isDigit(c)) {
            qsizetype end = i;
            while (end < s.size() && isNumberCharacter(s[end]))
                ++end;
            if (!decimal(s.sliced(i, end - i)))
                return std::nullopt;
            i = end;
            continue;
        }
        if (c == '{' || c == '[') {
            // The depth is raised before it is compared, so only the outermost opening asks for a
            // key.
            expectKey = ++depth == 1;
        } else if (depth == 1 && c == ':') {
            valueBegin = i + 1;
        } else if (depth == 1 && c == ',') {
            closeMember(i);
            expectKey = true;
        } else if (c == '}' || c == ']') {
            // Compared before it is lowered: 1 means the outer object ends here, and its last
            // member has no comma to close it.
            if (depth-- == 1)
                closeMember(i);
        }
        ++i;
    }
    return members;
}

// A single JSON value, read by Qt.
QJsonValue valueOf(const QByteArray& text) {
    // The brackets make an array of one, so a bare string or number can be read as part of a
    // document.
    return QJsonDocument::fromJson('[' + text + ']').array().first();
}

} // namespace

std::optional<std::vector<JsonMember>> JsonObjectReader::members(QByteArrayView utf8) {
    const QByteArray bytes = utf8.toByteArray();
    QJsonParseError error{};
    if (!QJsonDocument::fromJson(bytes, &error).isObject() ||
        error.error != QJsonParseError::NoError)
        return std::nullopt;
    const auto texts = topLevelMembers(bytes);
    if (!texts)
        return std::nullopt;
    std::vector<JsonMember> members;
    members.reserve(texts->size());
    for (const auto& t : *texts)
        members.push_back({valueOf(t.key).toString(), valueOf(t.value), t.value});
    return members;
}

std::optional<std::int64_t> JsonObjectReader::exactInteger(QByteArrayView literal) {
    auto d = decimal(literal);
    if (!d)
        return std::nullopt;
    QByteArray& digits = d->digits;
    const auto lead = std::find_if(digits.cbegin(), digits.cend(), [](char c) { return c != '0'; });
    digits.remove(0, lead - digits.cbegin());
    // Zero in any spelling ends here; without this, 0e999 would fail the size test below.
    if (digits.isEmpty())
        return 0;
    // Moves trailing zeros into the exponent, so the spelling does not matter: 12.0 starts as 120
    // with exponent -1 and becomes 12 with exponent 0, while 1.5 keeps its -1 and is refused.
    while (digits.endsWith('0')) {
        digits.chop(1);
        ++d->exponent;
    }
    // A fraction left over, or more digits than 2^63 has, is out.
    if (d->exponent < 0 || digits.size() + d->exponent > 19)
        return std::nullopt;
    // The test above limits the result to 19 digits, so a huge exponent never leads to a huge
    // allocation.
    digits.append(QByteArray(static_cast<qsizetype>(d->exponent), '0'));
    if (d->negative)
        digits.prepend('-');
    bool ok = false;
    // Nineteen digits can still be too large, and the conversion decides: 9223372036854775808
    // fails, but passes with a minus sign.
    const qlonglong value = digits.toLongLong(&ok, 10);
    return ok ? std::optional<std::int64_t>(value) : std::nullopt;
}

} // namespace qm
