// What the player sees of the play beyond the pictures: the last move's mark after
// every kind of move, the mark's look, the hint, and the view that follows the game.

#include <QtTest/QtTest>
#include <QtCore/QSettings>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollBar>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "MainBoard.h"
#include "board/ComputerAnswer.h"
#include "board/Hint.h"
#include "common/TestMain.h"
#include "game/GameRecord.h"
#include "game/Levels.h"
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

// The land's picture as the screen shows it (device pixels of a 1x screen).
QImage shownLand(const Board& b, int c, int r) {
  return b.grid->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32).copy(b.grid->CellRect(c - 1, r - 1));
}

QImage plainPicture(int c, int r) {
  const TImageList& set = GameRecord.LargeCells == 1 ? Form1->ImageList1 : Form1->ImageList2;
  return set.Picture(PictureIndex(c, r)).toImage().convertToFormat(QImage::Format_RGB32);
}

// The pixels of the mark's own colour, magenta, which no picture has.
int bright(const QImage& img) {
  int n = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      const QColor c(img.pixel(x, y));
      n += c.red() > 200 && c.green() < 140 && c.blue() > 200;
    }
  return n;
}

// Waits until the hint under way has reported.
bool hintFound() {
  return QTest::qWaitFor([] { return !Form1->Hinting->Running(); }, 20000);
}

}  // namespace

class TestMarks : public QObject {
  Q_OBJECT
  std::unique_ptr<Board> b;

  void start(const QString& text = Start, std::uint8_t type = 0, bool large = true) {
    b.reset();
    b = std::make_unique<Board>(text, large);
    GameRecord.GameType = type;
    Settings::SetMarkLastMove(true);
    Settings::SetComputerLevel(Level::VeryVeryEasy);
  }

 private slots:
  void init() { resetGameState(); }
  void cleanup() {
    b.reset();
    Settings::SetMarkLastMove(true);
  }

