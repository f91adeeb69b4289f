// The transport: the sender, one message per connection from the name lookup to
// the acknowledgement; this computer's own address for the partner; the listener,
// which reads one frame from each connection, acknowledges it and hands the
// message to the current handler, one posted event at a time.

#include "net/Transport.h"

#include "net/Frame.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtCore/QEventLoop>
#include <QtCore/QSocketNotifier>
#include <QtCore/QTimer>
#include <QtNetwork/QHostInfo>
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
#include "platform/Guard.h"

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

std::optional<quint32> firstIPv4(const QList<QHostAddress>& addresses, bool skipLoopback) {
  for (const QHostAddress& a : addresses)
    if (a.protocol() == QAbstractSocket::IPv4Protocol && !(skipLoopback && a.isLoopback())) return a.toIPv4Address();
  return std::nullopt;
}

}  // namespace

// One send in progress: its state lives on SendText's stack for the time of the
// local event loop.
struct TNMMsg::Exchange {
  QEventLoop loop;
  QObject context;  // receiver of the lookup result and the timer; gone with the exchange
  QTimer timer;
  QByteArray frame;
  int lookupId = -1;
  int connectFd = -1;  // while connecting, before the socket takes the descriptor over
  std::unique_ptr<QSocketNotifier> connectNotifier;
  std::unique_ptr<QTcpSocket> socket;
  int ackTimeout = DefaultAckTimeoutMs;
  bool done = false;
  bool ownerGone = false;  // the sender was destroyed from inside its own send
  QString error;

  void finish(const QString& failure = {}) {
    if (done) return;
    done = true;
    error = failure;
    timer.stop();
    if (lookupId >= 0) QHostInfo::abortHostLookup(lookupId);
    lookupId = -1;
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

  void start(const QString& host, quint16 port, int timeOut, int ackTimeoutMs) {
    ackTimeout = ackTimeoutMs > 0 ? ackTimeoutMs : DefaultAckTimeoutMs;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &context, [this] {
      if (socket)
        finish(QStringLiteral("Acknowledgement Timed Out"));
      else
        finish(lookupId >= 0 ? QStringLiteral("Host Lookup Failed") : QStringLiteral("Connection Failed"));
    });
    // The lookup and the connection attempt are bounded only when TimeOut asks so.
    if (timeOut > 0) timer.start(timeOut);

    // An address written out is used as it is; only a name is looked up.
    const QHostAddress literal(host);
    if (literal.protocol() == QAbstractSocket::IPv4Protocol) {
      connectTo(literal.toIPv4Address(), port);
      return;
    }
    if (literal.protocol() == QAbstractSocket::IPv6Protocol) {
      // Nothing to look up, and nothing this transport can reach.
      finish(QStringLiteral("Null Remote Address"));
      return;
    }
    if (host.isEmpty()) {
      finish(QStringLiteral("Host Lookup Failed"));
      return;
    }
    lookupId = QHostInfo::lookupHost(host, &context, [this, port](const QHostInfo& info) {
      lookupId = -1;
      if (done) return;
      if (info.error() != QHostInfo::NoError) {
        finish(QStringLiteral("Host Lookup Failed"));
        return;
      }
      const auto address = firstIPv4(info.addresses(), false);
      if (!address) {
        finish(QStringLiteral("Null Remote Address"));
        return;
      }
      connectTo(*address, port);
    });
  }

