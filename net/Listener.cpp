// The listener: reads one frame from each connection, acknowledges it and hands
// the message to the current handler, one posted event at a time, once its sender
// has shown that it took the acknowledgement.

#include "net/Listener.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QEvent>
#include <QtCore/QSocketNotifier>
#include <QtCore/QTimer>
#include <QtNetwork/QTcpServer>

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <deque>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "net/SendGate.h"

namespace {

constexpr int DefaultTimeOutMs = 90000;
constexpr int DefaultIdleTimeOutMs = 5000;
constexpr int DefaultSenderCloseMs = 5000;
constexpr int DefaultNewcomerGraceMs = 1000;
// What one readiness of a connection reads at most before the other connections
// and the windows get their turn.
constexpr ssize_t ReadBudget = 64 * 1024;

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

// One connection being served, on its own descriptor: the frame is read as it
// comes, and after the acknowledgement the connection waits for its sender to
// close it.
struct Served : QObject {
  using QObject::QObject;
  ~Served() override {
    delete notifier;  // before its descriptor goes
    if (fd >= 0) ::close(fd);
  }
  int fd = -1;
  QSocketNotifier* notifier = nullptr;
  QTimer* timer = nullptr;  // the whole frame's bound, then the wait for the sender's close
  QTimer* idle = nullptr;   // the bound of a silence before the frame is whole
  QHostAddress source;
  FrameReader frame;
  qint64 received = 0;   // bytes of the frame so far: the connection's progress
  qint64 acceptedAt = 0;  // ms on the listener's clock
  quint64 order = 0;      // the order of acceptance, for the oldest among equals
  quint64 message = 0;    // the message it was acknowledged for, 0 before
  bool acknowledged() const { return message != 0; }
};

struct Message {
  QByteArray from;
  QByteArray text;
  QHostAddress source;
  quint32 sourceKey = 0;     // the source, IPv4 in host order
  bool fromPartner = false;  // counted in the partner's share of the queue
  quint64 id = 0;
  bool confirmed = false;    // its sender took the acknowledgement: it may be delivered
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

// Whether the sender has already closed or reset a connection whose frame has
// been read: what it has sent ends there.
bool senderGone(int fd) {
  char c;
  const ssize_t n = ::recv(fd, &c, 1, MSG_PEEK | MSG_DONTWAIT);
  if (n >= 0) return n == 0;
  return errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR;
}

}  // namespace

struct TNMMSGServ::Impl : QObject {
  explicit Impl(TNMMSGServ* owner) : q(owner) {
    acceptor.onIncoming = [this](qintptr fd) { accept(fd); };
    transport::AddListener(this, [this] { schedule(); });
    clock.start();
  }
  ~Impl() override {
    *alive = false;
    transport::RemoveListener(this);
    acceptor.close();
  }

  TNMMSGServ* q;
  Acceptor acceptor;
  QElapsedTimer clock;
  std::vector<Served*> served;
  std::deque<Message> queue;  // acknowledged, in order, not yet delivered
  Share shares[2];            // what the queue holds: [0] everyone else's, [1] the partner's
  quint64 accepted = 0;
  quint64 lastId = 0;
  bool posted = false;  // a delivery event is on its way
  bool inHandler = false;
  std::shared_ptr<bool> alive = std::make_shared<bool>(true);

  bool isServed(Served* s) const { return std::find(served.begin(), served.end(), s) != served.end(); }

  bool fromPartner(const QHostAddress& source) const { return !q->Partner.isNull() && source == q->Partner; }

  int idleTimeOut() const { return q->IdleTimeOut > 0 ? q->IdleTimeOut : DefaultIdleTimeOutMs; }
  int senderCloseTimeOut() const { return q->SenderCloseTimeOut > 0 ? q->SenderCloseTimeOut : DefaultSenderCloseMs; }
  int grace() const { return q->NewcomerGraceMs > 0 ? q->NewcomerGraceMs : DefaultNewcomerGraceMs; }

  // Whether one more connection from this source may be served: a few from each
  // source. Everyone else's places are shared; when they are all taken, the one
  // that has made the least progress makes room.
  bool admit(const QHostAddress& source) {
    int same = 0, others = 0;
    for (const Served* s : served) {
      same += s->source == source;
      others += !fromPartner(s->source);
    }
    if (same >= std::max(1, q->MaxConnectionsPerSource)) return false;
    if (!fromPartner(source) && others >= std::max(1, q->MaxConnections)) makeRoom();
    return true;
  }

  // Closes the stranger's connection that has made the least progress, the oldest
  // among equals; those that have only just come are spared while there are others.
  // One that was acknowledged has made the most: its message counts.
  void makeRoom() {
    const qint64 now = clock.elapsed();
    Served* victim = nullptr;
    bool victimYoung = true;
    qint64 victimProgress = 0;
    for (Served* s : served) {
      if (fromPartner(s->source)) continue;
      const bool young = now - s->acceptedAt < grace();
      const qint64 progress = s->acknowledged() ? std::numeric_limits<qint64>::max() : s->received;
      const bool better = !victim || (victimYoung && !young) ||
                          (young == victimYoung &&
                           (progress < victimProgress || (progress == victimProgress && s->order < victim->order)));
      if (better) {
        victim = s;
        victimYoung = young;
        victimProgress = progress;
      }
    }
    if (!victim) return;
    if (victim->acknowledged()) confirm(victim->message);
    release(victim);
  }

