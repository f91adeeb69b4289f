#pragma once

// The sender of the transport: one message per connection, from the name lookup of
// the partner to the acknowledgement, and this computer's own address for the
// partner.

#include <QtCore/QByteArray>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtNetwork/QHostAddress>

#include <optional>

#include "net/Frame.h"

// Errors of SendText (ESocketError): "Host Lookup Failed" (also when the lookup
// takes longer than its bound), "Null Remote Address" (the host has no IPv4
// address), "Connection Failed" (also when the attempt takes longer than its
// bound), the system's own text for
// an error at the very start of the connection attempt (e.g. "Network is
// unreachable"), "Connection Closed Before Acknowledgement", "Acknowledgement Timed
// Out", "Send Cancelled", "Send Already In Progress", "Message Too Long (at most
// 9999 bytes)" and "Sender Name Too Long (at most 9999 bytes)".
//
// A send that fails after its connection was made resets the connection: the
// listener of this program then drops the frame even when its acknowledgement was
// already on its way, so that a message whose send failed is never acted on. An
// acknowledgement that arrived before the bound ran out counts, also when this
// program could not read it in time (it was stopped, say).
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
  int ReportLevel = 0;  // as the component kit had it; nothing sets or reads it
  // How long a connected peer may take to acknowledge before the send fails
  // (0 or less: the default 30 s; the wait is always bounded).
  int AckTimeoutMs = 30000;

  // What reaches the windows while a send is under way: they always keep painting;
  // user input is held back, unless the user may end the send (a modal dialog's
  // button that calls CancelSend).
  enum class Input { HeldBack, Passed };

  // Sends one message to Host and returns once the whole acknowledgement has been
  // read. Meanwhile the windows keep painting and no received message is
  // delivered. Throws ESocketError on failure; the connection is closed in every
  // case. A text too long for the frame fails before anything is sent.
  void SendText(const QByteArray& text, Input input = Input::HeldBack);
  // Looks Host up now, the way a send does (bounded, in the same kind of local
  // loop), and returns the IPv4 address found; the next sends and LocalAddress use
  // that address while Host stays the same. Throws ESocketError as a send would.
  QHostAddress LookupHost();
  // Abandons the exchange in progress, if any: the pending SendText fails and its
  // connection is closed.
  void CancelSend();
  bool Sending() const;
  // Whether the send under way lets user input through, so that the user may end it.
  bool SendingWithInput() const;

  // This computer's IPv4 address in dotted decimal, one that the partner can
  // reach: with Host a dotted address, or a name that a send or LookupHost has
  // found, the source address of the route to it; else the first non-loopback
  // address of the network interfaces, else 127.0.0.1. It never looks a name up.
  QByteArray LocalAddress() const;

 private:
  struct Exchange;
  quint32 exchange(const QByteArray& frame, Input input);  // an empty frame: the lookup alone
  std::optional<quint32> knownAddress(const QString& host) const;
  Exchange* current_ = nullptr;
  QString resolvedHost_;  // the last name found, and its address
  std::optional<quint32> resolved_;
};
