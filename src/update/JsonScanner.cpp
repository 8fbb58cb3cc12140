/*
 * Parses a JSON document in one forward pass and turns number literals into exact integers. The
 * reader is a recursive descent whose methods share one cursor, pos_: document() starts the outer
 * object, object() and array() call value() for what they hold, and value() picks a method by the
 * next character. Outer members are collected, while nested values go through the same checks with
 * null outputs. A false from a method passes straight up and ends the parse. exactInteger() works
 * apart from the reader, on the text of a number.
 */
#include "JsonScanner.h"

#include <limits>

namespace qm {
namespace {

// The viewed bytes must stay valid during the pass; what the members keep is copied out of them.
// On success a method leaves pos_ just past what it read. On failure pos_ can be anywhere, as
// nothing backtracks, so one Reader serves one document() call.
class Reader {
public:
    explicit Reader(QByteArrayView s) : s_(s) {}

    std::optional<std::vector<JsonMember>> document() {
        if (s_.startsWith("\xEF\xBB\xBF"))
            pos_ = 3;
        skipSpace();
        std::vector<JsonMember> members;
        // Only this call passes a list to fill; deeper objects get null. The outer object is depth
        // 0, so 512 levels pass and a 513th, at depth 512, fails.
        if (!object(0, &members))
            return std::nullopt;
        skipSpace();
        if (pos_ != s_.size())
            return std::nullopt;
        return members;
    }

private:
    bool atEnd() const { return pos_ >= s_.size(); }
    // Gives '\0' at the end so that callers can compare without a bounds check. eat() tests
    // atEnd() as well, which keeps this '\0' from counting as a byte of the input.
    char peek() const { return atEnd() ? '\0' : s_[pos_]; }
    bool eat(char c) {
        if (peek() != c || atEnd())
            return false;
        ++pos_;
        return true;
    }
    void skipSpace() {
        while (!atEnd() &&
               (s_[pos_] == ' ' || s_[pos_] == '\t' || s_[pos_] == '\n' || s_[pos_] == '\r'))
            ++pos_;
    }

    // Reads one value; fills `out` when given (top-level members only).
    bool value(int depth, JsonMember* out) {
        // Takes the kind and literal of a nested value, so the cases below need no null test.
        // Strings are different: their text is decoded only when the caller gave an output.
        JsonMember ignored;
        JsonMember& m = out ? *out : ignored;
        switch (peek()) {
        case '{':
            m.kind = JsonMember::Kind::object;
            return object(depth, nullptr);
        case '[':
            m.kind = JsonMember::Kind::array;
            return array(depth);
        case '"':
            m.kind = JsonMember::Kind::string;
            return string(out ? &m.string : nullptr);
        case 't':
            m.kind = JsonMember::Kind::boolean;
            return word("true", m);
        case 'f':
            m.kind = JsonMember::Kind::boolean;
            return word("false", m);
        case 'n':
            m.kind = JsonMember::Kind::null;
            return word("null", m);
        // The end of the input and stray characters land here too; number() refuses them for want
        // of a digit.
        default:
            m.kind = JsonMember::Kind::number;
            return number(m);
        }
    }

    // Matches the word without looking at what follows: in {"a":trueX} the X is left to object(),
    // which fails because it wants a comma or a brace.
    bool word(const char* w, JsonMember& m) {
        const QByteArrayView expected(w);
        if (!s_.sliced(pos_).startsWith(expected))
            return false;
        pos_ += expected.size();
        m.literal = expected.toByteArray();
        return true;
    }

    bool object(int depth, std::vector<JsonMember>* members) {
        if (depth >= JsonScanner::maximumDepth || !eat('{'))
            return false;
        skipSpace();
        if (eat('}'))
            return true;
        // Each round must read a member, so {"a":1,} fails: after the comma a quote has to come,
        // not a brace. That is also why the empty object is handled before the loop.
        while (true) {
            skipSpace();
            JsonMember m;
            if (peek() != '"' || !string(members ? &m.key : nullptr))
                return false;
            skipSpace();
            if (!eat(':'))
                return false;
            skipSpace();
            if (!value(depth + 1, members ? &m : nullptr))
                return false;
            if (members)
                members->push_back(std::move(m));
            skipSpace();
            if (eat('}'))
                return true;
            if (!eat(','))
                return false;
        }
    }

    bool array(int depth) {
        if (depth >= JsonScanner::maximumDepth || !eat('['))
            return false;
        skipSpace();
        if (eat(']'))
            return true;
        // As in object(), a comma promises another element: [1,] fails when value() meets the
        // bracket.
        while (true) {
            skipSpace();
            if (!value(depth + 1, nullptr))
                return false;
            skipSpace();
            if (eat(']'))
                return true;
            if (!eat(','))
                return false;
        }
    }

