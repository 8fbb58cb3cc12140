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

    explicit InstanceEndpoint(std::function<void()> onQuit, std::function<void()> onShowPanel = {})
        : onQuit_(std::move(onQuit)), onShowPanel_(std::move(onShowPanel)) {}

public Q_SLOTS:
    // Asks this instance to end.
    Q_SCRIPTABLE void Quit();
    // Asks this instance to show its panel: another launch found it running.
    Q_SCRIPTABLE void ShowPanel();

private:
    std::function<void()> onQuit_;
    std::function<void()> onShowPanel_;
};

} // namespace qm
