// The port taken: when this copy cannot listen on its port (another program or
// another user's copy holds it), the network commands say which port and why, in
// the language of the moment, instead of a wait that could never end; once the
// port is free again they listen and wait as usual.

#include <QtNetwork/QTcpServer>
#include <QtTest/QtTest>
#include <QtWidgets/QDialog>

#include <memory>

#include "board/BoardFixtures.h"
#include "WindowFixture.h"
#include "app/Unit1.h"
#include "common/ModalWatch.h"
#include "common/TestMain.h"
#include "game/GameRecord.h"
#include "net/Transport.h"
#include "net/Unit6.h"
#include "platform/MessageBox.h"

namespace {

// The main window with a listener whose port another listener holds.
struct TakenPort {
  std::unique_ptr<WindowFixture> fx{new WindowFixture};
  std::unique_ptr<QTcpServer> holder{new QTcpServer};

  TakenPort() {
    holder->listen(QHostAddress::AnyIPv4, 0);
    delete Form1->NMMSGServ1;
    Form1->NMMSGServ1 = new TNMMSGServ(Form1);
    Form1->NMMSGServ1->Port = holder->serverPort();
    Form1->NMMSGServ1->Listen();
    boardtest::setPosition(QStringLiteral("....\n.BR.\n.RB.\n...."));
    Form1->endDefaultGameFit();
    Form1->repnt();
  }
  quint16 port() const { return Form1->NMMSGServ1->Port; }
};

void command(const QString& which) {
  if (which == QLatin1String("N9"))
    Form1->N9Click();
  else
    Form1->N10Click();
}

}  // namespace

class TestPortTaken : public QObject {
  Q_OBJECT
 private slots:
  void init() { resetGameState(); }

  void taken_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("russian");
    QTest::addColumn<QString>("says");
    QTest::newRow("hand over, English") << "N9" << false << "cannot listen on TCP port %1 (";
    QTest::newRow("take over, English") << "N10" << false << "cannot listen on TCP port %1 (";
    QTest::newRow("hand over, Russian") << "N9" << true << "порт TCP %1 не удаётся занять (";
    QTest::newRow("take over, Russian") << "N10" << true << "порт TCP %1 не удаётся занять (";
  }
  // The box comes at once: no remote computer dialog, no save question of the
  // game's file, no wait; the copy stays out of any network game.
  void taken() {
    QFETCH(QString, command);
    QFETCH(bool, russian);
    QFETCH(QString, says);
    TakenPort t;
    QVERIFY(t.holder->isListening());
    QVERIFY(!Form1->NMMSGServ1->Listening());
    GameRecord.RussianUI = russian ? 1 : 0;
    Form1->setlng();
    Form1->SetGameFile(t.fx->programFolder() + QStringLiteral("mine.ORV"));

    const int windows = AnswerInTurn([&] { ::command(command); }, {[](QWidget* w) { w->close(); }});
    QCOMPARE(windows, 0);
    QCOMPARE(t.fx->boxes.size(), std::size_t(1));
    const ShownBox& box = t.fx->boxes.front();
    QVERIFY2(box.text.contains(says.arg(t.port())), qPrintable(box.text));
    // Why, in the system's words: the text in brackets is not empty.
    QVERIFY2(!box.text.contains(QStringLiteral("()")), qPrintable(box.text));
    if (!russian) QVERIFY2(box.text.contains(QStringLiteral("already in use")), qPrintable(box.text));
    QCOMPARE(box.flags, unsigned(MB_OK | MB_ICONERROR));
    QCOMPARE(NetActive, std::uint8_t(0));
    QVERIFY(!Form1->NMMSGServ1->OnMSG);
  }

  // The port that comes free is taken at the next command: the copy listens, and
  // the taking over waits for the partner (here broken off with Disconnect).
  void freedPortIsTaken() {
    TakenPort t;
    t.holder->close();
    const int windows = AnswerInTurn([] { Form1->N10Click(); }, {[](QWidget* w) {
                                        QCOMPARE(w, static_cast<QWidget*>(Form6));
                                        static_cast<QDialog*>(w)->reject();
                                      }});
    QCOMPARE(windows, 1);
    QVERIFY(t.fx->boxes.empty());
    QVERIFY(Form1->NMMSGServ1->Listening());
    QCOMPARE(Form1->NMMSGServ1->ListeningPort(), t.port());
  }
};
ORV_TEST(TestPortTaken)

#include "tst_porttaken.moc"
