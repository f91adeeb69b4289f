// The board in the main window: presses and keys that become moves, the computer's
// answer, and what the screen shows once a move has been played.

#include <QtTest/QtTest>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollBar>

#include <memory>
#include <set>

#include "BoardFixtures.h"
#include "MainBoard.h"
#include "app/Unit1.h"
#include "game/PictureIndex.h"
#include "common/TestMain.h"
#include "game/GameRecord.h"
#include "platform/MessageBox.h"

using namespace boardtest;


class TestTurnFlow : public QObject {
  Q_OBJECT
 private slots:
  void init() { resetGameState(); }

  void press_data() {
    QTest::addColumn<int>("c");
    QTest::addColumn<int>("r");
    QTest::addColumn<int>("button");
    QTest::addColumn<QString>("after");  // empty: nothing changes
    const int L = Qt::LeftButton, R = Qt::RightButton, M = Qt::MiddleButton;
    QTest::newRow("left on a free land plays it") << 1 << 1 << L << "B...\n.BR.\n.RB.\n....";
    QTest::newRow("right on a free land") << 1 << 1 << R << "";
    QTest::newRow("middle on a free land") << 1 << 1 << M << "";
    QTest::newRow("left on an own land") << 2 << 2 << L << "";
    QTest::newRow("left on an enemy land") << 3 << 2 << L << "";
  }
  void press() {
    QFETCH(int, c);
    QFETCH(int, r);
    QFETCH(int, button);
    QFETCH(QString, after);
    const QString start = QStringLiteral("....\n.BR.\n.RB.\n....");
    Board b(start);
    b.press(c, r, Qt::MouseButton(button));
    if (after.isEmpty()) {
      QCOMPARE(position(), normalised(start));
      QCOMPARE(GameRecord.BlueToMove, std::uint8_t(1));
      QCOMPARE(Form1->Panel11->text(), QStringLiteral("Turn Anna"));
    } else {
      QCOMPARE(position(), normalised(after));
      QCOMPARE(GameRecord.BlueToMove, std::uint8_t(0));
      QCOMPARE(GameRecord.BlueLands, std::uint16_t(3));
      QCOMPARE(Form1->Panel7->text(), QStringLiteral("3"));
      QCOMPARE(Form1->Panel11->text(), QStringLiteral("Turn Boris"));
    }
  }

  void keysPlay_data() {
    QTest::addColumn<int>("key");
    QTest::newRow("space") << int(Qt::Key_Space);
    QTest::newRow("enter") << int(Qt::Key_Return);
    QTest::newRow("keypad enter") << int(Qt::Key_Enter);
  }
  // The arrows bring the current cell to a free land and space or Enter plays it.
  void keysPlay() {
    QFETCH(int, key);
    Board b("....\n.BR.\n.RB.\n....");
    b.walkTo(4, 3);
    QCOMPARE(position(), QStringLiteral("....\n.BR.\n.RB.\n...."));
    b.key(Qt::Key(key));
    QCOMPARE(position(), QStringLiteral("....\n.BR.\n.RBB\n...."));
    // On a land that is taken the key does nothing.
    b.key(Qt::Key(key));
    QCOMPARE(position(), QStringLiteral("....\n.BR.\n.RBB\n...."));
    QCOMPARE(GameRecord.BlueToMove, std::uint8_t(0));
  }

  void pressOnTheGround_data() {
    QTest::addColumn<bool>("beyondColumn");
    QTest::newRow("beyond the last column") << true;
    QTest::newRow("beyond the last row") << false;
  }
  // A press on the aqua ground beside or below the field plays nothing, also when
  // the current cell is a free land; the current cell stays where it was.
  void pressOnTheGround() {
    QFETCH(bool, beyondColumn);
    Board b("....\n.BR.\n.RB.\n....");
    b.walkTo(4, 4);
    const QPoint ground = beyondColumn ? QPoint(4 * b.cell() + 20, 10) : QPoint(10, 4 * b.cell() + 20);
    QTest::mouseClick(b.grid->viewport(), Qt::LeftButton, {}, ground);
    QCOMPARE(position(), QStringLiteral("....\n.BR.\n.RB.\n...."));
    QCOMPARE(GameRecord.BlueToMove, std::uint8_t(1));
    QCOMPARE(b.grid->Col(), 3);
    QCOMPARE(b.grid->Row(), 3);
    // The last pixel of the field still plays its land.
    b.walkTo(1, 1);
    const QRect last = b.grid->CellRect(3, 3);
    QTest::mouseClick(b.grid->viewport(), Qt::LeftButton, {}, last.bottomRight());
    QCOMPARE(position(), QStringLiteral("....\n.BR.\n.RB.\n...B"));
  }

