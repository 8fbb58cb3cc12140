#include "platform/events/ColorSchemeSource.h"

#include "platform/events/dbus/portal_settings.h"

#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace qm {
namespace {

const QString appearance = QStringLiteral("org.freedesktop.appearance");
const QString colorSchemeKey = QStringLiteral("color-scheme");

} // namespace

ColorSchemeSource::ColorSchemeSource(const QDBusConnection& bus, QObject* parent)
    : QObject(parent), portal_(new OrgFreedesktopPortalSettingsInterface(
                           QStringLiteral("org.freedesktop.portal.Desktop"),
                           QStringLiteral("/org/freedesktop/portal/desktop"), bus, this)) {
    connect(portal_, &OrgFreedesktopPortalSettingsInterface::SettingChanged, this,
            &ColorSchemeSource::settingChanged);
}

ColorSchemeSource::~ColorSchemeSource() = default;

void ColorSchemeSource::start() {
    read(false);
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
                    return;
                }
                // A change announced meanwhile is newer than this answer.
                if (!changeSeen_)
                    set(fromPortalValue(reply.value().variant()));
            });
}

void ColorSchemeSource::settingChanged(const QString& group, const QString& key,
                                       const QDBusVariant& value) {
    if (group != appearance || key != colorSchemeKey)
        return;
    changeSeen_ = true;
    set(fromPortalValue(value.variant()));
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
