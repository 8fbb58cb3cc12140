#pragma once

#include <QString>

namespace qm {

// Whether the user has a proxy set up that could carry a connection to a host
// which no route of this machine reaches: the https_proxy / all_proxy
// variables (with no_proxy), GNOME's proxy mode and KDE's proxy type, the
// sources the exchange's proxy lookup reads. Where a setting names a proxy
// whose reach cannot be told from here (a PAC file, auto-detection), it counts
// as carrying.
class ProxySettings {
public:
    static bool mayCarry(const QString& host);

    // The environment's part alone: a proxy variable for https that no_proxy
    // does not exempt the host from.
    static bool environmentCarries(const QString& host);
};

} // namespace qm
