// The transport: the sender, one message per connection from the name lookup to
// the acknowledgement; this computer's own address for the partner; the listener,
// which reads one frame from each connection, acknowledges it and hands the
// message to the current handler, one posted event at a time.

#include "net/Transport.h"

#include "net/Frame.h"
#include "net/HostLookup.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtCore/QEventLoop>
#include <QtCore/QSocketNotifier>
#include <QtCore/QTimer>
#include <QtNetwork/QNetworkInterface>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "platform/Exception.h"

// The gate between the sender and the listeners of one thread: while a send is
// under way no received message is delivered, and when it ends the listeners
// that held messages back are told to go on. Per thread: the program uses the
// GUI thread only, and a copy of the transport on another thread (as the tests
// run one) keeps a gate of its own.
namespace transport {
namespace {
thread_local int sendsUnderWay = 0;
thread_local std::vector<std::pair<const void*, std::function<void()>>> listeners;

bool SendUnderWay() { return sendsUnderWay > 0; }

void BeginSend() { ++sendsUnderWay; }

void EndSend() {
  if (--sendsUnderWay > 0) return;
  // A copy: a listener may come or go while the others are told.
  const auto waiting = listeners;
  for (const auto& [key, resume] : waiting) resume();
}

void AddListener(const void* key, std::function<void()> resume) { listeners.emplace_back(key, std::move(resume)); }

void RemoveListener(const void* key) {
  std::erase_if(listeners, [key](const auto& l) { return l.first == key; });
}
}  // namespace
}  // namespace transport

// ---- The sender ----

namespace {

constexpr int AckBytes = 16;
constexpr int DefaultAckTimeoutMs = 30000;
// The bound of the name lookup and of the connection attempt, each, unless
// TimeOut sets another: an answer on a LAN comes in milliseconds.
constexpr int DefaultConnectTimeoutMs = 5000;

QByteArray formatIPv4(quint32 a) {
  char text[16];
  std::snprintf(text, sizeof text, "%d.%d.%d.%d", int(a >> 24 & 0xFF), int(a >> 16 & 0xFF), int(a >> 8 & 0xFF),
                int(a & 0xFF));
  return text;
}

QString systemError(int code) { return QString::fromLocal8Bit(std::strerror(code)); }

// The source address the system would use towards the partner: a UDP socket
// "connected" to it (nothing is sent) reports it as its own address.
std::optional<quint32> routeSource(quint32 partner, quint16 port) {
  const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return std::nullopt;
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(port ? port : MessagePort);
  to.sin_addr.s_addr = htonl(partner);
  std::optional<quint32> result;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0) {
    sockaddr_in own{};
    socklen_t len = sizeof own;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&own), &len) == 0 && own.sin_addr.s_addr != 0)
      result = ntohl(own.sin_addr.s_addr);
  }
  ::close(fd);
  return result;
}

}  // namespace

// One send in progress, or a lookup alone: its state lives on the caller's stack
// for the time of the local event loop. The steps: the name lookup, the connection
// attempt, the frame written, the acknowledgement read; each is bounded in time.
struct TNMMsg::Exchange {
  QEventLoop loop;
  QObject context;  // receiver of the socket signals and the timer; gone with the exchange
  QTimer timer;     // the bound of the step under way
  HostLookup lookup;
  QByteArray frame;  // empty: the exchange ends with the lookup
  quint32 address = 0;
  int connectFd = -1;  // while connecting, before the socket takes the descriptor over
  std::unique_ptr<QSocketNotifier> connectNotifier;
  std::unique_ptr<QTcpSocket> socket;
  int connectTimeout = DefaultConnectTimeoutMs;
  int ackTimeout = DefaultAckTimeoutMs;
  bool done = false;
  bool ownerGone = false;  // the sender was destroyed from inside its own send
  QString error;

  void finish(const QString& failure = {}) {
    if (done) return;
    done = true;
    error = failure;
    timer.stop();
    lookup.Abort();
    loop.quit();
  }

