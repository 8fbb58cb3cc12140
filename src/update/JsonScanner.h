#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace qm {

// One member of a top-level JSON object. Nested arrays and objects are checked
// but not kept: only their kind is.
struct JsonMember {
    enum class Kind { null, boolean, number, string, array, object };
    QString key;
    Kind kind = Kind::null;
    QString string;     // the decoded value of a string
    QByteArray literal; // the text of a number, "true" or "false"
};

// A strict RFC 8259 reader for small documents such as the update feed.
// Numbers are kept as written, so no integer is ever rounded through a double.
class JsonScanner {
public:
    // Nesting deeper than this fails rather than exhausting the stack.
    static constexpr int maximumDepth = 512;

    // The members of a document that is exactly one JSON object, in order, with
    // duplicates kept. Nothing for anything else: another top-level value, bad
    // syntax, invalid UTF-8, lone surrogate escapes, trailing content. A UTF-8
    // byte order mark at the start is skipped.
    static std::optional<std::vector<JsonMember>> objectMembers(QByteArrayView utf8);

    // The integer a JSON number literal denotes, when its value is a whole number
    // in the signed 64-bit range, whatever its form: "12", "12.0", "1.2e1" and
    // "120e-1" all give 12; "12.5" and "1e19" give nothing. Computed exactly.
    static std::optional<std::int64_t> exactInteger(QByteArrayView literal);
};

} // namespace qm
