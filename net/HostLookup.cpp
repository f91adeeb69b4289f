#include "net/HostLookup.h"

#include "platform/AvahiHostName.h"

#include <QtNetwork/QHostAddress>
#include <QtNetwork/QHostInfo>

#include <utility>

namespace {
const QString LookupFailed = QStringLiteral("Host Lookup Failed");
const QString NoAddress = QStringLiteral("Null Remote Address");
}  // namespace

HostLookup::HostLookup(QObject* parent) : QObject(parent) {
  timer_.setSingleShot(true);
  connect(&timer_, &QTimer::timeout, this, [this] {
    if (id_ >= 0) QHostInfo::abortHostLookup(id_);
    id_ = -1;
    systemFailed({0, LookupFailed});
  });
}

HostLookup::~HostLookup() { Abort(); }

void HostLookup::Start(const QString& host, int timeoutMs, Done done) {
  Abort();
  done_ = std::move(done);
  host_ = host;
  // A dotted address is used as it is; only a name is looked up.
  const QHostAddress literal(host);
  if (literal.protocol() == QAbstractSocket::IPv4Protocol) return finish({literal.toIPv4Address(), {}});
  // Nothing to look up, and nothing an IPv4 connection can reach.
  if (literal.protocol() == QAbstractSocket::IPv6Protocol) return finish({0, NoAddress});
  if (host.isEmpty()) return finish({0, LookupFailed});
  // The system's resolver runs on a thread of Qt's own; its answer comes back here
  // as an event. One that comes after the bound is dropped.
  timer_.start(timeoutMs);
  id_ = QHostInfo::lookupHost(host, this, [this](const QHostInfo& info) {
    if (id_ < 0 || info.lookupId() != id_) return;
    id_ = -1;
    timer_.stop();
    if (info.error() != QHostInfo::NoError) return systemFailed({0, LookupFailed});
    for (const QHostAddress& a : info.addresses())
      if (a.protocol() == QAbstractSocket::IPv4Protocol) return finish({a.toIPv4Address(), {}});
    systemFailed({0, NoAddress});
  });
}

void HostLookup::systemFailed(const Result& r) {
  if (!IsMdnsName(host_)) return finish(r);
  // The daemon's answer ends the lookup; without one, the system's error stands.
  avahi_ = std::make_unique<AvahiHostLookup>(host_, [this, r](const QHostAddress& a) {
    if (a.isNull()) return finish(r);
    finish({a.toIPv4Address(), {}});
  });
}

void HostLookup::Abort() {
  timer_.stop();
  avahi_.reset();
  if (id_ >= 0) QHostInfo::abortHostLookup(id_);
  id_ = -1;
  done_ = nullptr;
}

void HostLookup::finish(const Result& r) {
  timer_.stop();
  if (id_ >= 0) QHostInfo::abortHostLookup(id_);
  id_ = -1;
  // Released from inside its own answer, which the daemon's lookup allows.
  avahi_.reset();
  // Taken out first: the answer may start the next lookup.
  const Done done = std::exchange(done_, nullptr);
  if (done) done(r);
}
