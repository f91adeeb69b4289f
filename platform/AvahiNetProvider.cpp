// The real provider of the network listing: the LAN's workstations as the Avahi
// daemon reports them over D-Bus (DNS-SD, _workstation._tcp).

#include "platform/AvahiNetProvider.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QPointer>
#include <QtCore/QRegularExpression>
#include <QtCore/QTimer>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusObjectPath>
#include <QtDBus/QDBusPendingCallWatcher>
#include <QtDBus/QDBusPendingReply>

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

namespace {

const QString& AvahiService = avahi::Service;
const QString BrowserInterface = QStringLiteral("org.freedesktop.Avahi.ServiceBrowser");
// This name does double duty: Open() hands it out as the top container's name and as each entry's
// provider, then matches both when an entry comes back to be opened.
const QByteArray ProviderName = "Avahi";
const QByteArray DomainName = avahi::LocalDomain.toLatin1();

// One browse for the workstations of the LAN, bounded in time. The daemon reports
// the workstations by signals of the browser object it creates; signals can come
// before the reply that names that object, so every browser's signals are taken
// and sorted out once the name is known.
class AvahiBrowse : public QObject {
  Q_OBJECT
 public:
  // The clock starts here, so one bound covers both the wait for the daemon's reply and the wait
  // for its reports.
  AvahiBrowse(const QDBusConnection& bus, int boundMs) : bus_(bus), deadline_(boundMs) {}

  // The computers found, in the order reported, each once. False when the daemon
  // would not browse.
  bool Run(std::vector<NetEntry>& computers) {
    const char* hooks[][2] = {{"ItemNew", SLOT(itemNew(QDBusMessage))},
                              {"ItemRemove", SLOT(itemRemove(QDBusMessage))},
                              {"AllForNow", SLOT(allForNow(QDBusMessage))},
                              {"Failure", SLOT(failure(QDBusMessage))}};
    // Connected before the browser is asked for, with an empty path that matches every object;
    // otherwise reports sent ahead of the reply would be lost.
    for (auto& [name, slot] : hooks) bus_.connect(AvahiService, QString(), BrowserInterface, QLatin1String(name), this, slot);

    QDBusMessage call = QDBusMessage::createMethodCall(AvahiService, avahi::ServerPath, avahi::ServerInterface,
                                                       QStringLiteral("ServiceBrowserNew"));
    // The flags must go out as an unsigned D-Bus integer; a plain 0 would be sent as a signed one
    // and change the call's signature.
    call << avahi::AnyInterface << avahi::AnyProtocol << QStringLiteral("_workstation._tcp")
         << QString::fromLatin1(DomainName) << uint(0);
    // At least 1 ms, so that a spent deadline still gives the call a positive timeout.
    const int wait = int(qMax<qint64>(1, deadline_.remainingTime()));
    // The watcher has no parent and is the context of its own handler, so it outlives this object
    // and can still deal with a late reply.
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call, wait));
    QPointer<AvahiBrowse> self(this);
    QDBusConnection bus = bus_;
    connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [self, bus](QDBusPendingCallWatcher* w) {
      w->deleteLater();
      QDBusPendingReply<QDBusObjectPath> reply = *w;
      if (self) {
        self->created(reply.isError() ? std::optional<QString>() : std::optional<QString>(reply.value().path()));
      } else if (!reply.isError()) {
        // Created after the browse had given up: free it at once.
        bus.send(QDBusMessage::createMethodCall(AvahiService, reply.value().path(), BrowserInterface,
                                                QStringLiteral("Free")));
      }
    });

    QTimer::singleShot(int(qMax<qint64>(0, deadline_.remainingTime())), &loop_, &QEventLoop::quit);
    // A quit() before exec() has no effect, so a browse that is already finished must not enter
    // the loop.
    if (!done_) {
      running_ = true;
      loop_.exec(QEventLoop::ExcludeUserInputEvents);
      running_ = false;
    }

    for (auto& [name, slot] : hooks) bus_.disconnect(AvahiService, QString(), BrowserInterface, QLatin1String(name), this, slot);
    // The path stays empty when the daemon answered with an error or not at all in time. If time
    // ran out after the reply, the browse still succeeds with what was reported so far.
    if (path_.isEmpty()) return false;
    bus_.send(QDBusMessage::createMethodCall(AvahiService, path_, BrowserInterface, QStringLiteral("Free")));
    // Replayed in order of arrival, leaving out other browsers' signals: new A, new B, remove A
    // leaves only B.
    for (const Event& e : events_)
      if (e.path == path_) apply(e, computers);
    return true;
  }

 private slots:
  void itemNew(const QDBusMessage& m) { take(m, Event::New); }
  void itemRemove(const QDBusMessage& m) { take(m, Event::Remove); }
  void allForNow(const QDBusMessage& m) { take(m, Event::End); }
  void failure(const QDBusMessage& m) { take(m, Event::End); }

 private:
  // What a browser reported.
  struct Event {
    enum Kind { New, Remove, End } kind;
    QString path;
    QString name;
    QString domain;
  };

  void take(const QDBusMessage& m, Event::Kind kind) {
    Event e{kind, m.path(), {}, {}};
    const QList<QVariant> args = m.arguments();
    if (kind != Event::End) {
      // The name is the third argument and the domain the fifth, so a shorter signal is dropped.
      if (args.size() < 5) return;
      e.name = args[2].toString();
      e.domain = args[4].toString();
    }
    events_.push_back(e);
    // While the path is unknown the end is only recorded; created() looks for it later.
    if (kind == Event::End && !path_.isEmpty() && e.path == path_) finish();
  }

  void created(const std::optional<QString>& path) {
    if (!path) {
      finish();
      return;
    }
    path_ = *path;
    // The browser's end may have come before its name did; without this check the loop would wait
    // out the whole bound.
    for (const Event& e : events_)
      if (e.kind == Event::End && e.path == path_) finish();
  }

  void finish() {
    done_ = true;
    if (running_) loop_.quit();
  }

  // A workstation announces itself as "host [hardware address]"; it is reached as
  // host.domain.
  static void apply(const Event& s, std::vector<NetEntry>& computers) {
    // Example: "alpha [00:11:22:33:44:55]" in domain "local" gives the remote name
    // "\\alpha.local", while the comment keeps the full announced name.
    if (s.kind == Event::End) return;
    static const QRegularExpression hardwareAddress(QStringLiteral(R"( \[[0-9A-Fa-f:]*\]$)"));
    QString host = s.name;
    host.remove(hardwareAddress);
    const QString domain = s.domain.isEmpty() ? QString::fromLatin1(DomainName) : s.domain;
    const QByteArray remote = "\\\\" + (host + QLatin1Char('.') + domain).toUtf8();
    auto same = [&](const NetEntry& e) { return e.RemoteName == remote; };
    if (s.kind == Event::Remove) {
      std::erase_if(computers, same);
      return;
    }
    // The browse covers any interface and protocol, so one workstation can be reported several
    // times.
    if (std::any_of(computers.begin(), computers.end(), same)) return;  // one per computer
    NetEntry e;
    e.RemoteName = remote;
    e.Comment = s.name.toUtf8();
    e.Provider = ProviderName;
    e.DisplayType = RESOURCEDISPLAYTYPE_SERVER;
    computers.push_back(e);
  }

  QDBusConnection bus_;
  QDeadlineTimer deadline_;
  QEventLoop loop_;
  std::vector<Event> events_;
  QString path_;  // the browser the daemon made for this browse
  bool done_ = false;
  bool running_ = false;
};

