#pragma once

// Looking up a computer of the local network by its mDNS name ("alpha.local")
// through the Avahi daemon, for systems whose own resolver does not answer such
// names (no nss-mdns). The lookup is asynchronous and bounded in time; it never
// blocks the event loop.
//
//   auto lookup = std::make_unique<AvahiHostLookup>(QStringLiteral("alpha.local"),
//       [](const QHostAddress& a) { ... a.isNull() ? "not found" : a ... });
//
// The answer comes once, from the event loop of the thread that started the
// lookup (never from inside the constructor), unless the lookup is destroyed first:
// destroying it abandons the lookup, also from inside its own answer.

#include <QtCore/QString>
#include <QtDBus/QDBusConnection>
#include <QtNetwork/QHostAddress>

#include <functional>
#include <optional>

#include "platform/Avahi.h"

// Whether host is a name of the mDNS domain: one or more labels before "local",
// with or without a final dot, in any case ("alpha.local", "Alpha.LOCAL.").
bool IsMdnsName(const QString& host);

// The bus on which lookups made without a bus of their own ask the daemon: the
// system bus, or the one set here (the tests' scripted daemon); none restores the
// system bus.
void SetAvahiLookupBus(const std::optional<QDBusConnection>& bus);

class AvahiHostLookup {
 public:
  // The IPv4 address of the name, or a null address when there is no bus or no
  // daemon, the daemon does not know the name or has no IPv4 address for it, or it
  // has not answered within the bound.
  using Answer = std::function<void(const QHostAddress& address)>;

  // Asks the daemon on the system bus (or the bus set with SetAvahiLookupBus).
  AvahiHostLookup(const QString& name, Answer answer);
  // Asks the daemon on bus, which must stay connected for the time of the lookup,
  // and gives it timeBoundMs to answer.
  AvahiHostLookup(const QDBusConnection& bus, const QString& name, Answer answer,
                  int timeBoundMs = avahi::TimeBoundMs);
  ~AvahiHostLookup();

  AvahiHostLookup(const AvahiHostLookup&) = delete;
  AvahiHostLookup& operator=(const AvahiHostLookup&) = delete;

  // The name asked for: host without its final dot.
  QString Name() const;

 private:
  class Call;
  Call* call_;
};
