#pragma once

// The message transport between two copies of the game: one text message per TCP
// connection to port 7773, answered by a 16-byte acknowledgement. It knows nothing
// of what the texts mean.
//
// Frame: "%.4d" sender-name length, the name, "%.4d" text length, the text; bytes
// pass unchanged and lengths count bytes. Acknowledgement: "OK" and 14 blanks.

#include <QtCore/QByteArray>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtNetwork/QHostAddress>

#include <functional>

constexpr quint16 MessagePort = 7773;

// A delivered message: the component that served it, the sender name of the
// frame, the text, and the IPv4 address the connection came from.
using TMSGEvent =
    std::function<void(QObject* Sender, const QByteArray& sFrom, const QByteArray& sMsg, const QHostAddress& source)>;

// The sender.
class TNMMsg : public QObject {
  Q_OBJECT
 public:
  explicit TNMMsg(QObject* parent = nullptr);
  ~TNMMsg() override;

  QString Host;               // partner's host name or dotted IPv4 address
  quint16 Port = MessagePort;
  QByteArray FromName = "I";  // written into every frame
  int TimeOut = 0;            // no time limit of its own on lookup and connecting
  int ReportLevel = 0;
  // How long a connected peer may take to acknowledge before the send fails.
  int AckTimeoutMs = 30000;

  // Sends one message to Host and returns once the whole acknowledgement has been
  // read. Meanwhile the windows keep painting, user input is held back and no
  // received message is delivered. Throws ESocketError on failure.
  void SendText(const QByteArray& text);
  // Abandons the exchange in progress, if any: the pending SendText fails.
  void CancelSend();
  bool Sending() const;

  // This computer's IPv4 address in dotted decimal, one that the partner (Host,
  // when set) can reach: the source address of the route to it, else the first
  // non-loopback address of the host name.
  QByteArray LocalAddress() const;

 private:
  struct Exchange;
  Exchange* current_ = nullptr;
};

// The listener.
class TNMMSGServ : public QObject {
  Q_OBJECT
 public:
  explicit TNMMSGServ(QObject* parent = nullptr);
  ~TNMMSGServ() override;

  quint16 Port = MessagePort;
  int ReportLevel = 0;
  int TimeOut = 0;  // set by the contact handler; a connection idle this long is dropped
  TMSGEvent OnMSG;  // the current handler, or none
  std::function<void(QObject* Sender)> OnClientContact;

  // Starts listening on every local IPv4 address. Fails quietly (false) when the
  // port is taken.
  bool Listen();
  bool Listening() const;
  // Abandons every connection being served now; none of them is delivered.
  // Listening goes on.
  void CancelReceives();

 private:
  struct Impl;
  Impl* d_;
};
