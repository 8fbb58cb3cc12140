#include "platform/tray/ActivationToken.h"

#include <QGuiApplication>
#include <qpa/qplatformnativeinterface.h>

namespace qm {

bool ActivationToken::use(const QString& token) {
    if (token.isEmpty())
        return false;
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("xcb")) {
        // Qt puts the id on its client leader window, where the window
        // manager looks for it when the next window maps.
        QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
        using SetStartupId = void (*)(const char*);
        const auto setStartupId = native ? reinterpret_cast<SetStartupId>(
                                               native->nativeResourceFunctionForIntegration(
                                                   QByteArrayLiteral("setstartupid")))
                                         : nullptr;
        if (!setStartupId)
            return false;
        setStartupId(token.toUtf8().constData());
        return true;
    }
    if (platform.startsWith(QLatin1String("wayland"))) {
        // Qt's Wayland windows activate with this token the next time they are asked to.
        return qputenv("XDG_ACTIVATION_TOKEN", token.toUtf8());
    }
    return false;
}

} // namespace qm
