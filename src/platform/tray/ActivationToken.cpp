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
        const auto function =
            native ? native->nativeResourceFunctionForIntegration(QByteArrayLiteral("setstartupid"))
                   : nullptr;
        // Qt hands the function out untyped; its real type is void(const char*).
        using SetStartupId = void (*)(const char*);
        const auto setStartupId =
            reinterpret_cast<SetStartupId>(reinterpret_cast<void (*)()>(function));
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
