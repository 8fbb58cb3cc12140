#pragma once

#include <QString>

namespace qm {

// A message box with one button that dismisses it.
class Alert {
public:
    virtual ~Alert() = default;
    // Shows the texts in front of other applications and returns once dismissed.
    virtual void runModal(const QString& messageText, const QString& informativeText) = 0;
};

} // namespace qm
