#pragma once

#include <QUrl>
#include <functional>

namespace qm {

// Starts application bundles.
class ApplicationLauncher {
public:
    virtual ~ApplicationLauncher() = default;
    // Starts the bundle at `url` as a new instance, even when one with the same
    // identifier already runs, and then reports whether it started.
    virtual void openApplication(const QUrl& url,
                                 std::function<void(bool launched)> completion) = 0;
};

} // namespace qm