  void connectTo(quint32 address, quint16 port) {
    if (done) return;
    connectFd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (connectFd < 0) {
      finish(systemError(errno));
      return;
    }
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(address);
    if (::connect(connectFd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0) {
      connected();
      return;
    }
    const int code = errno;
    if (code == EINPROGRESS || code == EINTR) {
      // The attempt goes on in the system; the descriptor turns writable when it ends.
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
    timer.stop();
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

void TNMMsg::SendText(const QByteArray& text) {
  if (current_) throw ESocketError(QStringLiteral("Send Already In Progress"));
  if (text.size() > MaxMessageBytes) throw ESocketError(QStringLiteral("Message Too Long (at most 9999 bytes)"));
  if (FromName.size() > MaxMessageBytes)
    throw ESocketError(QStringLiteral("Sender Name Too Long (at most 9999 bytes)"));

  Exchange exchange;
  exchange.frame = BuildFrame(FromName, text);
  current_ = &exchange;
  transport::BeginSend();
  exchange.start(Host.trimmed(), Port, TimeOut, AckTimeoutMs);
  if (!exchange.done) exchange.loop.exec(QEventLoop::ExcludeUserInputEvents);
  exchange.closeAll();
  if (!exchange.ownerGone) current_ = nullptr;
  transport::EndSend();
  if (!exchange.error.isEmpty()) throw ESocketError(exchange.error);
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
  else if (literal.isNull() && !host.isEmpty())
    partner = firstIPv4(QHostInfo::fromName(host).addresses(), false);
  if (partner)
    if (const auto source = routeSource(*partner, Port)) return formatIPv4(*source);
  // No partner known: an address of this computer that is not its loopback.
  if (const auto own = firstIPv4(QHostInfo::fromName(QHostInfo::localHostName()).addresses(), true))
    return formatIPv4(*own);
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
// After the acknowledgement the sender closes; one that does not is closed after this.
constexpr int LingerMs = 5000;
// The most a connection buffers before its frame is read: a frame has at most
// 4 + 9999 + 4 + 9999 bytes.
constexpr qint64 ReadBufferBytes = 32 * 1024;
const QByteArray Acknowledgement = QByteArray("OK").leftJustified(16, ' ');

const QEvent::Type DeliveryEvent = QEvent::Type(QEvent::registerEventType());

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
  QTimer* timer = nullptr;
  QHostAddress source;
  FrameReader frame;
  bool acknowledged = false;
};

struct Message {
  QByteArray from;
  QByteArray text;
  QHostAddress source;
};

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
  bool posted = false;        // a delivery event is on its way
  bool inHandler = false;
  std::shared_ptr<bool> alive = std::make_shared<bool>(true);

  bool isServed(Served* s) const { return std::find(served.begin(), served.end(), s) != served.end(); }

  void accept(qintptr fd) {
    if (int(served.size()) >= std::max(1, q->MaxConnections)) {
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
    s->source = QHostAddress(s->socket->peerAddress().toIPv4Address());
    served.push_back(s);

    s->timer = new QTimer(s);
    s->timer->setSingleShot(true);

    if (q->OnClientContact) {
      const auto handler = q->OnClientContact;
      const auto stillAlive = alive;
      Guarded([&] { handler(q); });
      if (!*stillAlive || !isServed(s)) return;
    }

    // The whole frame must arrive within TimeOut, so idle and stalled
    // connections cannot pile up.
    connect(s->timer, &QTimer::timeout, s, [this, s] { release(s, s->acknowledged); });
    s->timer->start(q->TimeOut > 0 ? q->TimeOut : DefaultTimeOutMs);
    connect(s->socket, &QTcpSocket::readyRead, s, [this, s] { read(s); });
    connect(s->socket, &QTcpSocket::disconnected, s, [this, s] { peerGone(s); });
    connect(s->socket, &QTcpSocket::errorOccurred, s, [this, s] { peerGone(s); });
  }

  void read(Served* s) {
    if (s->acknowledged) {
      s->socket->readAll();  // nothing more is expected
      return;
    }
    switch (s->frame.Feed(s->socket->readAll())) {
      case FrameReader::NeedMore: break;
      case FrameReader::Malformed: release(s, false); break;
      case FrameReader::Complete: complete(s); break;
    }
  }

  void complete(Served* s) {
    s->acknowledged = true;
    if (s->socket->state() == QAbstractSocket::ConnectedState) {
      s->socket->write(Acknowledgement);
      s->socket->flush();
    }
    s->timer->start(LingerMs);
    queue.push_back({s->frame.From(), s->frame.Text(), s->source});
    schedule();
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
    const Message m = std::move(queue.front());
    queue.pop_front();
    // The handler current now gets it; a copy, since a handler may replace itself.
    const TMSGEvent handler = q->OnMSG;
    if (handler) {
      const auto stillAlive = alive;
      inHandler = true;
      Guarded([&] {
        try {
          handler(q, m.from, m.text, m.source);
        } catch (const ESocketError&) {
          // A send inside a handler that fails ends the handler without a word
          // to the user; any other error shows in the error box.
        }
      });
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
  d_->queue.clear();
}
