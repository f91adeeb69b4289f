// The board as a screen reader meets it: a table named "Field" of the field's
// columns and rows, the current cell as the focused cell read as its column, row
// and owner, read again when a move or a capture changes it, and the status panels
// named by what they show; in both languages.

#include <QtGui/QAccessible>
#include <QtTest/QtTest>

#include <vector>

#include "MainBoard.h"
#include "common/TestMain.h"
#include "game/GameRecord.h"

using namespace boardtest;

namespace {

// What the program tells screen readers: the kind of each event and the name of
// the object it is about.
struct Told {
  QAccessible::Event type;
  QString name;
};
std::vector<Told> g_told;

void record(QAccessibleEvent* e) {
  QAccessibleInterface* iface = e->accessibleInterface();
  g_told.push_back({e->type(), iface ? iface->text(QAccessible::Name) : QString()});
}

QAccessibleInterface* board() { return QAccessible::queryAccessibleInterface(Form1->StringGrid1); }

QString focusedCell() {
  QAccessibleInterface* cell = board()->focusChild();
  return cell ? cell->text(QAccessible::Name) : QStringLiteral("(none)");
}

// The names told again since the mark, of the events of one kind.
QStringList toldSince(std::size_t mark, QAccessible::Event type) {
  QStringList names;
  for (std::size_t i = mark; i < g_told.size(); ++i)
    if (g_told[i].type == type) names << g_told[i].name;
  return names;
}

}  // namespace