  // After every kind of move at one computer the land just taken carries the mark,
  // and no other land does.
  void markAfterEachMove_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("presses");
    QTest::newRow("one's own move") << 0 << 0 << 1;
    QTest::newRow("the other player's move") << 0 << 0 << 2;
    QTest::newRow("the answer of very - very easy") << 1 << int(Level::VeryVeryEasy) << 1;
    QTest::newRow("the answer of medium") << 1 << int(Level::Medium) << 1;
  }
  void markAfterEachMove() {
    QFETCH(int, type);
    QFETCH(int, level);
    QFETCH(int, presses);
    start(Start, std::uint8_t(type));
    Settings::SetComputerLevel(Level(level));
    QCOMPARE(Form1->LastMove, Land{});
    const QByteArray before(reinterpret_cast<const char*>(&GameRecord), int(sizeof GameRecord));
    b->press(3, 3);
    if (presses == 2) b->press(7, 7);
    Land want{presses == 2 ? 7 : 3, presses == 2 ? 7 : 3};
    if (type == 1) {  // the computer's answer: the one land that is red and was free
      for (int c = 1; c <= 8; ++c)
        for (int r = 1; r <= 8; ++r)
          if (GameRecord.Cells[c][r] == RedLand && before[c * GridSize + r] == char(FreeLand)) want = {c, r};
    }
    QCOMPARE(Form1->LastMove, want);
    b->grid->SetCurrent(0, 0);
    Board::settle();
    QCOMPARE(b->screenFault(), QString());  // the mark over its land, the other lands plain
    QVERIFY(shownLand(*b, want.col, want.row) != plainPicture(want.col, want.row));
    QCOMPARE(b->staleScreen(), QString());
  }

  // A new game and a loaded game show no mark until a move is played.
  void noMarkAfterANewGameOrALoad_data() {
    QTest::addColumn<bool>("load");
    QTest::newRow("a new game") << false;
    QTest::newRow("a loaded game") << true;
  }
  void noMarkAfterANewGameOrALoad() {
    QFETCH(bool, load);
    start();
    const QString file = b->fx->programFolder() + QStringLiteral("SAVED.ORV");
    Form1->WriteGameFile(file);
    b->press(3, 3);
    QCOMPARE(Form1->LastMove, (Land{3, 3}));
    if (load) {
      b->fx->fileChoices.push_back(file);
      Form1->N3Click();
    } else {
      QTimer::singleShot(0, [] { Form2->Button1->click(); });
      Form1->N2Click(Form1->N2);
    }
    QCOMPARE(Form1->LastMove, Land{});
    QVERIFY(!Form1->CanUndo());
    Board::settle();
    QCOMPARE(b->screenFault(), QString());
  }

  // The check item turns the mark off and on; the choice is kept in the settings
  // file for the next start, beside the level.
  void markCanBeTurnedOff() {
    start();
    b->press(3, 3);
    b->grid->SetCurrent(7, 7);  // the focus frame elsewhere
    Form1->N1Click();
    QVERIFY(Form1->Markthelastmove1->isChecked());
    Form1->Markthelastmove1->trigger();
    QVERIFY(!Settings::MarkLastMove());
    Board::settle();
    QCOMPARE(shownLand(*b, 3, 3), plainPicture(3, 3));
    QCOMPARE(b->staleScreen(), QString());
    QSettings file(Settings::FilePath(), QSettings::IniFormat);
    QCOMPARE(file.value(QStringLiteral("MarkLastMove")).toString(), QStringLiteral("false"));
    Settings::Load();
    QVERIFY(!Settings::MarkLastMove());
    Form1->Markthelastmove1->trigger();
    Board::settle();
    QVERIFY(shownLand(*b, 3, 3) != plainPicture(3, 3));
    QCOMPARE(b->staleScreen(), QString());
  }

  // The mark is found at a glance at both sizes, on blue and on red lands, stays
  // inside the land so that its edge, where the dotted focus frame runs, is the
  // land's own, and leaves most of the land's ground showing whose it is.
  void markLook_data() {
    QTest::addColumn<bool>("large");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("c");
    QTest::addColumn<int>("r");
    const QString realm = QStringLiteral(".....\n.BBB.\n.BBB.\n.BBB.\n....R");
    const QString red = QStringLiteral(".....\n.RRR.\n.RRR.\n.RRR.\n....B");
    QTest::newRow("25 px, inside a blue realm") << true << realm << 3 << 3;
    QTest::newRow("13 px, inside a blue realm") << false << realm << 3 << 3;
    QTest::newRow("25 px, a red realm's wall") << true << red << 2 << 3;
    QTest::newRow("13 px, a red realm's wall") << false << red << 2 << 3;
    QTest::newRow("25 px, a lone red fortress") << true << realm << 5 << 5;
    QTest::newRow("13 px, a lone red fortress") << false << realm << 5 << 5;
  }
  void markLook() {
    QFETCH(bool, large);
    QFETCH(QString, text);
    QFETCH(int, c);
    QFETCH(int, r);
    start(text, 0, large);
    Form1->SetLastMove({c, r});
    b->grid->SetCurrent(0, 0);
    Board::settle();
    const QImage plain = plainPicture(c, r), marked = shownLand(*b, c, r);
    const int size = plain.width();
    QVERIFY2(bright(marked) >= size * size / 8, "too little of the mark shows");
    QCOMPARE(bright(plain), 0);
    const Hue ground = GameRecord.Cells[c][r] == BlueLand ? BlueGround : RedGround;
    QVERIFY(countHue(marked, ground) * 3 >= countHue(plain, ground));
    for (int i = 0; i < size; ++i)
      for (const QPoint p : {QPoint(i, 0), QPoint(i, size - 1), QPoint(0, i), QPoint(size - 1, i)})
        QCOMPARE(marked.pixel(p), plain.pixel(p));
    // With the focus frame on the same land, both show.
    b->grid->SetCurrent(c - 1, r - 1);
    Board::settle();
    const QImage both = shownLand(*b, c, r);
    QCOMPARE(bright(both), bright(marked));
    QVERIFY(both != marked);
    QCOMPARE(b->staleScreen(), QString());
  }

  // When the computer's answer lies outside the view, the board scrolls by the
  // least amount that brings it in; an answer in view scrolls nothing.
  void viewFollowsTheAnswer_data() {
    QTest::addColumn<int>("answerCol");
    QTest::addColumn<int>("answerRow");
    QTest::addColumn<bool>("scrolls");
    QTest::newRow("far right and down") << 60 << 50 << true;
    QTest::newRow("in view") << 4 << 4 << false;
  }
  void viewFollowsTheAnswer() {
    QFETCH(int, answerCol);
    QFETCH(int, answerRow);
    QFETCH(bool, scrolls);
    QString text;
    for (int r = 0; r < 60; ++r) text += QString(70, QLatin1Char('.')) + QLatin1Char('\n');
    text[0] = QLatin1Char('R');
    text[1] = QLatin1Char('B');
    start(text, 1);
    Settings::SetComputerLevel(Level::Medium);
    Form1->Thinking->SetSearch([&](const TGameRecord&, Level, const std::atomic<bool>*) { return Land{answerCol, answerRow}; });
    b->press(3, 1);
    Form1->Thinking->SetSearch({});
    QCOMPARE(GameRecord.Cells[answerCol][answerRow], RedLand);
    const QScrollBar* h = b->grid->horizontalScrollBar();
    const QScrollBar* v = b->grid->verticalScrollBar();
    const QSize vp = b->grid->viewport()->size();
    if (scrolls) {
      QCOMPARE(h->value(), answerCol * 25 - vp.width());
      QCOMPARE(v->value(), answerRow * 25 - vp.height());
    } else {
      QCOMPARE(h->value(), 0);
      QCOMPARE(v->value(), 0);
    }
    QVERIFY(b->grid->viewport()->rect().contains(b->grid->CellRect(answerCol - 1, answerRow - 1)));
    QCOMPARE(b->staleScreen(), QString());
  }

  // A new game or a loaded game larger than the board area opens with the centre
  // of the field, where the starting lands stand, in view.
  void largeGameOpensAtItsCentre_data() {
    QTest::addColumn<bool>("load");
    QTest::newRow("a new game") << false;
    QTest::newRow("a loaded game") << true;
  }
  void largeGameOpensAtItsCentre() {
    QFETCH(bool, load);
    start();
    const QString file = b->fx->programFolder() + QStringLiteral("BIG.ORV");
    NewGame g;
    g.Cols = 200;
    g.Rows = 180;
    newpos(g);
    Form1->WriteGameFile(file);
    if (load) {
      b->fx->fileChoices.push_back(file);
      Form1->N3Click();
    } else {
      QTimer::singleShot(0, [] {
        Form2->SpinEdit1->setValue(200);
        Form2->SpinEdit2->setValue(180);
        Form2->Button1->click();
      });
      Form1->N2Click(Form1->N2);
    }
    QCOMPARE(int(GameRecord.ColCount), 200);
    const QRect view = b->grid->viewport()->rect();
    for (const Land& l : {Land{100, 90}, Land{101, 90}, Land{100, 91}, Land{101, 91}})
      QVERIFY(view.contains(b->grid->CellRect(l.col - 1, l.row - 1)));
    // The keys start from there.
    QCOMPARE(b->grid->Col(), 99);
    QCOMPARE(b->grid->Row(), 89);
    QCOMPARE(b->staleScreen(), QString());
  }

  // The hint marks, for the side to move, the land that "Strong" chooses, and
  // plays nothing; the mark goes with the next move.
  void hintMarksStrongsLand_data() {
    QTest::addColumn<bool>("blueToMove");
    QTest::newRow("blue to move") << true;
    QTest::newRow("red to move") << false;
  }
  void hintMarksStrongsLand() {
    QFETCH(bool, blueToMove);
    b.reset();
    b = std::make_unique<Board>(QStringLiteral("......\n.BBB..\n.B.RB.\n.BBB..\n..R...\n......"), true, blueToMove);
    const Land want = chooseLand(GameRecord, Level::Strong);
    const QByteArray before(reinterpret_cast<const char*>(&GameRecord), int(sizeof GameRecord));
    QTest::keyClick(b->grid, Qt::Key_H);
    QVERIFY(hintFound());
    QCOMPARE(Form1->HintLand, want);
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(&GameRecord), int(sizeof GameRecord)), before);
    b->grid->SetCurrent(5, 5);
    Board::settle();
    QVERIFY(shownLand(*b, want.col, want.row) != plainPicture(want.col, want.row));
    QCOMPARE(b->screenFault(), QString());
    QCOMPARE(b->staleScreen(), QString());
    // The next move, anywhere, takes the hint's mark away.
    b->press(6, 6);
    QCOMPARE(Form1->HintLand, Land{});
    Board::settle();
    QCOMPARE(b->screenFault(), QString());
  }

  // A move while the hint thinks ends the hint first: its search is stopped and
  // waited for, so that the answer of "Very - very easy" never runs beside it, and
  // nothing of the hint is marked.
  void moveEndsTheHint() {
    start(Start, 1);
    std::atomic<bool> started{false}, sawStop{false}, returned{false};
    Form1->Hinting->SetSearch([&](const TGameRecord& p, Level level, const std::atomic<bool>* stop) {
      started = true;
      while (!stop->load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      sawStop = true;
      const Land l = chooseLand(p, level, stop);
      returned = true;
      return l;
    });
    Form1->Hint1Click();
    QVERIFY(QTest::qWaitFor([&] { return started.load(); }, 5000));
    QCOMPARE(b->grid->viewport()->cursor().shape(), Qt::BusyCursor);
    Form1->N1Click();
    QVERIFY(!Form1->Hint1->isEnabled());  // one hint at a time
    b->press(1, 1);
    QVERIFY(sawStop);
    QVERIFY(returned);
    QVERIFY(!Form1->Hinting->Running());
    QCOMPARE(GameRecord.Cells[1][1], BlueLand);
    QCOMPARE(int(GameRecord.FreeLands), 64 - 6);  // the computer answered
    QCOMPARE(GameRecord.BlueToMove, std::uint8_t(1));
    Board::settle();
    QCOMPARE(Form1->HintLand, Land{});
    QCOMPARE(b->grid->viewport()->cursor().shape(), Qt::ArrowCursor);
    Form1->Hinting->SetSearch({});
  }

  // No hint when no land is free.
  void noHintAfterTheEnd() {
    start(QStringLiteral("BBRR\nBBRR\nBBRR\nBBRR"));
    Form1->N1Click();
    QVERIFY(!Form1->Hint1->isEnabled());
    Form1->Hint1Click();
    QVERIFY(!Form1->Hinting->Running());
  }
};
ORV_TEST(TestMarks)

#include "tst_marks.moc"
