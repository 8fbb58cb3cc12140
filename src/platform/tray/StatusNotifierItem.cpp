#include "platform/tray/StatusNotifierItem.h"

#include "platform/tray/ActivationToken.h"
#include "platform/tray/BarColors.h"
#include "platform/tray/TitleImage.h"
#include "platform/tray/TrayButton.h"

#include <QCoreApplication>
#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <utility>

namespace qm {

StatusNotifierItem::StatusNotifierItem(TrayButton& button, QDBusObjectPath menu, QObject* parent,
                                       TokenSink useToken)
    : QObject(parent), button_(button), menu_(std::move(menu)),
      useToken_(useToken ? std::move(useToken) : TokenSink(&ActivationToken::use)) {
    connect(&button_, &TrayButton::titleChanged, this, &StatusNotifierItem::titleChanged);
    connect(&button_, &TrayButton::badgeChanged, this, &StatusNotifierItem::updateIcon);
    // The Title property prefers the tool tip's title over the plain one, so a new tool tip may
    // change both properties.
    connect(&button_, &TrayButton::toolTipChanged, this, [this] {
        emit NewTitle();
        emit NewToolTip();
    });
    connect(&theme_, &ThemeWatch::changed, this, &StatusNotifierItem::updateIcon);
    // Set directly instead of through updateIcon(), which would emit NewIcon. host_ and theme_ are
    // members and already built here.
    icon_ = chooseIcon();
}

QString StatusNotifierItem::title() const {
    return button_.spokenTitle();
}

QString StatusNotifierItem::label() const {
    return button_.title();
}

QString StatusNotifierItem::iconThemePath() {
    // Searched once per process, and an empty result is kept too. The application object must
    // exist by the first call, as applicationDirPath() depends on it.
    static const QString path = [] {
        const QDir dir(QCoreApplication::applicationDirPath());
        for (const QString& candidate : {QStringLiteral("icons"), QStringLiteral("../share/icons")})
            if (QFileInfo::exists(dir.filePath(
                    candidate + QStringLiteral("/hicolor/scalable/apps/quillmark-symbolic.svg"))))
                return QDir::cleanPath(dir.filePath(candidate));
        return QString();
    }();
    return path;
}

QString StatusNotifierItem::iconName() const {
    // A name the host cannot find would hide the drawn image.
    return iconThemePath().isEmpty() ? QString() : icon_.iconName();
}

SniPixmapList StatusNotifierItem::iconPixmap() const {
    if (!icons_) {
        icons_.emplace();
        for (const int size : iconSizes)
            icons_->append(TitleImage::toSniPixmap(icon_.render(size)));
    }
    return *icons_;
}

SniToolTip StatusNotifierItem::toolTip() const {
    return SniToolTip{{}, {}, button_.spokenTitle(), button_.toolTipText()};
}

void StatusNotifierItem::setHost(const TrayHost& host) {
    // Stored first, because chooseIcon() reads the host's kind, label and recolouring habits from
    // host_.
    host_ = host;
    updateIcon();
}

// Activate, SecondaryActivate and ContextMenu all end here and so do the same. The token is
// emptied as it is handed on, so a later click without a new one passes none.
void StatusNotifierItem::click(int x, int y) {
    // Before the action shows a window, which may then take the focus.
    if (!token_.isEmpty())
        useToken_(std::exchange(token_, QString()));
    if (host_.screenCoordinates)
        button_.click(QPoint(x, y));
    // Points relative to some widget of the host would place the panel wrongly;
    // on X11 the pointer is still on the item that was just clicked.
    else if (QGuiApplication::platformName() == QLatin1String("xcb"))
        button_.click(QCursor::pos());
    else
        button_.click(std::nullopt);
}

void StatusNotifierItem::Activate(int x, int y) {
    // Until GNOME's extension knows an item takes Activate (its first answer),
    // it checks a double click's release as well as its press, and on a busy
    // machine sends the one double click as two Activates: the panel would open
    // and close at once. No hand double-clicks twice within its double-click time.
    constexpr qint64 sameDoubleClickMs = 400;
    if (host_.kind == TrayHost::Kind::gnome) {
        if (sinceActivate_.isValid() && !sinceActivate_.hasExpired(sameDoubleClickMs)) {
            token_.clear();
            return;
        }
        sinceActivate_.start();
    }
    click(x, y);
}

void StatusNotifierItem::SecondaryActivate(int x, int y) {
    click(x, y);
}

void StatusNotifierItem::ContextMenu(int x, int y) {
    click(x, y);
}

void StatusNotifierItem::Scroll(int, const QString&) {}

void StatusNotifierItem::ProvideXdgActivationToken(const QString& token) {
    token_ = token;
}

void StatusNotifierItem::titleChanged() {
    const QString label = button_.title();
    emit NewTitle();
    emit NewToolTip();
    // The label doubles as its own guide, matching the XAyatanaLabelGuide property, which also
    // reads label().
    emit XAyatanaNewLabel(label, label);
}

void StatusNotifierItem::announce() {
    titleChanged();
    emit NewIcon();
}

TrayIcon StatusNotifierItem::chooseIcon() const {
    TrayIcon icon = TrayIcon::choose(button_.badge(), host_.showsLabel, BarColors::ink(host_.kind));
    if (icon.form == TrayIcon::Form::symbolic && !host_.recoloursSymbolic)
        icon.form = TrayIcon::Form::application;
    return icon;
}

void StatusNotifierItem::updateIcon() {
    TrayIcon next = chooseIcon();
    if (next == icon_)
        return;
    icon_ = std::move(next);
    // Dropped before NewIcon goes out, so a host that answers by reading IconPixmap gets images of
    // the new icon.
    icons_.reset();
    emit NewIcon();
}

} // namespace qm