// Open() walks down three levels: no resource gives "Avahi", "Avahi" gives "local", and "local"
// gives the computers. Only the first and last steps ask over the bus.
class AvahiProvider : public NetProvider {
 public:
  AvahiProvider(const QDBusConnection& bus, int boundMs) : bus_(bus), bound_(boundMs) {}

  DWORD Open(const TNetResource* resource, std::unique_ptr<NetListing>& listing) override {
    if (!resource) {
      if (!daemonThere()) return ERROR_NO_NETWORK;
      listing = MakeListing({container(ProviderName, RESOURCEDISPLAYTYPE_NETWORK)});
      return NO_ERROR;
    }
    if (!resource->Provider || ProviderName != resource->Provider || !resource->RemoteName)
      return ERROR_NOT_CONTAINER;
    const QByteArray name = resource->RemoteName;
    if (name == ProviderName) {
      listing = MakeListing({container(DomainName, RESOURCEDISPLAYTYPE_DOMAIN)});
      return NO_ERROR;
    }
    if (name == DomainName) {
      std::vector<NetEntry> computers;
      AvahiBrowse browse(bus_, bound_);
      // Finding no computers is still a success with an empty listing; only a refused or
      // unanswered browse is an error.
      if (!browse.Run(computers)) return ERROR_NO_NETWORK;
      listing = MakeListing(std::move(computers));
      return NO_ERROR;
    }
    return ERROR_NOT_CONTAINER;
  }

 private:
  static NetEntry container(const QByteArray& name, DWORD displayType) {
    NetEntry e;
    e.RemoteName = name;
    e.Provider = ProviderName;
    e.DisplayType = displayType;
    e.Usage = RESOURCEUSAGE_CONTAINER;
    return e;
  }

  bool daemonThere() {
    if (!bus_.isConnected()) return false;
    // The question goes to the bus itself, not to the daemon, so asking does not start the daemon.
    // It blocks for at most bound_ milliseconds without running an event loop.
    QDBusMessage ask = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                                      QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameHasOwner"));
    ask << AvahiService;
    const QDBusMessage answer = bus_.call(ask, QDBus::Block, bound_);
    // An error, a timeout or an empty answer all count as no daemon.
    return answer.type() == QDBusMessage::ReplyMessage && !answer.arguments().isEmpty() &&
           answer.arguments().constFirst().toBool();
  }

  QDBusConnection bus_;
  int bound_;
};

}  // namespace

std::shared_ptr<NetProvider> MakeAvahiProvider(const QDBusConnection& bus, int timeBoundMs) {
  return std::make_shared<AvahiProvider>(bus, timeBoundMs);
}

#include "AvahiNetProvider.moc"
