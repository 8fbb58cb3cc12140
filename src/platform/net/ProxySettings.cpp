#include "platform/net/ProxySettings.h"

#include "platform/events/GnomeSetting.h"

#include <QDir>
#include <QFile>
#include <QStringList>

namespace qm {
namespace {

// The order of the names is their precedence. A variable that is set but blank is passed over like
// an unset one.
QString firstVariable(std::initializer_list<const char*> names) {
    for (const char* name : names)
        if (const QString value = qEnvironmentVariable(name).trimmed(); !value.isEmpty())
            return value;
    return {};
}

// no_proxy as curl and libproxy read it: "*", or hosts and domain suffixes
// ("example.com" and ".example.com" both cover www.example.com).
bool exempted(const QString& host) {
    const QString list = firstVariable({"no_proxy", "NO_PROXY"});
    const QString name = host.toLower();
    for (QString entry : list.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        entry = entry.trimmed().toLower();
        if (entry == QLatin1String("*"))
            return true;
        if (entry.startsWith(QLatin1Char('.')))
            entry.remove(0, 1);
        if (entry.isEmpty())
            continue;
        if (name == entry || name.endsWith(QLatin1Char('.') + entry))
            return true;
    }
    return false;
}

bool gnomeHasProxy() {
    // One for the process: each new GSettings makes dconf subscribe and
    // unsubscribe on the bus, a dozen wakeups for every check while offline.
    static const auto* const mode =
        new GnomeSetting(QStringLiteral("org.gnome.system.proxy"), QStringLiteral("mode"));
    const auto value = mode->value();
    return value && *value != QLatin1String("none");
}

bool kdeHasProxy() {
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is ignored, as the XDG base directory specification asks.
    if (config.isEmpty() || !QDir::isAbsolutePath(config))
        config = QDir::homePath() + QStringLiteral("/.config");
    QFile file(config + QStringLiteral("/kioslaverc"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    // ProxyType in [Proxy Settings]: 0 (or none) is direct; manual, PAC,
    // auto-detection and the environment's all may proxy.
    bool inSection = false;
    // Both limits bound the work on a huge or malformed file.
    for (int lines = 0; !file.atEnd() && lines < 10000; ++lines) {
        const QByteArray line = file.readLine(4096).trimmed();
        if (line.startsWith('['))
            inSection = line.startsWith("[Proxy Settings]");
        else if (inSection && line.startsWith("ProxyType"))
            if (const qsizetype eq = line.indexOf('=');
                eq > 0 && line.left(eq).trimmed() == "ProxyType")
                return line.mid(eq + 1).trimmed().toInt() != 0;
    }
    return false;
}

} // namespace

bool ProxySettings::environmentCarries(const QString& host) {
    if (firstVariable({"https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}).isEmpty())
        return false;
    return !exempted(host);
}

bool ProxySettings::mayCarry(const QString& host) {
    return environmentCarries(host) || gnomeHasProxy() || kdeHasProxy();
}

} // namespace qm
