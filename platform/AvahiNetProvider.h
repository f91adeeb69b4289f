#pragma once

// The real provider of the network listing (platform/NetEnum.h), over the Avahi
// daemon.

#include <memory>

#include "platform/Avahi.h"
#include "platform/NetEnum.h"

class QDBusConnection;

// The real provider: the top of the network holds the container "Avahi", which
// holds the workgroup-like container "local", which holds the LAN's computers as
// "\\name.local" (the workstations that announce themselves over mDNS/DNS-SD).
// Without a bus or a daemon, the top of the network cannot be opened. The daemon
// is given at most timeBoundMs to report the computers; meanwhile the windows keep
// painting and user input is held back.
std::shared_ptr<NetProvider> MakeAvahiProvider(const QDBusConnection& bus, int timeBoundMs = avahi::TimeBoundMs);