  // Closes whatever is open; runs after the loop has ended.
  void closeAll() {
    connectNotifier.reset();
    if (connectFd >= 0) ::close(connectFd);
    connectFd = -1;
    if (socket) {
      socket->disconnect();
      if (error.isEmpty())
        socket->close();
      else
        socket->abort();
      socket.reset();
    }
  }

  // Runs the exchange to its end in a local loop that keeps painting, holds user
  // input back and lets no received message be delivered.
  void run(const QString& host, quint16 port, int timeOut, int ackTimeoutMs,
           const std::optional<quint32>& known) {
    const int bound = timeOut > 0 ? timeOut : DefaultConnectTimeoutMs;
    connectTimeout = bound;
    ackTimeout = ackTimeoutMs > 0 ? ackTimeoutMs : DefaultAckTimeoutMs;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &context, [this] {
      finish(socket ? QStringLiteral("Acknowledgement Timed Out") : QStringLiteral("Connection Failed"));
    });
    if (known)
      looked(*known, port);
    else
      lookup.Start(host, bound, [this, port](const HostLookup::Result& r) {
        if (r.error.isEmpty())
          looked(r.address, port);
        else
          finish(r.error);
      });
    if (!done) loop.exec(QEventLoop::ExcludeUserInputEvents);
    closeAll();
  }

  void looked(quint32 to, quint16 port) {
    if (done) return;
    address = to;
    if (frame.isEmpty())
      finish();
    else
      connectTo(to, port);
  }

  void connectTo(quint32 to, quint16 port) {
    if (done) return;
    connectFd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (connectFd < 0) {
      finish(systemError(errno));
      return;
    }
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    sa.sin_addr.s_addr = htonl(to);
    if (::connect(connectFd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0) {
      connected();
      return;
    }
    const int code = errno;
    if (code == EINPROGRESS || code == EINTR) {
      // The attempt goes on in the system, bounded by our own timer; the
      // descriptor turns writable when it ends.
      timer.start(connectTimeout);
      connectNotifier = std::make_unique<QSocketNotifier>(connectFd, QSocketNotifier::Write);
      QObject::connect(connectNotifier.get(), &QSocketNotifier::activated, &context, [this] {
        connectNotifier->setEnabled(false);
        int failure = 0;
        socklen_t len = sizeof failure;
        if (::getsockopt(connectFd, SOL_SOCKET, SO_ERROR, &failure, &len) != 0) failure = errno;
        if (failure != 0)
          finish(QStringLiteral("Connection Failed"));
        else
          connected();
      });
      return;
    }
    // Refused or timed out at once is the usual failure; anything else the system
    // said at the start of the attempt is passed on in its own words.
    finish(code == ECONNREFUSED || code == ETIMEDOUT ? QStringLiteral("Connection Failed") : systemError(code));
  }

  void connected() {
    timer.stop();
    socket = std::make_unique<QTcpSocket>();
    const int fd = connectFd;
    connectFd = -1;
    if (!socket->setSocketDescriptor(fd)) {
      ::close(fd);
      finish(QStringLiteral("Connection Failed"));
      return;
    }
    QTcpSocket* s = socket.get();
    QObject::connect(s, &QTcpSocket::readyRead, &context, [this] { checkAck(); });
    QObject::connect(s, &QTcpSocket::disconnected, &context, [this] {
      if (!checkAck()) finish(QStringLiteral("Connection Closed Before Acknowledgement"));
    });
    QObject::connect(s, &QTcpSocket::errorOccurred, &context, [this](QAbstractSocket::SocketError e) {
      if (checkAck()) return;
      finish(e == QAbstractSocket::RemoteHostClosedError ? QStringLiteral("Connection Closed Before Acknowledgement")
                                                          : socket->errorString());
    });
    timer.start(ackTimeout);
    s->write(frame);
  }

  // Whether the whole acknowledgement has arrived; its contents are not examined.
  bool checkAck() {
    if (done) return true;
    if (!socket || socket->bytesAvailable() < AckBytes) return false;
    socket->read(AckBytes);
    finish();
    return true;
  }
};

TNMMsg::TNMMsg(QObject* parent) : QObject(parent) {}

