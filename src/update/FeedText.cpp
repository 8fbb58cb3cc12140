/*
 * Prepares a feed value for use within a sentence; isolated has to be applied last, because
 * feedTextOnOneLine would strip the isolates it adds.
 */
#include "update/FeedText.h"

namespace qm {
namespace {

bool isBidiControl(char16_t c) {
    return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2066 && c <= 0x2069);
}

} // namespace

QString feedTextOnOneLine(const QString& value) {
    QString line;
    line.reserve(value.size());
    for (const QChar c : value) {
        if (isBidiControl(c.unicode()))
            continue;
        const auto category = c.category();
        const bool breaks = category == QChar::Other_Control || category == QChar::Separator_Line ||
                            category == QChar::Separator_Paragraph;
        // A break becomes a space so the words around it stay apart; simplified then merges runs
        // of spaces and trims the ends.
        line += breaks ? QChar(u' ') : c;
    }
    return line.simplified();
}

QString isolated(const QString& text) {
    return text.isEmpty() ? text : QChar(u'\u2068') + text + QChar(u'\u2069');
}

} // namespace qm
