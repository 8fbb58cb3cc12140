#pragma once

#include <QObject>
#include <functional>

namespace qm {

// The object each running instance exports on the session bus.
class InstanceEndpoint final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "app.quillmark.Instance")

public:
    static constexpr const char* interfaceName = "app.quillmark.Instance";
    static constexpr const char* objectPath = "/app/quillmark/Instance";

    explicit InstanceEndpoint(std::function<void()> onQuit) : onQuit_(std::move(onQuit)) {}

public Q_SLOTS:
    // Asks this instance to end.
    Q_SCRIPTABLE void Quit();

private:
    std::function<void()> onQuit_;
};

} // namespace qm
