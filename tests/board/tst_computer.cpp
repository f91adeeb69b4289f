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

bool busyOverTheBoard() { return Form1->StringGrid1->viewport()->cursor().shape() == Qt::BusyCursor; }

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

  // Runs `act` as soon as the search has started, then lets the search go on (or
  // first, for a command that waits for the answer).
  void during(std::function<void()> act, bool releaseFirst = false) {
    auto* poll = new QTimer(Form1);
    poll->setInterval(1);
    QObject::connect(poll, &QTimer::timeout, poll, [this, poll, act, releaseFirst] {
      if (!started) return;
      poll->stop();
      poll->deleteLater();
      if (releaseFirst) released = true;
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
    QVERIFY(!busyOverTheBoard());
    Board::settle();
    QCOMPARE(b->screenFault(), QString());
  }

  // While the computer thinks the window paints and shows the busy cursor, and the
  // board takes no press and no key.
  void boardWaitsForTheAnswer() {
    start(Level::Strong);
    const Land want = expectedAnswer(3, 3, Level::Strong);
    HeldSearch held;
    const long long drawnBefore = b->grid->Counts().cells;
    bool checked = false;
    held.during([&] {
      // Busy over the board alone: boxes and dialogs keep their own pointer.
      QVERIFY(busyOverTheBoard());
      QVERIFY(QApplication::overrideCursor() == nullptr);
      QTRY_VERIFY(b->grid->Counts().cells > drawnBefore);  // the person's land is painted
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
    QVERIFY(!busyOverTheBoard());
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
    QVERIFY(!busyOverTheBoard());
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

  // A file written while the computer thinks is written once the answer has been
  // found and played: it never holds the computer's side to move. The busy pointer
  // shows over the board meanwhile, and the turn flow plays nothing more.
  void fileWrittenAfterTheAnswer_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("hasFile");
    QTest::newRow("save (F5)") << "save" << true;
    QTest::newRow("save without a file: save as") << "save" << false;
    QTest::newRow("save as") << "save as" << true;
    QTest::newRow("the save question of new") << "new" << true;
    QTest::newRow("the save question of load") << "load" << true;
    QTest::newRow("the default game at the close") << "close" << false;
    QTest::newRow("the save question of the close") << "close" << true;
  }
  void fileWrittenAfterTheAnswer() {
    QFETCH(QString, command);
    QFETCH(bool, hasFile);
    start(Level::Strong);
    const Land want = expectedAnswer(3, 3, Level::Strong);
    const QString own = b->fx->programFolder() + QStringLiteral("OWN.ORV");
    const QString other = b->fx->programFolder() + QStringLiteral("AS.ORV");
    if (hasFile) Form1->SetGameFile(own);
    const QString written = command == "close" && !hasFile ? b->fx->programFolder() + QStringLiteral("DEFAULT.ORV")
                            : command == "save as" || (command == "save" && !hasFile) ? other
                                                                                      : own;
    HeldSearch held;
    bool busy = false;
    bool shown = false;
    held.during(
        [&] {
          busy = busyOverTheBoard();
          b->fx->answer(IDYES);             // the save question
          b->fx->fileChoices.push_back(other);  // the save dialog
          if (command == "save") Form1->N4Click();
          if (command == "save as") Form1->N5Click();
          if (command == "new") {
            auto* poll = new QTimer(Form1);  // the dialog shows once the answer has been saved
            QObject::connect(poll, &QTimer::timeout, poll, [poll, &shown] {
              if (!Form2->isVisible()) return;
              shown = true;
              poll->deleteLater();
              Form2->reject();
            });
            poll->start(1);
            Form1->N2Click(Form1->N2);
          }
          if (command == "load") {
            b->fx->fileChoices.clear();
            b->fx->fileChoices.push_back(QString());  // the open dialog: cancelled
            Form1->N3Click();
          }
          if (command == "close") Form1->close();
        },
        true);
    b->press(3, 3);
    QVERIFY(busy);
    QCOMPARE(GameRecord.Cells[want.col][want.row], RedLand);
    QCOMPARE(GameRecord.BlueToMove, std::uint8_t(1));
    QCOMPARE(int(GameRecord.FreeLands), 64 - 6);
    const QByteArray file = contents(written);
    QCOMPARE(file.size(), int(sizeof GameRecord));
    QCOMPARE(file, recordBytes());
    QVERIFY(!busyOverTheBoard());
    if (command == "new") QVERIFY(shown);
    if (command == "close" && hasFile) QCOMPARE(contents(b->fx->programFolder() + QStringLiteral("DEFAULT.ORV")), file);
  }

  // A close that asks nothing (the end of a session) plays the answer under way,
  // shows no box even when the answer ends the game, and keeps the default game.
  void quietCloseKeepsThePlayersSide() {
    start(Level::Medium, QStringLiteral("BBRR\nB.RR\nBRR.\nBBRR"));
    Form1->SetGameFile(b->fx->programFolder() + QStringLiteral("OWN.ORV"));
    HeldSearch held;
    bool closed = false;
    held.during(
        [&] {
          Form1->NoQuestions = true;
          closed = Form1->close();
        },
        true);
    b->press(2, 2);
    Form1->NoQuestions = false;
    QVERIFY(closed);
    QCOMPARE(GameRecord.Cells[4][3], RedLand);
    QCOMPARE(int(GameRecord.FreeLands), 0);
    QVERIFY(b->fx->boxes.empty());  // neither the save question nor the winner's message
    QCOMPARE(contents(b->fx->programFolder() + QStringLiteral("DEFAULT.ORV")), recordBytes());
    QVERIFY(!QFile::exists(b->fx->programFolder() + QStringLiteral("OWN.ORV")));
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