    bool number(JsonMember& m) {
        const qsizetype start = pos_;
        eat('-');
        // A leading zero stands alone. In 012 the number ends after the 0, and the caller then
        // fails on the 1.
        if (eat('0')) {
        } else if (peek() >= '1' && peek() <= '9') {
            digits();
        } else {
            return false;
        }
        // digits() succeeds even when it reads none, so its count must be tested: "12." fails here
        // and "1e+" below.
        if (eat('.') && digits() == 0)
            return false;
        if (peek() == 'e' || peek() == 'E') {
            ++pos_;
            if (!eat('+'))
                eat('-');
            if (digits() == 0)
                return false;
        }
        m.literal = s_.sliced(start, pos_ - start).toByteArray();
        return true;
    }

    qsizetype digits() {
        const qsizetype start = pos_;
        while (!atEnd() && s_[pos_] >= '0' && s_[pos_] <= '9')
            ++pos_;
        return pos_ - start;
    }

    // Reads four hex digits in either case. The length is tested once, so the loop can read
    // unchecked. "00e9" builds 0, 0, 14, then 14 * 16 + 9 = 233; four digits fill exactly 16 bits
    // and cannot overflow.
    bool hex4(char16_t& out) {
        if (pos_ + 4 > s_.size())
            return false;
        out = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = s_[pos_++];
            int v;
            if (c >= '0' && c <= '9')
                v = c - '0';
            else if (c >= 'a' && c <= 'f')
                v = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F')
                v = c - 'A' + 10;
            else
                return false;
            out = static_cast<char16_t>(out * 16 + v);
        }
        return true;
    }

