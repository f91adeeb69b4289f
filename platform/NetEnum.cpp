#include "platform/NetEnum.h"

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
#include <cstdint>
#include <cstring>
#include <optional>
#include <set>
#include <utility>

// ---- Listings handed out by the three calls -------------------------------------

namespace {

class FixedListing : public NetListing {
 public:
  FixedListing(std::vector<NetEntry> entries, DWORD end) : entries_(std::move(entries)), end_(end) {}
  DWORD Next(NetEntry& entry) override {
    if (next_ >= entries_.size()) return end_;
    entry = entries_[next_++];
    return NO_ERROR;
  }

 private:
  std::vector<NetEntry> entries_;
  std::size_t next_ = 0;
  DWORD end_;
};

// One listing opened by WNetOpenEnumA.
struct OpenListing {
  std::unique_ptr<NetListing> listing;
  DWORD type = RESOURCETYPE_ANY;
  DWORD usage = 0;
  std::optional<NetEntry> pending;  // taken from the provider, not handed out yet
  DWORD end = NO_ERROR;             // the answer that ended the listing, once met
};

std::set<OpenListing*>& openListings() {
  static std::set<OpenListing*> open;
  return open;
}

std::shared_ptr<NetProvider> g_provider;  // null: the real one, made when first needed

std::shared_ptr<NetProvider> provider() {
  if (!g_provider) g_provider = MakeAvahiProvider(QDBusConnection::systemBus());
  return g_provider;
}

OpenListing* find(HANDLE handle) {
  auto it = openListings().find(static_cast<OpenListing*>(handle));
  return it == openListings().end() ? nullptr : *it;
}

bool wanted(const OpenListing& l, const NetEntry& e) {
  return (l.type == RESOURCETYPE_ANY || e.Type == l.type) && (l.usage == 0 || (e.Usage & l.usage) != 0);
}

// Bytes a string takes in the buffer: none when the entry lacks it.
std::size_t stringBytes(const QByteArray& s) { return s.isEmpty() ? 0 : std::size_t(s.size()) + 1; }

}  // namespace

std::unique_ptr<NetListing> MakeListing(std::vector<NetEntry> entries, DWORD end) {
  return std::make_unique<FixedListing>(std::move(entries), end);
}

void SetNetProvider(std::shared_ptr<NetProvider> p) { g_provider = std::move(p); }

DWORD WNetOpenEnumA(DWORD scope, DWORD type, DWORD usage, const TNetResource* resource, HANDLE* handle) {
  if (!handle) return ERROR_INVALID_PARAMETER;
  *handle = nullptr;
  if (scope != RESOURCE_GLOBALNET) return ERROR_NOT_SUPPORTED;
  if (resource && (resource->Usage & RESOURCEUSAGE_CONTAINER) == 0) return ERROR_NOT_CONTAINER;
  std::unique_ptr<NetListing> listing;
  const std::shared_ptr<NetProvider> p = provider();  // stays alive while it lists
  const DWORD answer = p->Open(resource, listing);
  if (answer != NO_ERROR) return answer;
  auto* l = new OpenListing;
  l->listing = listing ? std::move(listing) : MakeListing({});
  l->type = type;
  l->usage = usage;
  openListings().insert(l);
  *handle = l;
  return NO_ERROR;
}