  void escMinimises() {
    Board b("....\n.BR.\n.RB.\n....");
    b.key(Qt::Key_Escape);
    QVERIFY(Form1->windowState() & Qt::WindowMinimized);
    QCOMPARE(position(), QStringLiteral("....\n.BR.\n.RB.\n...."));
  }

  void capture_data() {
    QTest::addColumn<bool>("large");
    QTest::newRow("25 px") << true;
    QTest::newRow("13 px") << false;
  }
  // A capturing move is shown with the final state of every land: the captured
  // lands in the mover's pictures, never as lands being captured.
  void capture() {
    QFETCH(bool, large);
    Board b(".......\n.BB....\n.BRRBR.\n.BBBB..\n.......", large);
    std::vector<int> painted;
    auto draw = b.grid->OnCellImage;
    b.grid->OnCellImage = [&](int c, int r, qreal dpr) -> const QImage& {
      painted.push_back(PictureIndex(c + 1, r + 1));
      return draw(c, r, dpr);
    };
    b.press(4, 2);  // closes the wall around the two red lands
    QCOMPARE(position(), QStringLiteral(".......\n.BBB...\n.BBBBR.\n.BBBB..\n......."));
    QTRY_VERIFY(!painted.empty());
    Board::settle();
    QVERIFY(std::find(painted.begin(), painted.end(), 33) == painted.end());
    QCOMPARE(b.screenFault(), QString());
    // The captured lands now stand inside the blue realm.
    QCOMPARE(PictureIndex(3, 3), 0);
    QCOMPARE(PictureIndex(4, 3), 0);
    QCOMPARE(PictureIndex(5, 3), 2 + 4);
  }

  // A move repaints after its handler has returned, and only the lands it changed.
  void moveRepaintsOnlyWhatChanged() {
    QString field;
    for (int r = 0; r < 20; ++r) field += QString(30, QLatin1Char('.')) + QLatin1Char('\n');
    field[5 * 31 + 5] = QLatin1Char('B');
    field[5 * 31 + 7] = QLatin1Char('R');
    Board b(field);
    b.grid->SetCurrent(6, 5);  // field land (7, 6), beside the blue land (6, 6)
    Board::settle();
    std::set<std::pair<int, int>> painted;
    auto draw = b.grid->OnCellImage;
    b.grid->OnCellImage = [&](int c, int r, qreal dpr) -> const QImage& {
      painted.insert({c + 1, r + 1});
      return draw(c, r, dpr);
    };
    Form1->DrawGrid1Click();
    QCOMPARE(GameRecord.Cells[7][6], BlueLand);
    QVERIFY(painted.empty());
    QTRY_VERIFY(!painted.empty());
    Board::settle();
    const std::set<std::pair<int, int>> changed{{7, 6}, {6, 6}};
    QCOMPARE(painted, changed);
    QCOMPARE(b.screenFault(), QString());
  }

  // Against the computer one press shows two new lands, and the player moves again.
  void computerAnswers() {
    Board b("......\n......\n..BR..\n..RB..\n......\n......");
    GameRecord.GameType = 1;
    b.press(1, 1);
    QCOMPARE(GameRecord.Cells[1][1], BlueLand);
    QCOMPARE(GameRecord.BlueToMove, std::uint8_t(1));
    QCOMPARE(int(GameRecord.FreeLands), 36 - 4 - 2);
    QCOMPARE(int(GameRecord.BlueLands + GameRecord.RedLands), 6);
    QCOMPARE(Form1->Panel11->text(), QStringLiteral("Turn Anna"));
    Board::settle();
    QCOMPARE(b.screenFault(), QString());
  }

  // When the player's move takes the last free land, the game ends and the
  // computer does not answer.
  void lastLandEndsWithoutAnswer() {
    Board b("BBRR\nBBRR\nBBRR\nBBR.");
    GameRecord.GameType = 1;
    b.press(4, 4);
    QCOMPARE(int(GameRecord.FreeLands), 0);
    QCOMPARE(int(GameRecord.BlueLands), 9);
    QCOMPARE(int(GameRecord.RedLands), 7);
    QCOMPARE(GameRecord.Cells[4][4], BlueLand);
    // The winner's message, once: an information box with the title as caption.
    QCOMPARE(int(b.fx->boxes.size()), 1);
    QCOMPARE(b.fx->boxes[0].text, QStringLiteral("Anna  (blue) is winner !"));
    QCOMPARE(b.fx->boxes[0].caption, QStringLiteral("Orvandel"));
    QCOMPARE(b.fx->boxes[0].flags, unsigned(MB_OK | MB_ICONINFORMATION));
  }
};
ORV_TEST(TestTurnFlow)

#include "tst_turnflow.moc"