    // One UTF-8 sequence starting at pos_, strictly (no overlong forms, no
    // surrogates, nothing past U+10FFFF).
    bool utf8(char32_t& cp) {
        const auto b = [&](qsizetype i) { return static_cast<unsigned char>(s_[i]); };
        const unsigned char c0 = b(pos_);
        // The lead byte gives the length, the top bits of the code point and the smallest value
        // that needs this length. For E2 82 AC, cp is 2, then 2 * 64 + 2 = 130, then 130 * 64 + 44
        // = 8364, which is U+20AC and above the minimum of 0x800.
        int len;
        char32_t min;
        if (c0 < 0x80) {
            cp = c0;
            ++pos_;
            return true;
        } else if ((c0 & 0xE0) == 0xC0) {
            len = 2, cp = c0 & 0x1F, min = 0x80;
        } else if ((c0 & 0xF0) == 0xE0) {
            len = 3, cp = c0 & 0x0F, min = 0x800;
        } else if ((c0 & 0xF8) == 0xF0) {
            len = 4, cp = c0 & 0x07, min = 0x10000;
        } else {
            return false;
        }
        if (pos_ + len > s_.size())
            return false;
        for (int i = 1; i < len; ++i) {
            if ((b(pos_ + i) & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (b(pos_ + i) & 0x3F);
        }
        // The minimum catches overlong forms: C0 AF decodes to 0x2F, below 0x80.
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        pos_ += len;
        return true;
    }

    bool string(QString* out) {
        if (!eat('"'))
            return false;
        while (true) {
            if (atEnd())
                return false;
            const char c = s_[pos_];
            if (c == '"') {
                ++pos_;
                return true;
            }
            // Where char is signed, bytes from 0x80 up are negative; without the cast they would
            // be refused as control characters.
            if (static_cast<unsigned char>(c) < 0x20)
                return false;
            if (c != '\\') {
                char32_t cp;
                if (!utf8(cp))
                    return false;
                if (out) {
                    // QString holds UTF-16, so a code point past U+FFFF takes two units: U+1F600
                    // becomes D83D DE00.
                    if (QChar::requiresSurrogates(cp)) {
                        out->append(QChar(QChar::highSurrogate(cp)));
                        out->append(QChar(QChar::lowSurrogate(cp)));
                    } else {
                        out->append(QChar(static_cast<char16_t>(cp)));
                    }
                }
                continue;
            }
            // The backslash and the character after it are consumed together, so an escaped quote
            // never reaches the test for the closing one.
            ++pos_;
            if (atEnd())
                return false;
            const char e = s_[pos_++];
            char16_t unit;
            switch (e) {
            case '"':
                unit = u'"';
                break;
            case '\\':
                unit = u'\\';
                break;
            case '/':
                unit = u'/';
                break;
            case 'b':
                unit = u'\b';
                break;
            case 'f':
                unit = u'\f';
                break;
            case 'n':
                unit = u'\n';
                break;
            case 'r':
                unit = u'\r';
                break;
            case 't':
                unit = u'\t';
                break;
            case 'u': {
                if (!hex4(unit))
                    return false;
                if (unit >= 0xDC00 && unit <= 0xDFFF)
                    return false; // a low surrogate on its own
                if (unit >= 0xD800 && unit <= 0xDBFF) {
                    char16_t low;
                    if (!eat('\\') || !eat('u') || !hex4(low) || low < 0xDC00 || low > 0xDFFF)
                        return false;
                    if (out) {
                        out->append(QChar(unit));
                        out->append(QChar(low));
                    }
                    // Goes on with the outer loop, past the append below, which would add the high
                    // unit a second time.
                    continue;
                }
                break;
            }
            default:
                return false;
            }
            if (out)
                out->append(QChar(unit));
        }
    }

    QByteArrayView s_;
    qsizetype pos_ = 0;
};

} // namespace

std::optional<std::vector<JsonMember>> JsonScanner::objectMembers(QByteArrayView utf8) {
    return Reader(utf8).document();
}

// Works on decimal digits, never on a double: the point is removed and its place kept as a power
// of ten. "1.2e1" gives digits 12 and scale -1 + 1 = 0, so 12. "120e-1" gives 120 and scale -1,
// and dropping the final zero leaves 12. "12.5" gives 125 and scale -1, and the 5 cannot be
// dropped.
std::optional<std::int64_t> JsonScanner::exactInteger(QByteArrayView literal) {
    // -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?, as the reader checked it.
    qsizetype i = 0;
    const bool negative = literal.startsWith('-');
    if (negative)
        ++i;
    QByteArray digits;
    std::int64_t scale = 0; // value = digits * 10^scale
    while (i < literal.size() && literal[i] >= '0' && literal[i] <= '9')
        digits += literal[i++];
    if (i < literal.size() && literal[i] == '.') {
        ++i;
        while (i < literal.size() && literal[i] >= '0' && literal[i] <= '9') {
            digits += literal[i++];
            --scale;
        }
    }
    if (i < literal.size() && (literal[i] == 'e' || literal[i] == 'E')) {
        ++i;
        bool expNegative = false;
        if (i < literal.size() && (literal[i] == '+' || literal[i] == '-'))
            expNegative = literal[i++] == '-';
        std::int64_t exp = 0;
        // Stops a long exponent from overflowing: at the cap, exp * 10 + 9 still fits easily, and
        // a scale this large is far outside the range accepted below.
        constexpr std::int64_t saturated = std::int64_t(1) << 40;
        while (i < literal.size() && literal[i] >= '0' && literal[i] <= '9')
            exp = std::min(saturated, exp * 10 + (literal[i++] - '0'));
        scale += expNegative ? -exp : exp;
    }
    // Text that is not a number, such as the literal "true", ends here.
    if (i != literal.size() || digits.isEmpty())
        return std::nullopt;

    // Leading zeros say nothing; a zero is zero at any scale.
    qsizetype first = 0;
    while (first < digits.size() && digits[first] == '0')
        ++first;
    // With a nonzero digit in front, the size is the true length of the number, which the limits
    // below count on. "0.012e3" gives 0012 and scale 0, hence 12.
    digits = digits.sliced(first);
    if (digits.isEmpty())
        return 0;
    if (scale < 0) {
        // Every digit dropped by a negative scale must be a zero.
        if (-scale >= digits.size())
            return std::nullopt;
        // At least 1, since the test above refuses values below one: "5e-1" has one digit and
        // would keep none.
        const qsizetype keep = digits.size() + scale;
        for (qsizetype k = keep; k < digits.size(); ++k)
            if (digits[k] != '0')
                return std::nullopt;
        digits.truncate(keep);
    } else if (scale > 0) {
        // The largest signed 64-bit value has 19 digits. Testing before the zeros are appended
        // keeps a huge exponent from allocating them: "1e18" makes 19 digits and passes, "1e19"
        // makes 20.
        if (digits.size() + scale > 19)
            return std::nullopt;
        digits.append(QByteArray(static_cast<qsizetype>(scale), '0'));
    }
    if (digits.size() > 19)
        return std::nullopt;
    // Cannot overflow: 19 nines are still below 2^64. Whether the value fits the signed type is
    // decided afterwards.
    std::uint64_t magnitude = 0;
    for (char c : digits)
        magnitude = magnitude * 10 + static_cast<std::uint64_t>(c - '0');
    constexpr std::uint64_t maxPositive = std::numeric_limits<std::int64_t>::max();
    // The negative side reaches one further, to -2^63. That magnitude has no positive signed
    // counterpart to negate, so the minimum is returned directly.
    if (negative) {
        if (magnitude > maxPositive + 1)
            return std::nullopt;
        return magnitude == maxPositive + 1 ? std::numeric_limits<std::int64_t>::min()
                                            : -static_cast<std::int64_t>(magnitude);
    }
    if (magnitude > maxPositive)
        return std::nullopt;
    return static_cast<std::int64_t>(magnitude);
}

} // namespace qm