TNMMsg::~TNMMsg() {
  if (current_) {
    // Destroyed from inside its own send: the send fails and must not touch us.
    current_->ownerGone = true;
    current_->finish(QStringLiteral("Send Cancelled"));
  }
}

std::optional<quint32> TNMMsg::knownAddress(const QString& host) const {
  if (resolved_ && host == resolvedHost_) return resolved_;
  return std::nullopt;
}

quint32 TNMMsg::exchange(const QByteArray& frame) {
  if (current_) throw ESocketError(QStringLiteral("Send Already In Progress"));
  const QString host = Host.trimmed();
  Exchange x;
  x.frame = frame;
  current_ = &x;
  transport::BeginSend();
  x.run(host, Port, TimeOut, AckTimeoutMs, knownAddress(host));
  if (!x.ownerGone) {
    current_ = nullptr;
    if (x.address != 0) {
      resolvedHost_ = host;
      resolved_ = x.address;
    }
  }
  transport::EndSend();
  if (!x.error.isEmpty()) throw ESocketError(x.error);
  return x.address;
}

void TNMMsg::SendText(const QByteArray& text) {
  if (text.size() > MaxMessageBytes) throw ESocketError(QStringLiteral("Message Too Long (at most 9999 bytes)"));
  if (FromName.size() > MaxMessageBytes)
    throw ESocketError(QStringLiteral("Sender Name Too Long (at most 9999 bytes)"));
  exchange(BuildFrame(FromName, text));
}

QHostAddress TNMMsg::LookupHost() {
  // A fresh answer: what an earlier send found for this name is not reused.
  resolved_.reset();
  return QHostAddress(exchange({}));
}

void TNMMsg::CancelSend() {
  if (current_) current_->finish(QStringLiteral("Send Cancelled"));
}

bool TNMMsg::Sending() const { return current_ != nullptr; }

QByteArray TNMMsg::LocalAddress() const {
  const QString host = Host.trimmed();
  const QHostAddress literal(host);
  std::optional<quint32> partner;
  if (literal.protocol() == QAbstractSocket::IPv4Protocol)
    partner = literal.toIPv4Address();
  else
    partner = knownAddress(host);
  if (partner)
    if (const auto source = routeSource(*partner, Port)) return formatIPv4(*source);
  // No partner known: an address of this computer that is not its loopback, read
  // off the network interfaces (nothing is looked up).
  for (const QNetworkInterface& iface : QNetworkInterface::allInterfaces()) {
    const auto flags = iface.flags();
    if (!(flags & QNetworkInterface::IsUp) || !(flags & QNetworkInterface::IsRunning) ||
        (flags & QNetworkInterface::IsLoopBack))
      continue;
    for (const QNetworkAddressEntry& entry : iface.addressEntries())
      if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol && !entry.ip().isLoopback())
        return formatIPv4(entry.ip().toIPv4Address());
  }
  return "127.0.0.1";
}

// ---- The listener ----

namespace {

constexpr int DefaultTimeOutMs = 90000;
constexpr int DefaultIdleTimeOutMs = 5000;
// After the acknowledgement the sender closes; one that does not is closed after this.
constexpr int LingerMs = 5000;
// The most a connection buffers before its frame is read: a frame has at most
// 4 + 9999 + 4 + 9999 bytes.
constexpr qint64 ReadBufferBytes = 32 * 1024;
const QByteArray Acknowledgement = QByteArray("OK").leftJustified(16, ' ');

const QEvent::Type DeliveryEvent = QEvent::Type(QEvent::registerEventType());

// Runs a handler of the program's. Handlers do not throw: the window code attaches
// them inside its error guard. One that throws all the same ends the program here,
// before the error could cross the event loop.
template <class F>
void runHandler(F&& handler) noexcept {
  handler();
}

// Hands each accepted descriptor over as it comes, with no queue of its own.
class Acceptor : public QTcpServer {
 public:
  std::function<void(qintptr)> onIncoming;

