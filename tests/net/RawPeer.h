#pragma once

// A partner written with plain blocking sockets, to run on a thread of its own
// while the transport under test runs the GUI thread's event loop. It speaks only
// to loopback addresses, and every wait is bounded.

#include <QtCore/QByteArray>
#include <QtCore/QDeadlineTimer>

#include <arpa/inet.h>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <future>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace rawpeer {

constexpr int WaitMs = 10000;  // the longest any peer step waits

inline sockaddr_in loopback(quint16 port, const char* address = "127.0.0.1") {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  ::inet_pton(AF_INET, address, &a.sin_addr);
  return a;
}

inline bool waitFor(int fd, short events, int timeoutMs) {
  pollfd p{fd, events, 0};
  int r;
  do r = ::poll(&p, 1, timeoutMs);
  while (r < 0 && errno == EINTR);
  return r > 0;
}

// A blocking connection from the loopback address `from` to 127.0.0.1:port, or -1.
inline int connectTo(quint16 port, const char* from = "127.0.0.1", int timeoutMs = WaitMs) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  timeval tv{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);  // bounds connect() too
  sockaddr_in own = loopback(0, from);
  sockaddr_in to = loopback(port);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&own), sizeof own) != 0 ||
      ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

inline bool writeAll(int fd, const QByteArray& bytes) {
  qsizetype done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::send(fd, bytes.constData() + done, size_t(bytes.size() - done), MSG_NOSIGNAL);
    if (n <= 0) return false;
    done += n;
  }
  return true;
}

struct Read {
  QByteArray bytes;
  bool closed = false;  // the other end closed (or reset) the connection
  bool reset = false;   // it reset the connection
};

// Reads until `count` bytes have come, the other end closes, or the time is up.
inline Read readUpTo(int fd, qsizetype count, int timeoutMs = WaitMs) {
  Read r;
  const QDeadlineTimer deadline(timeoutMs);
  while (r.bytes.size() < count) {
    if (!waitFor(fd, POLLIN, int(deadline.remainingTime()))) break;
    char buf[4096];
    const ssize_t n = ::recv(fd, buf, size_t(std::min<qsizetype>(sizeof buf, count - r.bytes.size())), 0);
    if (n <= 0) {
      r.closed = true;
      r.reset = n < 0 && errno == ECONNRESET;
      break;
    }
    r.bytes.append(buf, n);
  }
  return r;
}

// A client that writes `bytes` (then half-closes when asked) and reports what the
// listener answered: at most 16 bytes, or its closing.
inline std::future<Read> sendAsync(quint16 port, QByteArray bytes, bool halfClose, int timeoutMs = WaitMs,
                                   const char* from = "127.0.0.1") {
  return std::async(std::launch::async, [=] {
    const int fd = connectTo(port, from);
    if (fd < 0) return Read{"(no connection)", true};
    writeAll(fd, bytes);
    if (halfClose) ::shutdown(fd, SHUT_WR);
    Read r = readUpTo(fd, 16, timeoutMs);
    ::close(fd);
    return r;
  });
}

// Sends one good frame from a loopback address and waits for its
// acknowledgement; true when it came.
inline bool sendFrame(quint16 port, const QByteArray& text, const char* from = "127.0.0.1") {
  const QByteArray frame = "0001I" + QByteArray::number(text.size()).rightJustified(4, '0') + text;
  const int fd = connectTo(port, from);
  if (fd < 0) return false;
  const bool ok = writeAll(fd, frame) && readUpTo(fd, 16).bytes.size() == 16;
  ::close(fd);
  return ok;
}

// How a sender ends its connection once it has written its frame.
enum class Ending {
  Closes,        // closes it in the usual way
  Resets,        // resets it
  ReadsAndCloses,  // reads the acknowledgement, then closes in the usual way
  ReadsAndResets,  // reads the acknowledgement, then resets it
};

// Makes `fd` close with a reset.
inline void resetOnClose(int fd) {
  const linger now{1, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &now, sizeof now);
}

