// The listener: reads one frame from each connection, acknowledges it and hands
// the message to the current handler, one posted event at a time.

#include "net/Listener.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtCore/QTimer>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <deque>
#include <memory>
#include <utility>
#include <vector>

#include "net/SendGate.h"

namespace {

constexpr int DefaultTimeOutMs = 90000;
constexpr int DefaultIdleTimeOutMs = 5000;
// After the acknowledgement the sender closes; one that does not is closed after this.
constexpr int LingerMs = 5000;
// The most a connection buffers before its frame is read: a frame has at most
// 4 + 9999 + 4 + 9999 bytes.
constexpr qint64 ReadBufferBytes = 32 * 1024;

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

QString TNMMSGServ::ListenError() const { return Listening() ? QString() : d_->acceptor.errorString(); }

quint16 TNMMSGServ::ListeningPort() const { return d_->acceptor.serverPort(); }

int TNMMSGServ::Connections() const { return int(d_->served.size()); }

void TNMMSGServ::CancelReceives() {
  const auto now = d_->served;
  for (Served* s : now) d_->release(s, false);
  d_->clearQueue();
}