 protected:
  void incomingConnection(qintptr descriptor) override { onIncoming(descriptor); }
};

// One connection being served.
struct Served : QObject {
  using QObject::QObject;
  QTcpSocket* socket = nullptr;
  QTimer* timer = nullptr;  // the whole frame's bound, then the linger after the acknowledgement
  QTimer* idle = nullptr;   // the bound of a silence before the frame is whole
  QHostAddress source;
  FrameReader frame;
  bool acknowledged = false;
};

struct Message {
  QByteArray from;
  QByteArray text;
  QHostAddress source;
  bool fromPartner = false;  // counted in the partner's share of the queue
  qint64 bytes() const { return from.size() + text.size(); }
};

// What is queued of one share: the partner's, or everyone else's.
struct Share {
  int messages = 0;
  qint64 bytes = 0;
};

// The source address of an accepted descriptor, IPv4, host order (0: unknown).
quint32 peerOf(qintptr fd) {
  sockaddr_in a{};
  socklen_t len = sizeof a;
  if (::getpeername(int(fd), reinterpret_cast<sockaddr*>(&a), &len) != 0 || a.sin_family != AF_INET) return 0;
  return ntohl(a.sin_addr.s_addr);
}

}  // namespace

struct TNMMSGServ::Impl : QObject {
  explicit Impl(TNMMSGServ* owner) : q(owner) {
    acceptor.onIncoming = [this](qintptr fd) { accept(fd); };
    transport::AddListener(this, [this] { schedule(); });
  }
  ~Impl() override {
    *alive = false;
    transport::RemoveListener(this);
    acceptor.close();
    for (Served* s : served) disconnect(s->socket, nullptr, s, nullptr);
  }

  TNMMSGServ* q;
  Acceptor acceptor;
  std::vector<Served*> served;
  std::deque<Message> queue;  // received, in order of completion, not yet delivered
  Share shares[2];            // what the queue holds: [0] everyone else's, [1] the partner's
  bool posted = false;        // a delivery event is on its way
  bool inHandler = false;
  std::shared_ptr<bool> alive = std::make_shared<bool>(true);

  bool isServed(Served* s) const { return std::find(served.begin(), served.end(), s) != served.end(); }

  bool fromPartner(const QHostAddress& source) const { return !q->Partner.isNull() && source == q->Partner; }

  // Whether one more connection from this source may be served: a few from each
  // source, and the partner's whatever the others hold.
  bool room(const QHostAddress& source) const {
    int same = 0, others = 0;
    for (const Served* s : served) {
      same += s->source == source;
      others += !fromPartner(s->source);
    }
    if (same >= std::max(1, q->MaxConnectionsPerSource)) return false;
    return fromPartner(source) || others < std::max(1, q->MaxConnections);
  }

  void accept(qintptr fd) {
    const QHostAddress source(peerOf(fd));
    if (!room(source)) {
      ::close(int(fd));
      return;
    }
    auto* s = new Served(this);
    s->socket = new QTcpSocket(s);
    if (!s->socket->setSocketDescriptor(fd)) {
      ::close(int(fd));
      delete s;
      return;
    }
    s->socket->setReadBufferSize(ReadBufferBytes);
    s->source = source;
    served.push_back(s);

    s->timer = new QTimer(s);
    s->timer->setSingleShot(true);
    s->idle = new QTimer(s);
    s->idle->setSingleShot(true);

    if (q->OnClientContact) {
      const auto handler = q->OnClientContact;
      const auto stillAlive = alive;
      runHandler([&] { handler(q); });
      if (!*stillAlive || !isServed(s)) return;
    }

    // The whole frame must arrive within TimeOut, and no silence before it may
    // last longer than IdleTimeOut, so idle and stalled connections cannot pile up.
    connect(s->timer, &QTimer::timeout, s, [this, s] { release(s, s->acknowledged); });
    connect(s->idle, &QTimer::timeout, s, [this, s] {
      if (!s->acknowledged) release(s, false);
    });
    s->timer->start(q->TimeOut > 0 ? q->TimeOut : DefaultTimeOutMs);
    s->idle->start(idleTimeOut());
    connect(s->socket, &QTcpSocket::readyRead, s, [this, s] { read(s); });
    connect(s->socket, &QTcpSocket::disconnected, s, [this, s] { peerGone(s); });
    connect(s->socket, &QTcpSocket::errorOccurred, s, [this, s] { peerGone(s); });
  }

