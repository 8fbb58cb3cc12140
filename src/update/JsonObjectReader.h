#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QJsonValue>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace qm {

// One member of a top-level JSON object, with the text its value was written as.
struct JsonMember {
    QString key;
    QJsonValue value;
    QByteArray literal;
};

// Reads one JSON object with Qt's reader and holds it to RFC 8259 where that
// reader is lenient: a raw control character, an unknown escape or a lone
// surrogate in a string, and numbers such as "12." or ".5", all fail.
class JsonObjectReader {
public:
    // Nesting deeper than this fails (Qt's own limit), the outer object included.
    static constexpr int maximumDepth = 1024;

    // The members of a document that is exactly one JSON object, in order, with
    // duplicates kept. Nothing for anything else: another top-level value, bad
    // syntax, invalid UTF-8, trailing content. A UTF-8 byte order mark is skipped.
    static std::optional<std::vector<JsonMember>> members(QByteArrayView utf8);

    // The integer a JSON number literal denotes, when its value is a whole number
    // in the signed 64-bit range, whatever its form: "12", "12.0", "1.2e1" and
    // "120e-1" all give 12; "12.5" and "1e19" give nothing. Computed exactly.
    static std::optional<std::int64_t> exactInteger(QByteArrayView literal);
};

} // namespace qm