DWORD WNetEnumResourceA(HANDLE handle, DWORD* count, void* buffer, DWORD* bufferSize) {
  OpenListing* l = find(handle);
  if (!l) return ERROR_INVALID_HANDLE;
  if (!count || !bufferSize || *count == 0 || (*bufferSize > 0 && !buffer) ||
      reinterpret_cast<std::uintptr_t>(buffer) % alignof(TNetResource) != 0)
    return ERROR_INVALID_PARAMETER;

  const DWORD asked = *count;
  *count = 0;
  char* const base = static_cast<char*>(buffer);
  std::size_t headersEnd = 0;            // headers grow from the start
  std::size_t stringsStart = *bufferSize;  // strings grow from the end
  DWORD written = 0;
  while (written < asked) {
    if (!l->pending) {
      if (l->end != NO_ERROR) break;
      NetEntry e;
      DWORD answer;
      do answer = l->listing->Next(e);
      while (answer == NO_ERROR && !wanted(*l, e));
      if (answer != NO_ERROR) {
        l->end = answer;
        break;
      }
      l->pending = std::move(e);
    }
    const NetEntry& e = *l->pending;
    const std::size_t need =
        sizeof(TNetResource) + stringBytes(e.RemoteName) + stringBytes(e.Comment) + stringBytes(e.Provider);
    if (headersEnd + need > stringsStart) {
      if (written > 0) break;  // the rest goes with the next call
      *bufferSize = DWORD(need);
      return ERROR_MORE_DATA;
    }
    auto put = [&](const QByteArray& s) -> const char* {
      if (s.isEmpty()) return nullptr;
      stringsStart -= std::size_t(s.size()) + 1;
      std::memcpy(base + stringsStart, s.constData(), std::size_t(s.size()));
      base[stringsStart + std::size_t(s.size())] = '\0';
      return base + stringsStart;
    };
    TNetResource r;
    r.Scope = RESOURCE_GLOBALNET;
    r.Type = e.Type;
    r.DisplayType = e.DisplayType;
    r.Usage = e.Usage;
    r.RemoteName = put(e.RemoteName);
    r.Comment = put(e.Comment);
    r.Provider = put(e.Provider);
    new (base + headersEnd) TNetResource(r);
    headersEnd += sizeof(TNetResource);
    ++written;
    l->pending.reset();
  }
  if (written == 0) return l->end;
  *count = written;
  return NO_ERROR;
}

DWORD WNetCloseEnum(HANDLE handle) {
  OpenListing* l = find(handle);
  if (!l) return ERROR_INVALID_HANDLE;
  openListings().erase(l);
  delete l;
  return NO_ERROR;
}

// ---- The Avahi provider -----------------------------------------------------------

namespace {

const QString& AvahiService = avahi::Service;
const QString BrowserInterface = QStringLiteral("org.freedesktop.Avahi.ServiceBrowser");
const QByteArray ProviderName = "Avahi";
const QByteArray DomainName = avahi::LocalDomain.toLatin1();

// One browse for the workstations of the LAN, bounded in time. The daemon reports
// the workstations by signals of the browser object it creates; signals can come
// before the reply that names that object, so every browser's signals are taken
// and sorted out once the name is known.
class AvahiBrowse : public QObject {
  Q_OBJECT
 public:
  AvahiBrowse(const QDBusConnection& bus, int boundMs) : bus_(bus), deadline_(boundMs) {}

  // The computers found, in the order reported, each once. False when the daemon
  // would not browse.
  bool Run(std::vector<NetEntry>& computers) {
    const char* hooks[][2] = {{"ItemNew", SLOT(itemNew(QDBusMessage))},
                              {"ItemRemove", SLOT(itemRemove(QDBusMessage))},
                              {"AllForNow", SLOT(allForNow(QDBusMessage))},
                              {"Failure", SLOT(failure(QDBusMessage))}};
    for (auto& [name, slot] : hooks) bus_.connect(AvahiService, QString(), BrowserInterface, QLatin1String(name), this, slot);

    QDBusMessage call = QDBusMessage::createMethodCall(AvahiService, avahi::ServerPath, avahi::ServerInterface,
                                                       QStringLiteral("ServiceBrowserNew"));
    call << avahi::AnyInterface << avahi::AnyProtocol << QStringLiteral("_workstation._tcp")
         << QString::fromLatin1(DomainName) << uint(0);
    const int wait = int(qMax<qint64>(1, deadline_.remainingTime()));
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
    if (!done_) {
      running_ = true;
      loop_.exec(QEventLoop::ExcludeUserInputEvents);
      running_ = false;
    }

    for (auto& [name, slot] : hooks) bus_.disconnect(AvahiService, QString(), BrowserInterface, QLatin1String(name), this, slot);
    if (path_.isEmpty()) return false;
    bus_.send(QDBusMessage::createMethodCall(AvahiService, path_, BrowserInterface, QStringLiteral("Free")));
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
      if (args.size() < 5) return;
      e.name = args[2].toString();
      e.domain = args[4].toString();
    }
    events_.push_back(e);
    if (kind == Event::End && !path_.isEmpty() && e.path == path_) finish();
  }

  void created(const std::optional<QString>& path) {
    if (!path) {
      finish();
      return;
    }
    path_ = *path;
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
    QDBusMessage ask = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                                      QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameHasOwner"));
    ask << AvahiService;
    const QDBusMessage answer = bus_.call(ask, QDBus::Block, bound_);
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

#include "NetEnum.moc"
