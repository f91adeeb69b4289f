// The computer's answer at the stronger levels: the land of the level's search, the
// board waiting while it thinks, and a new game, a load or the close that cancel it.

#include <QtTest/QtTest>
#include <QtWidgets/QApplication>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <thread>

#include "BoardFixtures.h"
#include "MainBoard.h"
#include "app/Unit1.h"
#include "board/ComputerAnswer.h"
#include "common/TestFiles.h"
#include "common/TestMain.h"
#include "game/GameRecord.h"
#include "game/Levels.h"
#include "game/SearchBoard.h"
#include "platform/MessageBox.h"
#include "setup/Settings.h"
#include "setup/Unit2.h"

using namespace boardtest;

namespace {

const QString Start = QStringLiteral(
    "........\n"
    "........\n"
    "........\n"
    "...BR...\n"
    "...RB...\n"
    "........\n"
    "........\n"
    "........");

// What the level answers to the person's move at (c, r) of the game in progress.
Land expectedAnswer(int c, int r, Level level) {
  SearchBoard after(GameRecord);
  after.play(c, r);
  return chooseLand(after.record(), level);
}

QByteArray recordBytes() { return QByteArray(reinterpret_cast<const char*>(&GameRecord), int(sizeof GameRecord)); }

// A search that waits, once started, until the test lets it go on or it is
// cancelled; meanwhile the test acts from inside the turn flow's wait.
struct HeldSearch {
  std::atomic<bool> started{false};
  std::atomic<bool> released{false};
  std::atomic<bool> sawStop{false};

  explicit HeldSearch() {
    Form1->Thinking->SetSearch([this](const TGameRecord& p, Level level, const std::atomic<bool>* stop) {
      started = true;
      while (!released && !stop->load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      if (stop->load()) {
        sawStop = true;
        return Land{};
      }
      return chooseLand(p, level, stop);
    });
  }
  ~HeldSearch() { Form1->Thinking->SetSearch({}); }

  // Runs `act` as soon as the search has started, then lets the search go on.
  void during(std::function<void()> act) {
    auto* poll = new QTimer(Form1);
    poll->setInterval(1);
    QObject::connect(poll, &QTimer::timeout, poll, [this, poll, act] {
      if (!started) return;
      poll->stop();
      poll->deleteLater();
      act();
      released = true;
    });
    poll->start();
  }
};

// Confirms the options dialog, once it shows, for a new game against the computer
// with blue first; tells whether it showed.
void confirmNewGame(bool& shown) {
  QTimer::singleShot(0, [&shown] {
    shown = Form2->isVisible();
    Form2->RadioButton2->click();
    Form2->RadioButton4->click();
    Form2->Button1->click();
  });
}

}  // namespace

class TestComputerAnswer : public QObject {
  Q_OBJECT

  std::unique_ptr<Board> b;

  void start(Level level, const QString& text = Start) {
    b.reset();
    b = std::make_unique<Board>(text);
    GameRecord.GameType = 1;
    Settings::SetComputerLevel(level);
  }

 private slots:
  void init() { resetGameState(); }
  void cleanup() { b.reset(); }

  void answersWithTheLevelsLand_data() {
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("c");
    QTest::addColumn<int>("r");
    QTest::newRow("medium") << int(Level::Medium) << 3 << 3;
    QTest::newRow("strong") << int(Level::Strong) << 3 << 3;
    QTest::newRow("strong, at the edge") << int(Level::Strong) << 1 << 8;
  }
  void answersWithTheLevelsLand() {
    QFETCH(int, level);
    QFETCH(int, c);
    QFETCH(int, r);
    start(Level(level));
    const Land want = expectedAnswer(c, r, Level(level));
    QVERIFY(GameRecord.Cells[want.col][want.row] == FreeLand && !(want == Land{c, r}));
    b->press(c, r);
    QCOMPARE(GameRecord.Cells[c][r], BlueLand);
    QCOMPARE(GameRecord.Cells[want.col][want.row], RedLand);
    QCOMPARE(int(GameRecord.FreeLands), 64 - 6);
    QCOMPARE(GameRecord.BlueToMove, std::uint8_t(1));
    QCOMPARE(Form1->Panel11->text(), QStringLiteral("Turn Anna"));
    QVERIFY(!Form1->Thinking->Running());
    QVERIFY(QApplication::overrideCursor() == nullptr);
    Board::settle();
    QCOMPARE(b->screenFault(), QString());
  }

  // While the computer thinks the window paints and shows the busy cursor, and the
  // board takes no press and no key.
  void boardWaitsForTheAnswer() {
    start(Level::Strong);
    const Land want = expectedAnswer(3, 3, Level::Strong);
    HeldSearch held;
    const long long drawnBefore = b->grid->CellsDrawn();
    bool checked = false;
    held.during([&] {
      QVERIFY(QApplication::overrideCursor() != nullptr);
      QCOMPARE(QApplication::overrideCursor()->shape(), Qt::BusyCursor);
      QTRY_VERIFY(b->grid->CellsDrawn() > drawnBefore);  // the person's land is painted
      QCOMPARE(GameRecord.Cells[3][3], BlueLand);
      const QString during = position();
      const int col = b->grid->Col(), row = b->grid->Row();
      b->press(6, 6);
      b->key(Qt::Key_Right);
      b->key(Qt::Key_Down);
      b->key(Qt::Key_Space);
      b->key(Qt::Key_Return);
      QCOMPARE(position(), during);
      QCOMPARE(b->grid->Col(), col);
      QCOMPARE(b->grid->Row(), row);
      QCOMPARE(GameRecord.BlueToMove, std::uint8_t(0));
      checked = true;
    });
    b->press(3, 3);
    QVERIFY(checked);
    QCOMPARE(GameRecord.Cells[want.col][want.row], RedLand);
    QCOMPARE(int(GameRecord.FreeLands), 64 - 6);
    QVERIFY(QApplication::overrideCursor() == nullptr);
    // The board takes presses again.
    const int before = GameRecord.FreeLands;
    b->press(8, 8);
    QVERIFY(GameRecord.FreeLands <= before - 2);
  }

