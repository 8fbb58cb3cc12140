#pragma once

#include <QString>

namespace qm {

// A value from the feed as it may stand inside one of the program's own sentences:
// on one line, without direction controls of its own. `isolated` wraps it in
// first-strong isolates so right-to-left text cannot reorder the words around it.
QString feedTextOnOneLine(const QString& value);
QString isolated(const QString& text);

} // namespace qm
