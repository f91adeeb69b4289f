#pragma once

// What the network listing and the host-name lookup share about the Avahi daemon,
// which serves mDNS/DNS-SD on the local network over D-Bus.

#include <QtCore/QString>

namespace avahi {

inline const QString Service = QStringLiteral("org.freedesktop.Avahi");
inline const QString ServerPath = QStringLiteral("/");
inline const QString ServerInterface = QStringLiteral("org.freedesktop.Avahi.Server");

// Any network interface; IPv4.
constexpr int AnyInterface = -1;
constexpr int AnyProtocol = -1;
constexpr int IPv4 = 0;

// How long the daemon is given to answer (the network listing, a host-name lookup):
// enough for the computers of a LAN to answer over mDNS, short enough to wait for.
constexpr int TimeBoundMs = 1500;

// The domain of the names that mDNS serves.
inline const QString LocalDomain = QStringLiteral("local");

}  // namespace avahi