  void accept(qintptr descriptor) {
    const int fd = int(descriptor);
    const QHostAddress source(peerOf(fd));
    if (!admit(source)) {
      ::close(fd);
      return;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    auto* s = new Served(this);
    s->fd = fd;
    s->source = source;
    s->acceptedAt = clock.elapsed();
    s->order = ++accepted;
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
    connect(s->timer, &QTimer::timeout, s, [this, s] {
      // After the acknowledgement: the sender held the connection open all along.
      if (s->acknowledged()) confirm(s->message);
      release(s);
    });
    connect(s->idle, &QTimer::timeout, s, [this, s] {
      if (!s->acknowledged()) release(s);
    });
    s->timer->start(q->TimeOut > 0 ? q->TimeOut : DefaultTimeOutMs);
    s->idle->start(idleTimeOut());
    s->notifier = new QSocketNotifier(fd, QSocketNotifier::Read);
    connect(s->notifier, &QSocketNotifier::activated, s, [this, s] { readable(s); });
    readable(s);  // what came with the connection is read at once
  }

  void readable(Served* s) {
    char buf[4096];
    ssize_t budget = ReadBudget;
    while (isServed(s) && budget > 0) {
      const ssize_t n = ::recv(s->fd, buf, sizeof buf, MSG_DONTWAIT);
      if (n < 0) {
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) return;
        // Reset: a sender that gave up; what it was acknowledged for does not count.
        if (s->acknowledged()) drop(s->message);
        release(s);
        return;
      }
      if (n == 0) {
        // Closed: after the acknowledgement, the usual end of an exchange; before
        // it, a frame that never came whole.
        if (s->acknowledged()) confirm(s->message);
        release(s);
        return;
      }
      budget -= n;
      if (s->acknowledged()) continue;  // nothing more is expected
      s->received += n;
      s->idle->start(idleTimeOut());
      switch (s->frame.Feed(QByteArray(buf, n))) {
        case FrameReader::NeedMore: break;
        case FrameReader::Malformed: release(s); return;
        case FrameReader::Complete: complete(s); break;
      }
    }
  }

  void complete(Served* s) {
    Message m{s->frame.From(), s->frame.Text(), s->source, s->source.toIPv4Address(), fromPartner(s->source)};
    Share& share = shares[m.fromPartner];
    // Beyond the bound of its share a message is refused: its sender learns so.
    if (share.messages + 1 > std::max(1, q->MaxQueuedMessages) || share.bytes + m.bytes() > q->MaxQueuedBytes) {
      release(s);
      return;
    }
    // A sender that has closed the connection already gave up waiting: its frame
    // came too late to count, and no acknowledgement goes out for it.
    if (senderGone(s->fd) ||
        ::send(s->fd, Acknowledgement.constData(), size_t(AckBytes), MSG_NOSIGNAL | MSG_DONTWAIT) != AckBytes) {
      release(s);
      return;
    }
    m.id = ++lastId;
    s->message = m.id;
    s->idle->stop();
    s->timer->start(senderCloseTimeOut());
    share.messages += 1;
    share.bytes += m.bytes();
    queue.push_back(std::move(m));
  }

  std::deque<Message>::iterator find(quint64 id) {
    return std::find_if(queue.begin(), queue.end(), [id](const Message& m) { return m.id == id; });
  }

  // The sender took the acknowledgement: the message may be delivered.
  void confirm(quint64 id) {
    const auto m = find(id);
    if (m == queue.end()) return;  // dropped meanwhile
    m->confirmed = true;
    schedule();
  }

  void drop(quint64 id) {
    const auto m = find(id);
    if (m != queue.end()) take(m);
    schedule();
  }

  // The first message that may be delivered now: confirmed, with no message of its
  // source before it still waiting for its sender.
  std::deque<Message>::iterator next() {
    std::vector<quint32> waiting;
    for (auto m = queue.begin(); m != queue.end(); ++m) {
      const bool held = std::find(waiting.begin(), waiting.end(), m->sourceKey) != waiting.end();
      if (m->confirmed && !held) return m;
      if (!m->confirmed && !held) waiting.push_back(m->sourceKey);
    }
    return queue.end();
  }

  Message take(std::deque<Message>::iterator at) {
    Message m = std::move(*at);
    queue.erase(at);
    Share& share = shares[m.fromPartner];
    share.messages -= 1;
    share.bytes -= m.bytes();
    return m;
  }

  void clearQueue() {
    queue.clear();
    shares[0] = shares[1] = Share{};
  }

  void release(Served* s) {
    if (!isServed(s)) return;
    std::erase(served, s);
    s->timer->stop();
    s->idle->stop();
    delete s->notifier;
    s->notifier = nullptr;
    ::close(s->fd);
    s->fd = -1;
    s->deleteLater();
  }

  // Posts the next delivery unless one is on its way or deliveries must wait.
  void schedule() {
    if (posted || inHandler || transport::SendUnderWay() || next() == queue.end()) return;
    posted = true;
    QCoreApplication::postEvent(this, new QEvent(DeliveryEvent), Qt::NormalEventPriority);
  }

  bool event(QEvent* e) override {
    if (e->type() != DeliveryEvent) return QObject::event(e);
    posted = false;
    // Held back meanwhile: the end of the handler or of the send posts it again.
    if (inHandler || transport::SendUnderWay()) return true;
    const auto at = next();
    if (at == queue.end()) return true;
    const Message m = take(at);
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
  for (Served* s : now) d_->release(s);
  d_->clearQueue();
}

void TNMMSGServ::DropQueued() { d_->clearQueue(); }