  int idleTimeOut() const { return q->IdleTimeOut > 0 ? q->IdleTimeOut : DefaultIdleTimeOutMs; }

  void read(Served* s) {
    if (s->acknowledged) {
      s->socket->readAll();  // nothing more is expected
      return;
    }
    const QByteArray bytes = s->socket->readAll();
    if (!bytes.isEmpty()) s->idle->start(idleTimeOut());
    switch (s->frame.Feed(bytes)) {
      case FrameReader::NeedMore: break;
      case FrameReader::Malformed: release(s, false); break;
      case FrameReader::Complete: complete(s); break;
    }
  }

  void complete(Served* s) {
    Message m{s->frame.From(), s->frame.Text(), s->source, fromPartner(s->source)};
    Share& share = shares[m.fromPartner];
    // Beyond the bound of its share a message is refused: its sender learns so.
    if (share.messages + 1 > std::max(1, q->MaxQueuedMessages) || share.bytes + m.bytes() > q->MaxQueuedBytes) {
      release(s, false);
      return;
    }
    s->acknowledged = true;
    s->idle->stop();
    if (s->socket->state() == QAbstractSocket::ConnectedState) {
      s->socket->write(Acknowledgement);
      s->socket->flush();
    }
    s->timer->start(LingerMs);
    share.messages += 1;
    share.bytes += m.bytes();
    queue.push_back(std::move(m));
    schedule();
  }

  Message takeFirst() {
    Message m = std::move(queue.front());
    queue.pop_front();
    Share& share = shares[m.fromPartner];
    share.messages -= 1;
    share.bytes -= m.bytes();
    return m;
  }

  void clearQueue() {
    queue.clear();
    shares[0] = shares[1] = Share{};
  }

  // The peer closed or the connection failed: a frame not complete by now never will be.
  void peerGone(Served* s) {
    if (!isServed(s)) return;
    if (s->socket->bytesAvailable() > 0) read(s);
    if (isServed(s)) release(s, s->acknowledged);
  }

  void release(Served* s, bool graceful) {
    if (!isServed(s)) return;
    std::erase(served, s);
    s->timer->stop();
    s->idle->stop();
    disconnect(s->socket, nullptr, s, nullptr);
    if (graceful)
      s->socket->close();
    else
      s->socket->abort();
    s->deleteLater();
  }

  // Posts the next delivery unless one is on its way or deliveries must wait.
  void schedule() {
    if (posted || queue.empty() || inHandler || transport::SendUnderWay()) return;
    posted = true;
    QCoreApplication::postEvent(this, new QEvent(DeliveryEvent), Qt::NormalEventPriority);
  }

  bool event(QEvent* e) override {
    if (e->type() != DeliveryEvent) return QObject::event(e);
    posted = false;
    // Held back meanwhile: the end of the handler or of the send posts it again.
    if (inHandler || transport::SendUnderWay() || queue.empty()) return true;
    const Message m = takeFirst();
    // The handler current now gets it; a copy, since a handler may replace itself.
    const TMSGEvent handler = q->OnMSG;
    if (handler) {
      const auto stillAlive = alive;
      inHandler = true;
      runHandler([&] { handler(q, m.from, m.text, m.source); });
      if (!*stillAlive) return true;
      inHandler = false;
    }
    schedule();
    return true;
  }
};

TNMMSGServ::TNMMSGServ(QObject* parent) : QObject(parent), d_(new Impl(this)) {}

TNMMSGServ::~TNMMSGServ() { delete d_; }

bool TNMMSGServ::Listen() {
  if (d_->acceptor.isListening()) return true;
  return d_->acceptor.listen(QHostAddress::AnyIPv4, Port);
}

bool TNMMSGServ::Listening() const { return d_->acceptor.isListening(); }

quint16 TNMMSGServ::ListeningPort() const { return d_->acceptor.serverPort(); }

int TNMMSGServ::Connections() const { return int(d_->served.size()); }

void TNMMSGServ::CancelReceives() {
  const auto now = d_->served;
  for (Served* s : now) d_->release(s, false);
  d_->clearQueue();
}
