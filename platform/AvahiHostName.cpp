#include "platform/AvahiHostName.h"

#include <QtCore/QObject>
#include <QtCore/QTimer>
#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusPendingCallWatcher>

#include <algorithm>
#include <utility>

namespace {
std::optional<QDBusConnection> g_lookupBus;

QString withoutFinalDot(QString host) {
  if (host.endsWith(QLatin1Char('.'))) host.chop(1);
  return host;
}
}  // namespace

bool IsMdnsName(const QString& host) {
  const QString name = withoutFinalDot(host);
  const QString suffix = QLatin1Char('.') + avahi::LocalDomain;
  return name.size() > suffix.size() && name.endsWith(suffix, Qt::CaseInsensitive) &&
         !name.startsWith(QLatin1Char('.')) && !name.contains(QLatin1String(".."));
}

// One question to the daemon: its host-name resolver, asked over D-Bus for an
// IPv4 address, and a timer for the bound; whichever ends first gives the answer.
class AvahiHostLookup::Call : public QObject {
 public:
  Call(const QDBusConnection& bus, QString name, Answer answer, int boundMs)
      : name_(std::move(name)), answer_(std::move(answer)) {
    const int bound = std::max(1, boundMs);
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, [this] { give(QHostAddress()); });
    timer_.start(bound);
    QDBusMessage ask = QDBusMessage::createMethodCall(avahi::Service, avahi::ServerPath, avahi::ServerInterface,
                                                      QStringLiteral("ResolveHostName"));
    ask << avahi::AnyInterface << avahi::AnyProtocol << name_ << avahi::IPv4 << uint(0);
    const QDBusPendingCall pending = bus.asyncCall(ask, bound);
    if (pending.isFinished()) {
      // No bus: the call failed at once. The answer still comes from the event loop.
      QTimer::singleShot(0, this, [this] { give(QHostAddress()); });
      return;
    }
    auto* watcher = new QDBusPendingCallWatcher(pending, this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher* w) { give(address(w->reply())); });
  }

  const QString& name() const { return name_; }

  // The lookup's owner is gone: nothing more is answered. While the answer is
  // being given, this object is released once that is over.
  void abandon() {
    if (answering_) {
      abandoned_ = true;
      return;
    }
    delete this;
  }

 private:
  // The answer of ResolveHostName: interface, protocol, name, address protocol,
  // address, flags.
  static QHostAddress address(const QDBusMessage& reply) {
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() < 5) return {};
    const QHostAddress a(reply.arguments().at(4).toString());
    return a.protocol() == QAbstractSocket::IPv4Protocol ? a : QHostAddress();
  }

  void give(const QHostAddress& a) {
    if (given_) return;
    given_ = true;
    timer_.stop();
    answering_ = true;
    const Answer answer = std::move(answer_);
    answer(a);
    answering_ = false;
    if (abandoned_) deleteLater();
  }

  QString name_;
  Answer answer_;
  QTimer timer_;
  bool given_ = false;
  bool answering_ = false;
  bool abandoned_ = false;
};

void SetAvahiLookupBus(const std::optional<QDBusConnection>& bus) { g_lookupBus = bus; }

AvahiHostLookup::AvahiHostLookup(const QString& name, Answer answer)
    : AvahiHostLookup(g_lookupBus ? *g_lookupBus : QDBusConnection::systemBus(), name, std::move(answer)) {}

AvahiHostLookup::AvahiHostLookup(const QDBusConnection& bus, const QString& name, Answer answer, int timeBoundMs)
    : call_(new Call(bus, withoutFinalDot(name), std::move(answer), timeBoundMs)) {}

AvahiHostLookup::~AvahiHostLookup() { call_->abandon(); }

QString AvahiHostLookup::Name() const { return call_->name(); }
