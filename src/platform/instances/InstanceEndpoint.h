#pragma once

#include <QObject>
#include <QString>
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

    // The version of a newer build this instance's checker offers; empty for none.
    void setOfferedVersion(const QString& version);

public Q_SLOTS:
    Q_SCRIPTABLE QString OfferedVersion() const { return offeredVersion_; }
    // Asks this instance to end.
    Q_SCRIPTABLE void Quit();
    // Asks this instance to show its panel: another launch found it running.
    Q_SCRIPTABLE void ShowPanel();

Q_SIGNALS:
    // The offered version changed: a newer build was found, or the offer went.
    Q_SCRIPTABLE void OfferChanged(const QString& version);

private:
    QString offeredVersion_;
    std::function<void()> onQuit_;
    std::function<void()> onShowPanel_;
};

} // namespace qm