class TestBoardAccessible : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() {
    QAccessible::installUpdateHandler(record);
  }
  void cleanupTestCase() { QAccessible::installUpdateHandler(nullptr); }
  void init() { resetGameState(); }

  void tableAndCells_data() {
    QTest::addColumn<bool>("russian");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QStringList>("cells");  // (1,1) red, (2,1) blue, (3,1) free
    QTest::newRow("English") << false << "Field"
                             << QStringList{"Column 1, row 1: red", "Column 2, row 1: blue", "Column 3, row 1: free"};
    QTest::newRow("Russian") << true << "Поле"
                             << QStringList{"Столбец 1, строка 1: красный", "Столбец 2, строка 1: синий",
                                            "Столбец 3, строка 1: свободная"};
  }
  // A named table of the field's size; every land is a cell read with its column,
  // its row and its owner; the focused cell is the one under the dotted frame.
  void tableAndCells() {
    QFETCH(bool, russian);
    QFETCH(QString, field);
    QFETCH(QStringList, cells);
    Board b("RB...\n.....\n.....\n..B.R");
    GameRecord.RussianUI = russian ? 1 : 0;
    Form1->setlng();
    QAccessibleInterface* table = board();
    QVERIFY(table);
    QCOMPARE(table->role(), QAccessible::Table);
    QCOMPARE(table->text(QAccessible::Name), field);
    QAccessibleTableInterface* t = table->tableInterface();
    QVERIFY(t);
    QCOMPARE(t->columnCount(), 5);
    QCOMPARE(t->rowCount(), 4);
    QCOMPARE(table->childCount(), 20);
    for (int c = 0; c < 3; ++c) {
      QAccessibleInterface* cell = t->cellAt(0, c);
      QCOMPARE(cell->role(), QAccessible::Cell);
      QCOMPARE(cell->text(QAccessible::Name), cells[c]);
      QCOMPARE(cell->parent(), table);
      QCOMPARE(table->indexOfChild(cell), c);
      QCOMPARE(table->child(c), cell);  // the same cell each time it is asked for
    }
    QAccessibleInterface* last = t->cellAt(3, 4);
    QCOMPARE(last->tableCellInterface()->columnIndex(), 4);
    QCOMPARE(last->tableCellInterface()->rowIndex(), 3);
    QVERIFY(!t->cellAt(4, 0));
    QVERIFY(!t->cellAt(0, 5));
    QCOMPARE(focusedCell(), cells[0]);
    QVERIFY(t->cellAt(0, 0)->state().focused);
    QVERIFY(!t->cellAt(0, 1)->state().focused);
  }

  // The frame moved by the keys: the cell it comes to is told as focused.
  void movingTheFrameTellsTheCell() {
    Board b("....\n.BR.\n.RB.\n....");
    const std::size_t mark = g_told.size();
    b.key(Qt::Key_Right);
    b.key(Qt::Key_Down);
    QCOMPARE(focusedCell(), QStringLiteral("Column 2, row 2: blue"));
    if (QAccessible::isActive())
      QCOMPARE(toldSince(mark, QAccessible::Focus), (QStringList{"Column 2, row 1: free", "Column 2, row 2: blue"}));
  }

  // The focused cell follows a move and a capture: here the capture of the land
  // under the frame by a move played elsewhere (the computer's or the partner's).
  void focusedCellFollowsTheGame() {
    Board b(".BB..\nB.RB.\nB....\n.B...\n.....");
    b.walkTo(3, 2);
    QCOMPARE(focusedCell(), QStringLiteral("Column 3, row 2: red"));
    Form1->hod(3, 3);
    QCOMPARE(focusedCell(), QStringLiteral("Column 3, row 2: blue"));
    b.walkTo(1, 1);
    b.key(Qt::Key_Space);
    QCOMPARE(focusedCell(), QStringLiteral("Column 1, row 1: red"));
  }

  // A move on the focused cell, and a capture of it by the other side, have it
  // read again, once each; a move elsewhere that leaves it as it was does not.
  void changesOfTheFocusedCellAreTold() {
    // Qt hands events on only where a screen reader may listen (not on the
    // offscreen platform); the desktop runs read them with AT-SPI.
    if (!QAccessible::isActive()) QSKIP("no accessibility bridge on this platform");
    Board b(".BB..\nB.RB.\nB....\n.B...\n.....");
    b.walkTo(3, 2);  // the red land that blue is about to enclose
    Board::settle();
    std::size_t mark = g_told.size();
    Form1->hod(5, 5);  // blue, far away
    Form1->hod(5, 4);  // red, far away
    Board::settle();
    QCOMPARE(toldSince(mark, QAccessible::NameChanged), QStringList());
    mark = g_told.size();
    Form1->hod(3, 3);  // blue closes the ring: the red land under the frame is taken
    Board::settle();
    QCOMPARE(toldSince(mark, QAccessible::NameChanged), QStringList{"Column 3, row 2: blue"});
    // The frame on a free land that the player then takes.
    b.walkTo(1, 1);
    Board::settle();
    mark = g_told.size();
    b.key(Qt::Key_Space);
    Board::settle();
    QCOMPARE(toldSince(mark, QAccessible::NameChanged), QStringList{"Column 1, row 1: red"});
  }

  void statusPanels_data() {
    QTest::addColumn<bool>("russian");
    QTest::addColumn<QStringList>("names");  // Panel9, Panel7, Panel11, Panel8, Panel10
    QTest::newRow("English") << false
                             << QStringList{"Blue: Anna", "Blue lands: 2", "Turn Boris (red)", "Red lands: 3", "Red: Boris"};
    QTest::newRow("Russian") << true
                             << QStringList{"Синий: Anna", "Земли синего: 2", "Ходит Boris (красный)", "Земли красного: 3",
                                            "Красный: Boris"};
  }
  // The panels say what they show: whose name, whose count, and whose move with
  // the side's colour, which the panel shows only as its colour.
  void statusPanels() {
    QFETCH(bool, russian);
    QFETCH(QStringList, names);
    Board b("....\n.BR.\n.RBR\n....", true, false);
    GameRecord.RussianUI = russian ? 1 : 0;
    Form1->setlng();
    Form1->repnt();
    QStringList got;
    for (QWidget* panel : {static_cast<QWidget*>(Form1->Panel9), static_cast<QWidget*>(Form1->Panel7),
                           static_cast<QWidget*>(Form1->Panel11), static_cast<QWidget*>(Form1->Panel8),
                           static_cast<QWidget*>(Form1->Panel10)})
      got << QAccessible::queryAccessibleInterface(panel)->text(QAccessible::Name);
    QCOMPARE(got, names);
  }
};
ORV_TEST(TestBoardAccessible)

#include "tst_accessible.moc"
