#include "net/Transport.h"

#include "platform/Exception.h"

// Temporary: no network until the transport lands.
TNMMsg::TNMMsg(QObject* parent) : QObject(parent) {}
TNMMsg::~TNMMsg() = default;
void TNMMsg::SendText(const QByteArray&) { throw ESocketError(QStringLiteral("Connection Failed")); }
void TNMMsg::CancelSend() {}
bool TNMMsg::Sending() const { return false; }
QByteArray TNMMsg::LocalAddress() const { return "127.0.0.1"; }

struct TNMMSGServ::Impl {};
TNMMSGServ::TNMMSGServ(QObject* parent) : QObject(parent), d_(new Impl) {}
TNMMSGServ::~TNMMSGServ() { delete d_; }
bool TNMMSGServ::Listen() { return false; }
bool TNMMSGServ::Listening() const { return false; }
void TNMMSGServ::CancelReceives() {}