// One frame from a loopback address, ended as told; what came back of the
// acknowledgement (nothing, when the sender closes at once).
inline QByteArray sendEnding(quint16 port, const QByteArray& text, Ending ending, const char* from = "127.0.0.1",
                             int holdMs = 0) {
  const int fd = connectTo(port, from);
  if (fd < 0) return "(no connection)";
  writeAll(fd, "0001I" + QByteArray::number(text.size()).rightJustified(4, '0') + text);
  QByteArray ack;
  if (ending == Ending::ReadsAndCloses || ending == Ending::ReadsAndResets) ack = readUpTo(fd, 16).bytes;
  if (holdMs > 0) ::usleep(useconds_t(holdMs) * 1000);
  if (ending == Ending::Resets || ending == Ending::ReadsAndResets) resetOnClose(fd);
  ::close(fd);
  return ack;
}

// A port on 127.0.0.1 that nobody listens on now.
inline quint16 freePort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a = loopback(0);
  socklen_t len = sizeof a;
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  ::close(fd);
  return ntohs(a.sin_port);
}

// A listening partner on 127.0.0.1 at a free port, answering the sender as told.
class Listener {
 public:
  enum Answer { Ack, CloseEarly, PartialAck, Silent };

  // What the partner saw of one exchange.
  struct Seen {
    int connections = 0;     // connections accepted
    QByteArray frame;        // the frame as read, by its own length fields
    QByteArray after;        // bytes that came after the frame
    bool senderClosed = false;
    bool senderReset = false;  // it closed with a reset (a send that failed)
  };

  Listener() {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a = loopback(0);
    socklen_t len = sizeof a;
    ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(fd_, 16);
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
  }
  ~Listener() { ::close(fd_); }
  Listener(const Listener&) = delete;
  Listener& operator=(const Listener&) = delete;

  quint16 port() const { return port_; }

  // A connection accepted within the time, or -1.
  int accept(int timeoutMs) {
    if (!waitFor(fd_, POLLIN, timeoutMs)) return -1;
    return ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
  }

  // Serves one connection on a thread: reads its frame, runs `beforeAnswer`,
  // answers, then reads until the sender closes; finally looks for a second
  // connection for a short while.
  std::future<Seen> serveOne(Answer answer, std::function<void()> beforeAnswer = {}) {
    return std::async(std::launch::async, [this, answer, beforeAnswer] {
      Seen seen;
      const int fd = accept(WaitMs);
      if (fd < 0) return seen;
      ++seen.connections;
      seen.frame = readFrame(fd);
      if (beforeAnswer) beforeAnswer();
      if (answer == Ack) writeAll(fd, QByteArray("OK").leftJustified(16, ' '));
      if (answer == PartialAck) writeAll(fd, "OK  ");
      if (answer == CloseEarly || answer == PartialAck) {
        ::close(fd);
        return seen;
      }
      const Read rest = readUpTo(fd, 1 << 20);
      seen.after = rest.bytes;
      seen.senderClosed = rest.closed;
      seen.senderReset = rest.reset;
      ::close(fd);
      if (const int second = accept(200); second >= 0) {
        ++seen.connections;
        ::close(second);
      }
      return seen;
    });
  }

 private:
  static QByteArray readFrame(int fd) {
    QByteArray frame;
    for (int field = 0; field < 2; ++field) {
      const QByteArray length = readUpTo(fd, 4).bytes;
      frame += length;
      if (length.size() < 4) break;
      const int n = length.toInt();
      if (n > 0) frame += readUpTo(fd, n).bytes;
    }
    return frame;
  }

  int fd_ = -1;
  quint16 port_ = 0;
};

// An address that swallows connection attempts: a listener on a loopback address
// whose queue is full and that never accepts, so the system drops every further
// attempt unanswered, as a computer that is gone or that filters does.
class BlackHole {
 public:
  explicit BlackHole(const char* address = "127.0.0.1", quint16 port = 0) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a = loopback(port, address);
    socklen_t len = sizeof a;
    const int on = 1;
    ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(fd_, 0);
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    for (int i = 0; i < 3; ++i) {  // fills the queue
      const int c = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
      ::connect(c, reinterpret_cast<sockaddr*>(&a), sizeof a);
      fillers_.push_back(c);
    }
    ::usleep(50000);
  }
  ~BlackHole() {
    for (int c : fillers_) ::close(c);
    ::close(fd_);
  }
  BlackHole(const BlackHole&) = delete;
  BlackHole& operator=(const BlackHole&) = delete;
  quint16 port() const { return port_; }

 private:
  int fd_ = -1;
  quint16 port_ = 0;
  std::vector<int> fillers_;
};

}  // namespace rawpeer
