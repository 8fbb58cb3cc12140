#include "platform/events/ColorSchemeSource.h"

#include "platform/events/GnomeSetting.h"
#include "platform/events/dbus/portal_settings.h"

#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QTimer>

namespace qm {
namespace {

const QString appearance = QStringLiteral("org.freedesktop.appearance");
const QString colorSchemeKey = QStringLiteral("color-scheme");
const QString gnomeInterface = QStringLiteral("org.gnome.desktop.interface");

} // namespace

ColorSchemeSource::ColorSchemeSource(const QDBusConnection& bus, QObject* parent)
    : QObject(parent), portal_(new OrgFreedesktopPortalSettingsInterface(
                           QStringLiteral("org.freedesktop.portal.Desktop"),
                           QStringLiteral("/org/freedesktop/portal/desktop"), bus, this)) {}

ColorSchemeSource::~ColorSchemeSource() = default;

void ColorSchemeSource::start() {
    read(false);
    QTimer::singleShot(portalPatienceMs, this, &ColorSchemeSource::useGnomeKey);
}

void ColorSchemeSource::read(bool legacy) {
    // Asynchronous: a portal that is slow to start must not hold the program up.
    const QDBusPendingCall call = legacy ? portal_->Read(appearance, colorSchemeKey)
                                         : portal_->ReadOne(appearance, colorSchemeKey);
    auto* watcher = new QDBusPendingCallWatcher(call, this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, legacy](QDBusPendingCallWatcher* finished) {
                finished->deleteLater();
                const QDBusPendingReply<QDBusVariant> reply = *finished;
                if (reply.isError()) {
                    // Portals before ReadOne only have Read.
                    if (!legacy && reply.error().type() == QDBusError::UnknownMethod)
                        read(true);
                    else
                        useGnomeKey();
                    return;
                }
                portalAnswered_ = true;
                follow();
                // A change announced meanwhile is newer than this answer.
                if (!changeSeen_)
                    set(fromPortalValue(reply.value().variant()));
            });
}

void ColorSchemeSource::follow() {
    if (following_)
        return;
    // Once the portal runs (it may be started by the first question): Qt 6.4
    // does not hear the signals of a name that had no owner when it subscribed,
    // nor through the generated proxy. Only the portal's name is heard.
    following_ = QDBusConnection(portal_->connection())
                     .connect(portal_->service(), portal_->path(), portal_->interface(),
                              QStringLiteral("SettingChanged"), this,
                              SLOT(settingChanged(QString, QString, QDBusVariant)));
}

void ColorSchemeSource::useGnomeKey() {
    if (portalAnswered_ || gnomeKey_)
        return;
    gnomeKey_ = std::make_unique<GnomeSetting>(gnomeInterface, colorSchemeKey);
    gnomeKey_->onChange([this](const QString& value) {
        // A portal that answered late speaks for the desktop from then on.
        if (!portalAnswered_)
            set(fromGnomeValue(value).value_or(ColorScheme::noPreference));
    });
    if (const auto value = gnomeKey_->value())
        set(fromGnomeValue(*value).value_or(ColorScheme::noPreference));
}

void ColorSchemeSource::settingChanged(const QString& group, const QString& key,
                                       const QDBusVariant& value) {
    if (key != colorSchemeKey)
        return;
    if (group == appearance) {
        changeSeen_ = true;
        set(fromPortalValue(value.variant()));
    } else if (group == gnomeInterface) {
        // Older GTK backends announce a change under GNOME's own key only.
        const auto scheme = fromGnomeValue(value.variant());
        if (!scheme)
            return;
        changeSeen_ = true;
        set(*scheme);
    }
}

std::optional<ColorScheme> ColorSchemeSource::fromGnomeValue(const QVariant& value) {
    QVariant inner = value;
    while (inner.userType() == qMetaTypeId<QDBusVariant>())
        inner = qvariant_cast<QDBusVariant>(inner).variant();
    if (inner.userType() != QMetaType::QString)
        return std::nullopt;
    const QString text = inner.toString();
    if (text == QLatin1String("prefer-dark"))
        return ColorScheme::dark;
    if (text == QLatin1String("prefer-light"))
        return ColorScheme::light;
    return ColorScheme::noPreference;
}

ColorScheme ColorSchemeSource::fromPortalValue(const QVariant& value) {
    QVariant inner = value;
    // Read's answer, and some portals' signals, wrap the value once more.
    while (inner.userType() == qMetaTypeId<QDBusVariant>())
        inner = qvariant_cast<QDBusVariant>(inner).variant();
    bool ok = false;
    const uint number = inner.toUInt(&ok);
    if (!ok || inner.userType() == QMetaType::QString)
        return ColorScheme::noPreference;
    switch (number) {
    case 1:
        return ColorScheme::dark;
    case 2:
        return ColorScheme::light;
    default:
        return ColorScheme::noPreference;
    }
}

void ColorSchemeSource::set(ColorScheme scheme) {
    if (scheme == current_)
        return;
    current_ = scheme;
    emit changed(scheme);
}

} // namespace qm
