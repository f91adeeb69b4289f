// The main window: its menu, its layout, and the game it shows at a first start.

#include <QtCore/QDir>
#include <QtTest/QtTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>

#include <algorithm>

#include "WindowFixture.h"
#include "app/Unit1.h"
#include "common/TestMain.h"
#include "game/GameRecord.h"
#include "platform/Application.h"

namespace {

QAction* action(const QString& name) { return Form1->findChild<QAction*>(name); }

QStringList names(const QList<QAction*>& actions) {
  QStringList out;
  for (QAction* a : actions) out << (a->menu() ? a->menu()->objectName() : a->objectName());
  return out;
}

QColor pixelOf(QWidget* w, QPoint p) { return QColor(w->grab().toImage().pixel(p)); }

}  // namespace

class TestMainWindow : public QObject {
  Q_OBJECT
 private slots:
  void init() { resetGameState(); }

  void menu_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("key");
    QTest::newRow("game menu") << "N1" << "&Game" << "";
    QTest::newRow("new") << "N2" << "&New..." << "F2";
    QTest::newRow("load") << "N3" << "&Load..." << "F3";
    QTest::newRow("save") << "N4" << "&Save" << "F5";
    QTest::newRow("save as") << "N5" << "Save &as..." << "";
    QTest::newRow("undo") << "Undo1" << "Undo" << "Ctrl+Z";
    QTest::newRow("redo") << "Redo1" << "Redo" << "Ctrl+Shift+Z";
    QTest::newRow("hint") << "Hint1" << "Hint" << "H";
    QTest::newRow("options") << "N16" << "&Options..." << "F9";
    QTest::newRow("mark the last move") << "Markthelastmove1" << "Mark the last move" << "";
    QTest::newRow("exit") << "N7" << "E&xit" << "F10";
    QTest::newRow("network menu") << "N8" << "&Network" << "";
    QTest::newRow("hand over") << "N9" << "&Hand over control to..." << "";
    QTest::newRow("take over") << "N10" << "&Take over control" << "";
    QTest::newRow("disconnect") << "N17" << "&Disconnect" << "";
    QTest::newRow("language menu") << "Language1" << "&Language" << "";
    QTest::newRow("russian") << "Russian1" << "&Russian" << "";
    QTest::newRow("english") << "English1" << "&English" << "";
    QTest::newRow("help menu") << "N11" << "&Help" << "";
    QTest::newRow("russian help") << "N12" << "Help &Russian" << "";
    QTest::newRow("english help") << "HelpEnglish1" << "&Contents" << "F1";
    QTest::newRow("about") << "N14" << "&About" << "";
  }
  // Every menu entry with its caption (the access key after "&") and its key, as
  // the first start shows them in English.
  void menu() {
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QString, key);
    WindowFixture fx;
    if (QMenu* m = Form1->findChild<QMenu*>(name)) {
      QCOMPARE(m->title(), caption);
      QVERIFY(key.isEmpty());
      return;
    }
    QAction* a = action(name);
    QVERIFY2(a, qPrintable(name));
    QCOMPARE(a->text(), caption);
    QCOMPARE(a->shortcut(), QKeySequence(key));
  }

  // The menus and their entries stand in their order, with the separators.
  void menuOrder() {
    WindowFixture fx;
    QCOMPARE(names(Form1->MainMenu1->actions()), (QStringList{"N1", "N8", "Language1", "N11"}));
    QCOMPARE(names(Form1->N1->actions()), (QStringList{"N2", "N3", "N4", "N5", "N18", "Undo1", "Redo1", "Hint1", "N15",
                                                        "N16", "Markthelastmove1", "N6", "N7"}));
    QVERIFY(action("N18")->isSeparator());
    QVERIFY(action("N15")->isSeparator());
    QVERIFY(action("N6")->isSeparator());
    QCOMPARE(names(Form1->N8->actions()), (QStringList{"N9", "N10", "N17"}));
    QCOMPARE(names(Form1->Language1->actions()), (QStringList{"Russian1", "English1"}));
    QCOMPARE(names(Form1->N11->actions()), (QStringList{"N12", "HelpEnglish1", "N13", "N14"}));
    QVERIFY(action("N13")->isSeparator());
  }

  void keys_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("key");
    QTest::newRow("F2 new") << "N2" << int(Qt::Key_F2);
    QTest::newRow("F3 load") << "N3" << int(Qt::Key_F3);
    QTest::newRow("F5 save") << "N4" << int(Qt::Key_F5);
    QTest::newRow("F9 options") << "N16" << int(Qt::Key_F9);
    QTest::newRow("F10 exit") << "N7" << int(Qt::Key_F10);
    QTest::newRow("F1 help") << "HelpEnglish1" << int(Qt::Key_F1);
  }
  // The keys reach their commands while the board has the keyboard focus.
  void keys() {
    QFETCH(QString, name);
    QFETCH(int, key);
    WindowFixture fx;
    QApplication::setActiveWindow(Form1);
    QTRY_VERIFY(Form1->StringGrid1->hasFocus());
    QAction* a = action(name);
    QObject::disconnect(a, &QAction::triggered, nullptr, nullptr);  // no dialog opens
    QSignalSpy spy(a, &QAction::triggered);
    QTest::keyClick(Form1->StringGrid1, Qt::Key(key));
    QCOMPARE(spy.count(), 1);
  }

  // A first start with no saved game: English, the two players, blue to move, two
  // lands each at the centre, sound on, and a field that fills the board area with
  // 25-pixel cells.
  void firstStart() {
    WindowFixture fx;
    const TGameRecord& G = GameRecord;
    QCOMPARE(Form1->windowTitle(), QStringLiteral("Orvandel"));
    QCOMPARE(Application::Title(), QStringLiteral("Orvandel"));
    QCOMPARE(G.RussianUI, std::uint8_t(0));
    QCOMPARE(G.SoundOn, std::uint8_t(1));
    QCOMPARE(G.LargeCells, std::uint8_t(1));
    QCOMPARE(G.GameType, std::uint8_t(0));
    QCOMPARE(G.BlueToMove, std::uint8_t(1));
    QCOMPARE(int(G.ColCount), Form1->StringGrid1->width() / 25);
    QCOMPARE(int(G.RowCount), Form1->StringGrid1->height() / 25);
    QCOMPARE(int(G.BlueLands), 2);
    QCOMPARE(int(G.RedLands), 2);
    QCOMPARE(Form1->StringGrid1->CellSize(), 25);
    QCOMPARE(Form1->StringGrid1->ColCount(), int(G.ColCount));
    QCOMPARE(Form1->StringGrid1->RowCount(), int(G.RowCount));
    QCOMPARE(Form1->Panel9->text(), QStringLiteral("Player 1"));
    QCOMPARE(Form1->Panel10->text(), QStringLiteral("Player 2"));
    QCOMPARE(Form1->Panel7->text(), QStringLiteral("2"));
    QCOMPARE(Form1->Panel8->text(), QStringLiteral("2"));
    QCOMPARE(Form1->Panel11->text(), QStringLiteral("Turn Player 1"));
    // The lands of both sides stand at the centre of the field.
    int cmin = 255, cmax = 0, rmin = 255, rmax = 0;
    for (int c = 1; c <= G.ColCount; ++c)
      for (int r = 1; r <= G.RowCount; ++r)
        if (G.Cells[c][r] != FreeLand) {
          cmin = std::min(cmin, c), cmax = std::max(cmax, c);
          rmin = std::min(rmin, r), rmax = std::max(rmax, r);
        }
    QCOMPARE(cmax - cmin, 1);
    QCOMPARE(rmax - rmin, 1);
    QVERIFY(std::abs((cmin - 1) - (G.ColCount - cmax)) <= 1);
    QVERIFY(std::abs((rmin - 1) - (G.RowCount - rmax)) <= 1);
    // The board takes the keys.
    QApplication::setActiveWindow(Form1);
    QTRY_VERIFY(Form1->StringGrid1->hasFocus());
  }

  // The window's icon holds, for every size that the program installs into the
  // desktop's icon theme, that very picture, so that the window manager and the
  // taskbar show each size crisp and never scale one down.
  void iconAtEverySize() {
    WindowFixture fx(false);
    const QIcon icon = Form1->windowIcon();
    const QDir theme(qEnvironmentVariable("ORV_SOURCE_DIR") + QStringLiteral("/res/icons/hicolor"));
    QList<QSize> installed;
    for (const QString& folder : theme.entryList({QStringLiteral("*x*")}, QDir::Dirs)) {
      const QImage picture(theme.filePath(folder + QStringLiteral("/apps/orvandel.png")));
      QVERIFY2(!picture.isNull(), qPrintable(folder));
      installed << picture.size();
      const QImage shown = icon.pixmap(picture.size(), 1.0).toImage();
      QCOMPARE(shown.convertToFormat(QImage::Format_ARGB32), picture.convertToFormat(QImage::Format_ARGB32));
    }
    QVERIFY(!installed.isEmpty());
    QList<QSize> drawn = icon.availableSizes();
    auto byWidth = [](const QSize& a, const QSize& b) { return a.width() < b.width(); };
    std::sort(installed.begin(), installed.end(), byWidth);
    std::sort(drawn.begin(), drawn.end(), byWidth);
    QCOMPARE(drawn, installed);
  }

  // Until the player acts, the default game follows the board area (the window
  // manager maximises the window only after it is shown); a move or a command ends
  // that, a command before it runs, so that the game a dialog of it stands over
  // stays the game.
  void defaultGameFollowsTheWindow_data() {
    QTest::addColumn<QString>("act");
    QTest::addColumn<int>("blueLands");
    QTest::newRow("a move") << "move" << 3;
    QTest::newRow("a command") << "English1" << 2;
    QTest::newRow("a command whose dialog stands while the window shrinks") << "N16" << 2;
  }
  void defaultGameFollowsTheWindow() {
    QFETCH(QString, act);
    QFETCH(int, blueLands);
    WindowFixture fx;
    Form1->resize(1200, 800);
    QTest::qWait(20);
    QCOMPARE(int(GameRecord.ColCount), Form1->StringGrid1->width() / 25);
    QCOMPARE(int(GameRecord.RowCount), Form1->StringGrid1->height() / 25);
    QCOMPARE(int(GameRecord.BlueLands), 2);
    const int cols = GameRecord.ColCount;
    if (act == QLatin1String("move")) {
      Form1->StringGrid1->SetCurrent(0, 0);
      Form1->DrawGrid1Click();
    } else {
      int colsWithTheDialog = 0;
      QTimer::singleShot(0, [&] {
        Form1->resize(900, 600);
        QTest::qWait(20);
        colsWithTheDialog = GameRecord.ColCount;
        if (QWidget* dialog = QApplication::activeModalWidget()) dialog->close();
      });
      action(act)->trigger();
      QTRY_VERIFY(colsWithTheDialog != 0);
      QCOMPARE(colsWithTheDialog, cols);
    }
    Form1->resize(900, 600);
    QTest::qWait(20);
    QCOMPARE(int(GameRecord.ColCount), cols);
    QCOMPARE(int(GameRecord.BlueLands), blueLands);
  }

  void layout_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("width");   // 0: not fixed
    QTest::addColumn<int>("height");  // 0: not fixed
    QTest::newRow("status bar") << "Panel1" << 0 << 25;
    QTest::newRow("blue name") << "Panel9" << 151 << 0;
    QTest::newRow("blue count") << "Panel7" << 56 << 0;
    QTest::newRow("red count") << "Panel8" << 56 << 0;
    QTest::newRow("red name") << "Panel10" << 149 << 0;
    QTest::newRow("top margin") << "Panel3" << 0 << 12;
    QTest::newRow("bottom margin") << "Panel4" << 0 << 12;
    QTest::newRow("left margin") << "Panel6" << 12 << 0;
    QTest::newRow("right margin") << "Panel5" << 12 << 0;
  }
  void layout() {
    QFETCH(QString, name);
    QFETCH(int, width);
    QFETCH(int, height);
    WindowFixture fx;
    QWidget* w = Form1->findChild<QWidget*>(name);
    QVERIFY(w);
    if (width) QCOMPARE(w->width(), width);
    if (height) QCOMPARE(w->height(), height);
  }

  // The status bar runs across the window, the whose-move panel fills its middle,
  // and the board lies on aqua inside 12-pixel aqua margins.
  void arrangement() {
    WindowFixture fx;
    QTest::qWait(20);
    QCOMPARE(Form1->minimumSize(), QSize(630, 200));
    QCOMPARE(Form1->Panel1->width(), Form1->centralWidget()->width());
    QCOMPARE(Form1->Panel1->y(), 0);
    const int inner = Form1->Panel1->width() - 2 * Form1->Panel1->bevelWidth();
    QCOMPARE(Form1->Panel9->x(), Form1->Panel1->bevelWidth());
    QCOMPARE(Form1->Panel7->x(), Form1->Panel9->x() + 151);
    QCOMPARE(Form1->Panel11->x(), Form1->Panel7->x() + 56);
    QCOMPARE(Form1->Panel11->width(), inner - 151 - 56 - 56 - 149);
    QCOMPARE(Form1->Panel10->geometry().right(), Form1->Panel1->width() - 1 - Form1->Panel1->bevelWidth());

    QWidget* area = Form1->Panel2;
    TStringGrid* grid = Form1->StringGrid1;
    QCOMPARE(area->y(), Form1->Panel1->height());
    QCOMPARE(grid->geometry(), area->rect().adjusted(12, 12, -12, -12));
    QCOMPARE(grid->frameWidth(), 0);
    const QColor aqua(0, 255, 255);
    QCOMPARE(pixelOf(area, QPoint(5, 5)), aqua);
    QCOMPARE(pixelOf(area, QPoint(area->width() - 3, area->height() / 2)), aqua);
    QCOMPARE(pixelOf(area, QPoint(area->width() / 2, area->height() - 3)), aqua);
    QCOMPARE(pixelOf(area, QPoint(6, area->height() / 2)), aqua);
  }
};
ORV_TEST(TestMainWindow)

#include "tst_mainwindow.moc"
