#pragma once

#include "platform/tray/SniTypes.h"
#include "platform/tray/ThemeWatch.h"
#include "platform/tray/TrayHost.h"
#include "platform/tray/TrayIcon.h"

#include <QDBusObjectPath>
#include <QElapsedTimer>
#include <QObject>
#include <functional>
#include <optional>

namespace qm {

class TrayButton;

// The org.kde.StatusNotifierItem object of one tray item: serves the button's
// title as label, title and tool tip, an icon in the form that suits the host
// and the colours of its bar, and turns the host's clicks into button clicks.
class StatusNotifierItem final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierItem")
    Q_PROPERTY(QString Category READ category CONSTANT)
    Q_PROPERTY(QString Id READ id CONSTANT)
    Q_PROPERTY(QString Title READ title)
    Q_PROPERTY(QString Status READ status CONSTANT)
    Q_PROPERTY(int WindowId READ windowId CONSTANT)
    Q_PROPERTY(QString IconName READ iconName)
    Q_PROPERTY(QString IconThemePath READ iconThemePath CONSTANT)
    Q_PROPERTY(qm::SniPixmapList IconPixmap READ iconPixmap)
    Q_PROPERTY(QString OverlayIconName READ emptyString CONSTANT)
    Q_PROPERTY(qm::SniPixmapList OverlayIconPixmap READ noPixmaps CONSTANT)
    Q_PROPERTY(QString AttentionIconName READ emptyString CONSTANT)
    Q_PROPERTY(qm::SniPixmapList AttentionIconPixmap READ noPixmaps CONSTANT)
    Q_PROPERTY(QString AttentionMovieName READ emptyString CONSTANT)
    Q_PROPERTY(qm::SniToolTip ToolTip READ toolTip)
    Q_PROPERTY(bool ItemIsMenu READ itemIsMenu CONSTANT)
    Q_PROPERTY(QDBusObjectPath Menu READ menu CONSTANT)
    Q_PROPERTY(QString XAyatanaLabel READ label)
    Q_PROPERTY(QString XAyatanaLabelGuide READ label)

public:
    // Sizes of the square images offered in IconPixmap; hosts pick the closest.
    static constexpr int iconSizes[] = {22, 32, 48};

    // Hands a host's activation token to the window system (ActivationToken::use
    // unless given).
    using TokenSink = std::function<bool(const QString&)>;

    StatusNotifierItem(TrayButton& button, QDBusObjectPath menu, QObject* parent = nullptr,
                       TokenSink useToken = {});

    QString category() const { return QStringLiteral("ApplicationStatus"); }
    // How hosts tell this program's items from others': "quillmark" unless set
    // before the item goes on the bus.
    const QString& id() const { return id_; }
    void setId(QString id) { id_ = std::move(id); }
    // What a screen reader speaks: the title in words.
    QString title() const;
    // The text shown beside the icon, marks included.
    QString label() const;
    QString status() const { return QStringLiteral("Active"); }
    int windowId() const { return 0; }
    QString emptyString() const { return {}; }
    QString iconName() const;
    // The folder of a hicolor icon theme holding the app's icons, found beside
    // the executable (build tree, bundle or installed prefix); empty if none.
    static QString iconThemePath();
    SniPixmapList iconPixmap() const;
    SniPixmapList noPixmaps() const { return {}; }
    SniToolTip toolTip() const;
    bool itemIsMenu() const { return false; }
    QDBusObjectPath menu() const { return menu_; }

    // The host now showing the item; its kind and habits decide the icon and
    // what clicks mean.
    void setHost(const TrayHost& host);
    const TrayHost& host() const { return host_; }
    // Signals every change again, as if all had changed.
    void announce();
    const TrayIcon& icon() const { return icon_; }

public slots:
    Q_SCRIPTABLE void Activate(int x, int y);
    Q_SCRIPTABLE void SecondaryActivate(int x, int y);
    Q_SCRIPTABLE void ContextMenu(int x, int y);
    Q_SCRIPTABLE void Scroll(int delta, const QString& orientation);
    // Sent by hosts just before the Activate of a click: the window the click
    // opens may take the focus with it.
    Q_SCRIPTABLE void ProvideXdgActivationToken(const QString& token);

signals:
    Q_SCRIPTABLE void NewTitle();
    Q_SCRIPTABLE void NewIcon();
    Q_SCRIPTABLE void NewToolTip();
    Q_SCRIPTABLE void NewStatus(const QString& status);
    Q_SCRIPTABLE void XAyatanaNewLabel(const QString& label, const QString& guide);

private:
    void titleChanged();
    // Chooses the icon anew; hosts hear of it only when it differs.
    void updateIcon();
    TrayIcon chooseIcon() const;
    void click(int x, int y);

    TrayButton& button_;
    QDBusObjectPath menu_;
    QString id_ = QStringLiteral("quillmark");
    TokenSink useToken_;
    // The token of the click whose Activate is still to come.
    QString token_;
    // Since the last Activate that ran the click's action.
    QElapsedTimer sinceActivate_;
    TrayHost host_ = TrayHost::fromEnvironment();
    TrayIcon icon_;
    ThemeWatch theme_;
    // Drawn when a host first asks, not on every change.
    mutable std::optional<SniPixmapList> icons_;
};

} // namespace qm
