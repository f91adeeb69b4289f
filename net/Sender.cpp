// The sender: one message per connection from the name lookup to the
// acknowledgement, and this computer's own address for the partner.

#include "net/Sender.h"

#include <QtCore/QEventLoop>
#include <QtCore/QSocketNotifier>
#include <QtCore/QTimer>
#include <QtNetwork/QNetworkInterface>
#include <QtNetwork/QTcpSocket>

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <optional>

#include "net/HostLookup.h"
#include "net/SendGate.h"
#include "platform/Exception.h"

namespace {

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

// A close that the receiver sees as a reset, not as the usual end of an exchange.
void resetOnClose(int fd) {
  if (fd < 0) return;
  const linger now{1, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &now, sizeof now);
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
  TNMMsg::Input input = TNMMsg::Input::HeldBack;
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

  // Closes whatever is open; runs after the loop has ended. A send that failed
  // resets its connection, so that the receiver drops whatever it had of it.
  void closeAll() {
    connectNotifier.reset();
    if (connectFd >= 0) ::close(connectFd);
    connectFd = -1;
    if (socket) {
      socket->disconnect();
      if (error.isEmpty()) {
        socket->close();
      } else {
        resetOnClose(int(socket->socketDescriptor()));
        socket->abort();
      }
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
      // An acknowledgement that came in time but lay unread (this program did not
      // run meanwhile) counts.
      if (ackLaidUnread()) return;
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
    if (!done)
      loop.exec(input == TNMMsg::Input::Passed ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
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

  // At the bound: whether the whole acknowledgement has come all the same, unread
  // as yet; if so it is taken (so that the close is the usual one) and the send
  // succeeds.
  bool ackLaidUnread() {
    if (!socket) return false;
    const int fd = int(socket->socketDescriptor());
    int waiting = 0;
    if (fd < 0 || ::ioctl(fd, FIONREAD, &waiting) != 0 || socket->bytesAvailable() + waiting < AckBytes) return false;
    char rest[64];
    while (::recv(fd, rest, sizeof rest, MSG_DONTWAIT) > 0) {
    }
    finish();
    return true;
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

quint32 TNMMsg::exchange(const QByteArray& frame, Input input) {
  if (current_) throw ESocketError(QStringLiteral("Send Already In Progress"));
  const QString host = Host.trimmed();
  Exchange x;
  x.frame = frame;
  x.input = input;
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

void TNMMsg::SendText(const QByteArray& text, Input input) {
  if (text.size() > MaxMessageBytes) throw ESocketError(QStringLiteral("Message Too Long (at most 9999 bytes)"));
  if (FromName.size() > MaxMessageBytes)
    throw ESocketError(QStringLiteral("Sender Name Too Long (at most 9999 bytes)"));
  exchange(BuildFrame(FromName, text), input);
}

QHostAddress TNMMsg::LookupHost() {
  // A fresh answer: what an earlier send found for this name is not reused.
  resolved_.reset();
  return QHostAddress(exchange({}, Input::HeldBack));
}

void TNMMsg::CancelSend() {
  if (current_) current_->finish(QStringLiteral("Send Cancelled"));
}

bool TNMMsg::Sending() const { return current_ != nullptr; }

bool TNMMsg::SendingWithInput() const { return current_ && current_->input == Input::Passed; }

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
