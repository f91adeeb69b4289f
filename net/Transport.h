#pragma once

// The message transport between two copies of the game: one text message per TCP
// connection to port 7773, answered by a 16-byte acknowledgement. It knows nothing
// of what the texts mean.
//
// Frame: "%.4d" sender-name length, the name, "%.4d" text length, the text; bytes
// pass unchanged and lengths count bytes. Acknowledgement: "OK" and 14 blanks.
//
// Everything here runs on the GUI thread, with asynchronous sockets; nothing waits
// busily. A received message is handed to the current handler as one posted event,
// one at a time, in the order the frames were completed; none is handed over while
// a handler runs or while a send of this thread is under way.

#include <QtCore/QByteArray>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtNetwork/QHostAddress>

#include <functional>
#include <optional>

constexpr quint16 MessagePort = 7773;
// The longest text (and sender name) a frame can carry: its length has four digits.
constexpr int MaxMessageBytes = 9999;

// A delivered message: the component that served it, the sender name of the
// frame, the text, and the IPv4 address the connection came from.
using TMSGEvent =
    std::function<void(QObject* Sender, const QByteArray& sFrom, const QByteArray& sMsg, const QHostAddress& source)>;

// The sender.
//
// Errors of SendText (ESocketError): "Host Lookup Failed" (also when the lookup
// takes longer than its bound), "Null Remote Address" (the host has no IPv4
// address), "Connection Failed" (also when the attempt takes longer than its
// bound), the system's own text for
// an error at the very start of the connection attempt (e.g. "Network is
// unreachable"), "Connection Closed Before Acknowledgement", "Acknowledgement Timed
// Out", "Send Cancelled", "Send Already In Progress", "Message Too Long (at most
// 9999 bytes)" and "Sender Name Too Long (at most 9999 bytes)".
class TNMMsg : public QObject {
  Q_OBJECT
 public:
  explicit TNMMsg(QObject* parent = nullptr);
  ~TNMMsg() override;

  QString Host;               // partner's host name or dotted IPv4 address
  quint16 Port = MessagePort;
  QByteArray FromName = "I";  // written into every frame
  // The bound in ms of the name lookup and of the connection attempt, each (0 or
  // less: 5 s): a stranger's address that swallows the attempt holds nothing up.
  int TimeOut = 0;
  int ReportLevel = 0;
  // How long a connected peer may take to acknowledge before the send fails
  // (0 or less: the default 30 s; the wait is always bounded).
  int AckTimeoutMs = 30000;

  // Sends one message to Host and returns once the whole acknowledgement has been
  // read. Meanwhile the windows keep painting, user input is held back and no
  // received message is delivered. Throws ESocketError on failure; the connection
  // is closed in every case. A text too long for the frame fails before anything
  // is sent.
  void SendText(const QByteArray& text);
  // Looks Host up now, the way a send does (bounded, in the same kind of local
  // loop), and returns the IPv4 address found; the next sends and LocalAddress use
  // that address while Host stays the same. Throws ESocketError as a send would.
  QHostAddress LookupHost();
  // Abandons the exchange in progress, if any: the pending SendText fails and its
  // connection is closed.
  void CancelSend();
  bool Sending() const;

  // This computer's IPv4 address in dotted decimal, one that the partner can
  // reach: with Host a dotted address, or a name that a send or LookupHost has
  // found, the source address of the route to it; else the first non-loopback
  // address of the network interfaces, else 127.0.0.1. It never looks a name up.
  QByteArray LocalAddress() const;

 private:
  struct Exchange;
  quint32 exchange(const QByteArray& frame);  // an empty frame: the lookup alone
  std::optional<quint32> knownAddress(const QString& host) const;
  Exchange* current_ = nullptr;
  QString resolvedHost_;  // the last name found, and its address
  std::optional<quint32> resolved_;
};

// The listener.
class TNMMSGServ : public QObject {
  Q_OBJECT
 public:
  explicit TNMMSGServ(QObject* parent = nullptr);
  ~TNMMSGServ() override;

  quint16 Port = MessagePort;  // 0: any free port (see ListeningPort)
  int ReportLevel = 0;
  // Set by the contact handler: a connection that has not sent its whole frame
  // this many ms after it was accepted is dropped (0: 90000).
  int TimeOut = 0;
  // A connection that sends nothing for this many ms before its frame is whole is
  // dropped (0 or less: 5000); a frame crosses a LAN in milliseconds.
  int IdleTimeOut = 0;
  // Connections served at once from one source address, and from all sources but
  // the partner; a connection beyond them is closed at once, unread.
  int MaxConnectionsPerSource = 4;
  int MaxConnections = 64;
  // Messages received and not yet delivered, and their bytes: the partner's and
  // everyone else's are bounded apart. A frame beyond the bound is not
  // acknowledged and its connection is closed, so its sender sees a failure.
  int MaxQueuedMessages = 512;
  qint64 MaxQueuedBytes = 1024 * 1024;
  // The partner of the network game, if any: served whatever others send, within
  // the limits per source and its own share of the queue.
  QHostAddress Partner;
  // The current handler, or none: the message is dropped. Neither handler may
  // throw: the window code attaches its handlers inside its error guard.
  TMSGEvent OnMSG;
  // Runs at each connection that is served, before its frame is read.
  std::function<void(QObject* Sender)> OnClientContact;

  // Starts listening on every local IPv4 address. Fails quietly (false) when the
  // port is taken.
  bool Listen();
  bool Listening() const;
  quint16 ListeningPort() const;
  // Connections being served now (accepted and not yet released).
  int Connections() const;
  // Abandons every connection being served now; none of them is delivered, and
  // neither is any message that is received but not yet delivered (a game being
  // torn down wants nothing more of its partner). Listening goes on.
  void CancelReceives();

 private:
  struct Impl;
  Impl* d_;
};