  // The options of the running game change nothing of the position: the answer
  // comes as without them.
  void optionsDuringTheSearchKeepTheAnswer() {
    start(Level::Medium);
    const Land want = expectedAnswer(2, 2, Level::Medium);
    HeldSearch held;
    held.during([] {
      QTimer::singleShot(0, [] {
        Form2->CheckBox1->click();
        Form2->Button1->click();
      });
      Form1->N2Click(Form1->N16);
    });
    b->press(2, 2);
    QCOMPARE(GameRecord.Cells[want.col][want.row], RedLand);
    QCOMPARE(GameRecord.SoundOn, std::uint8_t(1));
  }

  // A game that comes in meanwhile by another way than these (a game received
  // from a partner installs itself so) gets nothing of the answer either.
  void anotherGameMeanwhileGetsNoAnswer() {
    start(Level::Medium);
    HeldSearch held;
    QByteArray other;
    held.during([&] {
      setPosition(QStringLiteral("......\n.BR...\n......\n...RB.\n......\n......"), false);
      GameRecord.GameType = 1;
      Form1->repnt();
      other = recordBytes();
    });
    b->press(3, 3);
    QVERIFY(!held.sawStop);  // the search ran to its end
    QCOMPARE(recordBytes(), other);
  }

  void newGameCancelsTheSearch() {
    start(Level::Strong);
    HeldSearch held;
    bool shown = false;
    held.during([&] {
      confirmNewGame(shown);
      QTest::keyClick(Form1->StringGrid1, Qt::Key_F2);  // the menu's key works meanwhile
    });
    b->press(3, 3);
    QVERIFY(shown);
    QVERIFY(held.sawStop);
    // The new game as the dialog built it, nothing of the old search in it.
    QCOMPARE(int(GameRecord.GameType), 1);
    QCOMPARE(int(GameRecord.BlueLands), 2);
    QCOMPARE(int(GameRecord.RedLands), 2);
    QCOMPARE(GameRecord.BlueToMove, std::uint8_t(1));
    QVERIFY(!Form1->Thinking->Running());
    QVERIFY(QApplication::overrideCursor() == nullptr);
  }

  void loadCancelsTheSearch() {
    start(Level::Strong);
    // A saved game of another position.
    const QString file = b->fx->programFolder() + QStringLiteral("OTHER.ORV");
    const QByteArray running = recordBytes();
    setPosition(QStringLiteral("B....\n.....\n..R..\n.....\n....."));
    GameRecord.GameType = 1;
    Form1->WriteGameFile(file);
    const QByteArray saved = recordBytes();
    std::memcpy(&GameRecord, running.constData(), sizeof GameRecord);
    Form1->repnt();

    HeldSearch held;
    held.during([&] {
      b->fx->fileChoices.push_back(file);
      Form1->N3Click();
    });
    b->press(3, 3);
    QVERIFY(held.sawStop);
    QCOMPARE(recordBytes(), saved);  // the loaded game, and no answer played into it
    QCOMPARE(contents(file), saved);
  }

  void closeCancelsTheSearch() {
    start(Level::Strong);
    HeldSearch held;
    QByteArray atClose;
    bool closed = false;
    held.during([&] {
      atClose = recordBytes();
      closed = Form1->close();
    });
    b->press(3, 3);
    QVERIFY(closed);
    QVERIFY(held.sawStop);
    // The game goes to the default file as the person left it, and stays so.
    QCOMPARE(contents(b->fx->programFolder() + QStringLiteral("DEFAULT.ORV")), atClose);
    QCOMPARE(recordBytes(), atClose);
    QCOMPARE(GameRecord.Cells[3][3], BlueLand);
    QCOMPARE(GameRecord.BlueToMove, std::uint8_t(0));
  }

  // A game against the computer that is loaded is played at the level chosen last.
  void loadedGamePlaysAtTheChosenLevel() {
    start(Level::Medium);
    const QString file = b->fx->programFolder() + QStringLiteral("VS.ORV");
    Form1->WriteGameFile(file);
    Settings::SetComputerLevel(Level::Strong);
    b->fx->fileChoices.push_back(file);
    Form1->N3Click();
    const Land want = expectedAnswer(6, 3, Level::Strong);
    b->press(6, 3);
    QCOMPARE(GameRecord.Cells[want.col][want.row], RedLand);
  }

  // The stronger levels answer as long as a free land is left, down to the last.
  void answersDownToTheLastLand_data() {
    QTest::addColumn<int>("level");
    QTest::newRow("medium") << int(Level::Medium);
    QTest::newRow("strong") << int(Level::Strong);
  }
  void answersDownToTheLastLand() {
    QFETCH(int, level);
    start(Level(level), QStringLiteral("BBRR\nB.RR\nBBR.\nBBRR"));
    b->press(2, 2);
    QCOMPARE(int(GameRecord.FreeLands), 0);
    QCOMPARE(GameRecord.Cells[4][3], RedLand);
    // The last land taken by the person: no answer, no search.
    start(Level(level), QStringLiteral("BBRR\nBBRR\nBBRR\nBBR."));
    HeldSearch held;
    b->press(4, 4);
    QCOMPARE(int(GameRecord.FreeLands), 0);
    QVERIFY(!held.started);
  }
};
ORV_TEST(TestComputerAnswer)

#include "tst_computer.moc"
