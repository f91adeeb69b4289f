#include "net/HostLookup.h"

#include <QtNetwork/QHostAddress>
#include <QtNetwork/QHostInfo>

#include <utility>

namespace {
const QString LookupFailed = QStringLiteral("Host Lookup Failed");
const QString NoAddress = QStringLiteral("Null Remote Address");
}  // namespace

HostLookup::HostLookup(QObject* parent) : QObject(parent) {
  timer_.setSingleShot(true);
  connect(&timer_, &QTimer::timeout, this, [this] { answer({0, LookupFailed}); });
}

HostLookup::~HostLookup() { Abort(); }

void HostLookup::Start(const QString& host, int timeoutMs, Done done) {
  Abort();
  done_ = std::move(done);
  // A dotted address is used as it is; only a name is looked up.
  const QHostAddress literal(host);
  if (literal.protocol() == QAbstractSocket::IPv4Protocol) return answer({literal.toIPv4Address(), {}});
  // Nothing to look up, and nothing an IPv4 connection can reach.
  if (literal.protocol() == QAbstractSocket::IPv6Protocol) return answer({0, NoAddress});
  if (host.isEmpty()) return answer({0, LookupFailed});
  // The system's resolver runs on a thread of Qt's own; its answer comes back here
  // as an event. One that comes after the bound is dropped.
  timer_.start(timeoutMs);
  id_ = QHostInfo::lookupHost(host, this, [this](const QHostInfo& info) {
    if (id_ < 0 || info.lookupId() != id_) return;
    id_ = -1;
    if (info.error() != QHostInfo::NoError) return answer({0, LookupFailed});
    for (const QHostAddress& a : info.addresses())
      if (a.protocol() == QAbstractSocket::IPv4Protocol) return answer({a.toIPv4Address(), {}});
    answer({0, NoAddress});
  });
}

void HostLookup::Abort() {
  timer_.stop();
  if (id_ >= 0) QHostInfo::abortHostLookup(id_);
  id_ = -1;
  done_ = nullptr;
}

void HostLookup::answer(const Result& r) {
  timer_.stop();
  if (id_ >= 0) QHostInfo::abortHostLookup(id_);
  id_ = -1;
  // Taken out first: the answer may start the next lookup.
  const Done done = std::exchange(done_, nullptr);
  if (done) done(r);
}
