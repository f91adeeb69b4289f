#pragma once

// The listener of the transport: reads one frame from each connection, answers it
// with the acknowledgement and hands the message to the current handler, one
// posted event at a time, in the order the frames were acknowledged; none while a
// handler runs or while a send of this thread is under way.
//
// A message counts only if its acknowledgement went out on a connection that its
// sender still held open. A frame whose sender has closed the connection before
// the acknowledgement (it gave up waiting) is dropped unacknowledged, and one
// whose sender resets the connection after it (it gave up before the
// acknowledgement reached it) is dropped too; a message is delivered once its
// sender has closed the connection in the usual way, or has held it open for
// SenderCloseTimeOut. So a sender that reports a failure never has its message
// acted on here. A later message of the same source waits for an earlier one.

#include <QtCore/QByteArray>
#include <QtCore/QObject>
#include <QtNetwork/QHostAddress>

#include <functional>

#include "net/Frame.h"

// A delivered message: the component that served it, the sender name of the
// frame, the text, and the IPv4 address the connection came from.
using TMSGEvent =
    std::function<void(QObject* Sender, const QByteArray& sFrom, const QByteArray& sMsg, const QHostAddress& source)>;

class TNMMSGServ : public QObject {
  Q_OBJECT
 public:
  explicit TNMMSGServ(QObject* parent = nullptr);
  ~TNMMSGServ() override;

  quint16 Port = MessagePort;  // 0: any free port (see ListeningPort)
  // Set by the contact handler, as the component kit had it; nothing reads it, and
  // what the listener delivers does not depend on it.
  int ReportLevel = 0;
  // Set by the contact handler: a connection that has not sent its whole frame
  // this many ms after it was accepted is dropped (0: 90000).
  int TimeOut = 0;
  // A connection that sends nothing for this many ms before its frame is whole is
  // dropped (0 or less: 5000); a frame crosses a LAN in milliseconds.
  int IdleTimeOut = 0;
  // How long an acknowledged connection waits for its sender to close it (0 or
  // less: 5000 ms); a sender that holds it open that long had the acknowledgement,
  // and its message counts.
  int SenderCloseTimeOut = 0;
  // Connections served at once from one source address (one beyond them is closed
  // at once, unread), and from all sources but the partner. When those places are
  // all taken, a newcomer is served all the same: the stranger's connection that
  // has made the least progress (bytes of its frame; the oldest among equals) is
  // closed to make room. A connection younger than NewcomerGraceMs (0 or less:
  // 1000) is closed so only when every other one is as young, so that a frame that
  // arrives in one burst always gets through.
  int MaxConnectionsPerSource = 4;
  int MaxConnections = 64;
  int NewcomerGraceMs = 0;
  // Messages received and not yet delivered, and their bytes: the partner's and
  // everyone else's are bounded apart. A frame beyond the bound is not
  // acknowledged and its connection is closed, so its sender sees a failure.
  int MaxQueuedMessages = 512;
  qint64 MaxQueuedBytes = 1024 * 1024;
  // The partner of the network game, if any: served whatever others send, within
  // the limits per source and its own share of the queue. Empty outside a game.
  QHostAddress Partner;
  // The current handler, or none: the message is dropped. Neither handler may
  // throw: the window code attaches its handlers inside its error guard.
  TMSGEvent OnMSG;
  // Runs at each connection that is served, before its frame is read.
  std::function<void(QObject* Sender)> OnClientContact;

  // Starts listening on every local IPv4 address. Fails quietly (false) when the
  // port is taken; ListenError then tells why, in the system's words.
  bool Listen();
  bool Listening() const;
  QString ListenError() const;
  quint16 ListeningPort() const;
  // Connections being served now (accepted and not yet released).
  int Connections() const;
  // Abandons every connection being served now; none of them is delivered, and
  // neither is any message that is received but not yet delivered (a game being
  // torn down wants nothing more of its partner). Listening goes on.
  void CancelReceives();
  // Drops every message received and not yet delivered; the connections being
  // served go on.
  void DropQueued();

 private:
  struct Impl;
  Impl* d_;
};
