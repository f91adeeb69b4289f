#include "app/Unit1.h"

void TForm1::N8Click() {}
void TForm1::N9Click() {}
void TForm1::N10Click() {}
void TForm1::N17Click() {}
void TForm1::gethod() {}
void TForm1::disconn() {}
void TForm1::mesdisc() {}
void TForm1::NMMSGServ1MSG1(QObject*, const QByteArray&, const QByteArray&, const QHostAddress&) {}
void TForm1::NMMSGServ1MSG2(QObject*, const QByteArray&, const QByteArray&, const QHostAddress&) {}
void TForm1::NMMSGServ1MSG3(QObject*, const QByteArray&, const QByteArray&, const QHostAddress&) {}
void TForm1::NMMSGServ1MSG4(QObject*, const QByteArray&, const QByteArray&, const QHostAddress&) {}
void TForm1::NMMSGServ1MSG5(QObject*, const QByteArray&, const QByteArray&, const QHostAddress&) {}
void TForm1::NMMSGServ1ClientContact(QObject*) {}
void TForm1::SendMove(int, int) {}
