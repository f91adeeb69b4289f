// The game options dialog: what it offers for a new game and for the running one,
// what OK builds, and that Cancel changes nothing.

#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStyleOption>
#include <QtWidgets/QRadioButton>

#include <cstring>
#include <functional>
#include <memory>

#include "app/Unit1.h"
#include "board/BoardView.h"
#include "common/TestMain.h"
#include "game/GameRecord.h"
#include "platform/Application.h"
#include "platform/MessageBox.h"
#include "setup/Unit2.h"
#include "WindowFixture.h"

namespace {

// Drives the options dialog through the main window's menu handler and checks what it leaves in
// the global GameRecord, the main window's panels, grid and caption, and the dialog's own
// controls. A test hands runDialog a function that works the controls while the dialog is open,
// then looks at the result code and the shared state. The _data functions supply rows to the test
// of the same name, and a new WindowFixture is made for each run. Tests that need a game in
// progress call runningGame before they open the dialog.
QByteArray recordBytes() { return QByteArray(reinterpret_cast<const char*>(&GameRecord), int(sizeof GameRecord)); }

// The bytes as stored, cut to the stored length, so that whatever lies behind a short name in its
// fixed array does not count.
QByteArray nameBytes(const TShortName& n) { return QByteArray(n.Chars, n.Length); }

// Opens the dialog as the menu command does and runs act while it is open.
// Returns the dialog's result, or -1 when act left it open.
int runDialog(QAction* item, const std::function<void()>& act) {
  // N2Click returns once the dialog has closed, so the work inside it must be queued beforehand:
  // the zero timer fires in the dialog's own event loop. The timer is a local object, so it cannot
  // fire after this function has returned and its captured references are gone.
  bool leftOpen = false;
  QTimer t;
  t.setSingleShot(true);
  QObject::connect(&t, &QTimer::timeout, [&] {
    // A failed QVERIFY or QCOMPARE inside act returns from act alone, which leaves the dialog
    // open. The reject below then ends the modal loop, so the failure is reported and the run does
    // not hang.
    act();
    if (Form2->isVisible()) {
      leftOpen = true;
      Form2->reject();
    }
  });
  t.start(0);
  Form1->N2Click(item);
  // QDialog's own codes are 0 for Rejected and 1 for Accepted, so -1 tells a dialog closed by this
  // helper from one that was cancelled.
  return leftOpen ? -1 : Form2->result();
}

// Types text into a field key by key, any character included.
void typeKeys(QWidget* field, const QString& text) {
  // Each QChar goes out as an event of its own with its text attached, so letters without a key of
  // their own, such as Cyrillic ones, arrive too. A character outside the 16-bit range arrives as
  // two events, one for each surrogate.
  for (QChar ch : text) QTest::sendKeyEvent(QTest::Click, field, Qt::Key(ch.toUpper().unicode()), QString(ch), Qt::NoModifier);
}

// Replaces what a field holds by typed text, as the player does.
void typeInto(QWidget* field, const QString& text) {
  // A spin box is no QLineEdit and has its own selectAll. Whatever else is passed in must be a
  // QLineEdit, since the cast below is unchecked.
  if (auto* spin = qobject_cast<QAbstractSpinBox*>(field))
    spin->selectAll();
  else
    static_cast<QLineEdit*>(field)->selectAll();
  // Backspace deletes the selection before any typing, so an empty text leaves the field empty
  // instead of leaving the old contents in place.
  QTest::keyClick(field, Qt::Key_Backspace);
  typeKeys(field, text);
}

// The text expected in Label4, closing bracket included. The window's figures are brought into the
// field limits first, so 284 columns would read as 254.
QString optimal(bool large) {
  auto clampSize = [](int n) { return std::clamp(n, MinFieldSize, MaxFieldSize); };
  return QStringLiteral("%1x%2)").arg(clampSize(Form1->optcols(large))).arg(clampSize(Form1->optrows(large)));
}

}  // namespace

// QtTest calls init and cleanup around every data row, not just every test function, so what one
// row does to the window or the dialog is not carried into the next by the fixture.
class TestOptions : public QObject {
  Q_OBJECT
  std::unique_ptr<WindowFixture> fx;

  // A running game of 7 x 5 in which red is to move, with a file and its caption.
  void runningGame() {
    Form1->endDefaultGameFit();
    NewGame g;
    g.Cols = 7;
    g.Rows = 5;
    newpos(g);
    // Sound starts switched off, so one click on the check box in a test is expected to turn it
    // on.
    GameRecord.SoundOn = 0;
    // Blue makes the first move, which leaves red to move; the tests later expect the dialog to
    // show this as "red first" (RadioButton5).
    Form1->hod(1, 1);
    // The file name and the caption are set by hand; they mark the game as one with a file, and
    // the tests check whether a command keeps or clears them.
    Form1->SaveDialog1.FileName = fx->programFolder() + QStringLiteral("GAME.ORV");
    Form1->setWindowTitle(QStringLiteral("Orvandel - GAME.ORV"));
    Form1->repnt();
  }

 private slots:
  void init() { fx = std::make_unique<WindowFixture>(); }
  void cleanup() { fx.reset(); }

  void optionsCommandChangesOnlyNamesCellSizeAndSound() {
    runningGame();
    // If the best size for the window were 7 x 5 as well, the label clicks below would prove
    // nothing: a size taken over could not be told from one left alone.
    QVERIFY(Form1->optcols(true) != 7 || Form1->optrows(true) != 5);
    const auto before = std::make_unique<TGameRecord>(GameRecord);

    const int result = runDialog(Form1->N16, [&] {
      // Opponent, level, first move, lands per side and field size belong to a new game, so the
      // options command shows them locked.
      for (QWidget* w : std::initializer_list<QWidget*>{Form2->RadioButton1, Form2->RadioButton2, Form2->RadioButton3,
                                                        Form2->RadioButton4, Form2->RadioButton5, Form2->RadioButton8,
                                                        Form2->RadioButton9, Form2->SpinEdit1, Form2->SpinEdit2})
        QVERIFY2(!w->isEnabled(), qPrintable(w->objectName()));
      for (QWidget* w : std::initializer_list<QWidget*>{Form2->Edit1, Form2->Edit2, Form2->RadioButton6,
                                                        Form2->RadioButton7, Form2->CheckBox1, Form2->Button1, Form2->Button2})
        QVERIFY2(w->isEnabled(), qPrintable(w->objectName()));
      QVERIFY(Form2->RadioButton5->isChecked());

      // For a new game a click on either label takes over the best size. Here the labels must
      // leave the running game's 7 x 5 alone, although they are not among the disabled controls
      // checked above.
      QTest::mouseClick(Form2->Label4, Qt::LeftButton);
      QTest::mouseClick(Form2->Label3, Qt::LeftButton);
      QCOMPARE(Form2->SpinEdit1->Value(), 7);
      QCOMPARE(Form2->SpinEdit2->Value(), 5);

      typeInto(Form2->Edit1, QStringLiteral("Анна"));
      typeInto(Form2->Edit2, QStringLiteral("Boris"));
      Form2->RadioButton7->click();
      Form2->CheckBox1->click();
      Form2->Button1->click();
    });
    QCOMPARE(result, int(QDialog::Accepted));

    // The record differs from the old one in the names, the cell size and the sound only.
    auto expected = std::make_unique<TGameRecord>(*before);
    // The record holds names in the Windows-1251 code page, one byte a letter: C0 ED ED E0 is the
    // name typed above.
    expected->BlueName.assign(std::string("\xC0\xED\xED\xE0"));
    expected->RedName.assign("Boris");
    expected->LargeCells = 0;
    expected->SoundOn = 1;
    // Every byte of the record is compared. The expected record therefore starts as a copy of the
    // old one and gets its names through the same assign, so that bytes behind a shorter name can
    // agree too.
    QVERIFY(std::memcmp(expected.get(), &GameRecord, sizeof GameRecord) == 0);
    QCOMPARE(nameBytes(GameRecord.BlueName), QByteArray::fromHex("c0edede0"));
    QCOMPARE(Form1->SaveDialog1.FileName, fx->programFolder() + QStringLiteral("GAME.ORV"));
    QCOMPARE(Form1->windowTitle(), QStringLiteral("Orvandel - GAME.ORV"));
    QCOMPARE(Form1->StringGrid1->CellSize(), 13);
    QCOMPARE(Form1->Panel9->text(), QStringLiteral("Анна"));
  }

  void newGameFromChoices_data() {
    QTest::addColumn<bool>("computer");
    QTest::addColumn<bool>("blueFirst");
    QTest::addColumn<int>("lands");
    QTest::addColumn<int>("blueToMove");
    QTest::addColumn<int>("blueLands");
    QTest::addColumn<int>("redLands");
    QTest::addColumn<bool>("extraRed");
    // Column order: opponent, first side, lands per side, then the expected side to move and land
    // counts. When red begins against the computer, red's opening land is already placed: two each
    // becomes 2 to 3, and blue is to move.
    QTest::newRow("player, blue first, two each") << false << true << 2 << 1 << 2 << 2 << false;
    QTest::newRow("player, red first, one each") << false << false << 1 << 0 << 1 << 1 << false;
    QTest::newRow("computer, red first, two each") << true << false << 2 << 1 << 2 << 3 << true;
    QTest::newRow("computer, red first, one each") << true << false << 1 << 1 << 1 << 2 << true;
    QTest::newRow("computer, blue first, two each") << true << true << 2 << 1 << 2 << 2 << false;
  }
  void newGameFromChoices() {
    QFETCH(bool, computer);
    QFETCH(bool, blueFirst);
    QFETCH(int, lands);
    QFETCH(int, blueToMove);
    QFETCH(int, blueLands);
    QFETCH(int, redLands);
    QFETCH(bool, extraRed);
    runningGame();
    fx->answer(IDNO);  // the save question for the old game's file

    const int result = runDialog(Form1->N2, [&] {
      for (QWidget* w : std::initializer_list<QWidget*>{Form2->RadioButton1, Form2->RadioButton2, Form2->RadioButton4,
                                                        Form2->RadioButton5, Form2->RadioButton8, Form2->RadioButton9,
                                                        Form2->SpinEdit1, Form2->SpinEdit2, Form2->Edit1, Form2->Edit2,
                                                        Form2->RadioButton6, Form2->RadioButton7, Form2->CheckBox1})
        QVERIFY2(w->isEnabled(), qPrintable(w->objectName()));
      (computer ? Form2->RadioButton2 : Form2->RadioButton1)->click();
      (blueFirst ? Form2->RadioButton4 : Form2->RadioButton5)->click();
      (lands == 2 ? Form2->RadioButton9 : Form2->RadioButton8)->click();
      // Two different odd numbers show up swapped columns and rows and give the field an exact
      // centre cell.
      typeInto(Form2->SpinEdit1, QStringLiteral("9"));
      typeInto(Form2->SpinEdit2, QStringLiteral("7"));
      Form2->Button1->click();
    });
    QCOMPARE(result, int(QDialog::Accepted));

    const TGameRecord& G = GameRecord;
    QCOMPARE(int(G.ColCount), 9);
    QCOMPARE(int(G.RowCount), 7);
    QCOMPARE(int(G.GameType), computer ? 1 : 0);
    QCOMPARE(int(G.BlueToMove), blueToMove);
    QCOMPARE(int(G.BlueLands), blueLands);
    QCOMPARE(int(G.RedLands), redLands);
    // 9 x 7 is 63 cells. With two lands each and the computer's opening land, 63 - 2 - 3 leaves 58
    // free.
    QCOMPARE(int(G.FreeLands), 63 - blueLands - redLands);
    // The centre of 9 x 7 is (4, 3); the extra red land stands above it.
    QCOMPARE(int(G.Cells[4][3]), 1);
    // Cells is indexed by column, then row, and holds 1 for blue, 2 for red and 3 for a free cell.
    // The first red land stands right of the centre.
    QCOMPARE(int(G.Cells[5][3]), 2);
    QCOMPARE(int(G.Cells[4][2]), extraRed ? 2 : 3);
    // The new game has no file yet, so the old name must go: had it stayed, a later save could
    // land on the previous game's file.
    QCOMPARE(Form1->SaveDialog1.FileName, QString());
    QCOMPARE(Form1->windowTitle(), Application::Title());
    QCOMPARE(Form1->StringGrid1->ColCount(), 9);
    QCOMPARE(Form1->StringGrid1->RowCount(), 7);
    QCOMPARE(Form1->Panel7->text(), QString::number(blueLands));
    QCOMPARE(Form1->Panel8->text(), QString::number(redLands));
  }

  void difficultyFollowsGameType() {
    Form1->endDefaultGameFit();
    int result = runDialog(Form1->N2, [&] {
      QVERIFY(Form2->RadioButton1->isChecked());
      QVERIFY(!Form2->RadioButton3->isEnabled());
      Form2->RadioButton2->click();
      QVERIFY(Form2->RadioButton3->isEnabled());
      Form2->RadioButton1->click();
      QVERIFY(Form2->RadioButton1->isChecked());
      QVERIFY(!Form2->RadioButton3->isEnabled());
      // Switching to a game between players disables the level button but does not uncheck it, so
      // the level is still there when the computer is chosen again.
      QVERIFY(Form2->RadioButton3->isChecked());  // the difficulty box is a choice of its own
      Form2->RadioButton2->click();
      Form2->Button1->click();
    });
    QCOMPARE(result, int(QDialog::Accepted));
    QCOMPARE(int(GameRecord.GameType), 1);

    // The next showing starts from the game against the computer.
    result = runDialog(Form1->N2, [&] {
      QVERIFY(Form2->RadioButton2->isChecked());
      QVERIFY(Form2->RadioButton3->isEnabled());
      QVERIFY(Form2->RadioButton3->isChecked());
      Form2->Button2->click();
    });
    QCOMPARE(result, int(QDialog::Rejected));
  }

  void optimalSizeFollowsCellSize() {
    Form1->endDefaultGameFit();
    // The label checks below mean something only if the two cell sizes give different best sizes
    // for this window.
    QVERIFY(optimal(true) != optimal(false));
    const int result = runDialog(Form1->N2, [&] {
      QVERIFY(Form2->RadioButton6->isChecked());
      QCOMPARE(Form2->Label4->text(), optimal(true));
      Form2->RadioButton7->click();
      QCOMPARE(Form2->Label4->text(), optimal(false));
      QTest::mouseClick(Form2->Label3, Qt::LeftButton);
      // Value is compared with the window's own figure, without limits, so this holds for a window
      // whose best size lies within the field limits. The larger case has its own test below.
      QCOMPARE(Form2->SpinEdit1->Value(), Form1->optcols(false));
      QCOMPARE(Form2->SpinEdit2->Value(), Form1->optrows(false));
      Form2->RadioButton6->click();
      QCOMPARE(Form2->Label4->text(), optimal(true));
      QTest::mouseClick(Form2->Label4, Qt::LeftButton);
      QCOMPARE(Form2->SpinEdit1->Value(), Form1->optcols(true));
      QCOMPARE(Form2->SpinEdit2->Value(), Form1->optrows(true));
      // Another button than the left one is no click.
      Form2->SpinEdit1->setValue(30);
      QTest::mouseClick(Form2->Label4, Qt::RightButton);
      QCOMPARE(Form2->SpinEdit1->Value(), 30);
      Form2->Button1->click();
    });
    QCOMPARE(result, int(QDialog::Accepted));
    // The columns are the 30 set by hand, the rows still those taken from the label, so OK reads
    // each field for itself.
    QCOMPARE(int(GameRecord.ColCount), 30);
    QCOMPARE(int(GameRecord.RowCount), Form1->optrows(true));
  }

  void optimalSizeBeyondTheFieldLimit() {
    Form1->endDefaultGameFit();
    // Small cells are 13 pixels wide, so 254 of them take 3302 pixels. At 3700 pixels some 284
    // would fit, which is past the limit.
    Form1->resize(3700, 3700);
    QTest::qWait(10);
    if (Form1->optcols(false) <= MaxFieldSize || Form1->optrows(false) <= MaxFieldSize)
      QSKIP("the platform keeps the window smaller than 3400 pixels");
    const int result = runDialog(Form1->N2, [&] {
      Form2->RadioButton7->click();
      QCOMPARE(Form2->Label4->text(), QStringLiteral("254x254)"));
      QTest::mouseClick(Form2->Label4, Qt::LeftButton);
      QCOMPARE(Form2->SpinEdit1->Value(), 254);
      QCOMPARE(Form2->SpinEdit2->Value(), 254);
      Form2->Button1->click();
    });
    QCOMPARE(result, int(QDialog::Accepted));
    QCOMPARE(int(GameRecord.ColCount), 254);
    // 254 x 254 is 64516 cells; two lands each leave 64512, more than a signed 16-bit counter
    // could hold.
    QCOMPARE(int(GameRecord.FreeLands), 254 * 254 - 4);
  }

  void numberFieldConfirmedWithEnter_data() {
    QTest::addColumn<bool>("across");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("size");
    // Numbers out of range go to the nearer limit, 4 or 254. Text that is not a number as a whole
    // gives 4, so "12a" is not read as 12, while a number too long for a 64-bit integer still
    // counts as large and gives 254.
    QTest::newRow("300 across") << true << QStringLiteral("300") << 254;
    QTest::newRow("300 down") << false << QStringLiteral("300") << 254;
    QTest::newRow("2") << true << QStringLiteral("2") << 4;
    QTest::newRow("empty") << false << QString() << 4;
    QTest::newRow("abc") << true << QStringLiteral("abc") << 4;
    QTest::newRow("17") << false << QStringLiteral("17") << 17;
    QTest::newRow("negative") << true << QStringLiteral("-5") << 4;
    QTest::newRow("more digits than any counter") << false << QStringLiteral("99999999999999999999") << 254;
    QTest::newRow("digits then letters") << true << QStringLiteral("12a") << 4;
  }
  void numberFieldConfirmedWithEnter() {
    QFETCH(bool, across);
    QFETCH(QString, typed);
    QFETCH(int, size);
    Form1->endDefaultGameFit();
    int other = 0;
    const int result = runDialog(Form1->N2, [&] {
      TSpinEdit* field = across ? Form2->SpinEdit1 : Form2->SpinEdit2;
      field->setFocus();
      other = (across ? Form2->SpinEdit2 : Form2->SpinEdit1)->Value();
      typeInto(field, typed);
      QCOMPARE(field->text(), typed);  // the field holds what was typed
      // Return confirms the dialog while the focus is still in the field, so the typed text must
      // be turned into a number by OK itself and not just on leaving the field.
      QTest::keyClick(field, Qt::Key_Return);
    });
    QCOMPARE(result, int(QDialog::Accepted));
    QCOMPARE(int(across ? GameRecord.ColCount : GameRecord.RowCount), size);
    // The field not typed into must reach the record unchanged, which shows that the two sizes are
    // read independently.
    QCOMPARE(int(across ? GameRecord.RowCount : GameRecord.ColCount), other);
  }

  void numberFieldSteps_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("presses");
    QTest::addColumn<int>("value");
    QTest::newRow("up") << QStringLiteral("10") << int(Qt::Key_Up) << 1 << 11;
    QTest::newRow("down twice") << QStringLiteral("10") << int(Qt::Key_Down) << 2 << 8;
    QTest::newRow("up at the top") << QStringLiteral("254") << int(Qt::Key_Up) << 1 << 254;
    QTest::newRow("down at the bottom") << QStringLiteral("4") << int(Qt::Key_Down) << 1 << 4;
    // A step starts from the value the text stands for: "abc" counts as 4 and goes up to 5, "300"
    // counts as 254 and goes down to 253. At a limit the step changes nothing.
    QTest::newRow("up from text") << QStringLiteral("abc") << int(Qt::Key_Up) << 1 << 5;
    QTest::newRow("down from too much") << QStringLiteral("300") << int(Qt::Key_Down) << 1 << 253;
  }
  void numberFieldSteps() {
    QFETCH(QString, typed);
    QFETCH(int, key);
    QFETCH(int, presses);
    QFETCH(int, value);
    Form1->endDefaultGameFit();
    runDialog(Form1->N2, [&] {
      typeInto(Form2->SpinEdit1, typed);
      for (int i = 0; i < presses; ++i) QTest::keyClick(Form2->SpinEdit1, Qt::Key(key));
      QCOMPARE(Form2->SpinEdit1->Value(), value);
      QCOMPARE(Form2->SpinEdit1->text(), QString::number(value));
      Form2->Button2->click();
    });
  }

  void leavingANumberFieldShowsItsValue() {
    Form1->endDefaultGameFit();
    runDialog(Form1->N2, [&] {
      typeInto(Form2->SpinEdit1, QStringLiteral("abc"));
      // The event is sent directly, so the test does not depend on the window system giving or
      // moving the focus. sendEvent does not take ownership, so one event on the stack serves both
      // fields.
      QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
      QApplication::sendEvent(Form2->SpinEdit1, &leave);
      QCOMPARE(Form2->SpinEdit1->text(), QStringLiteral("4"));
      typeInto(Form2->SpinEdit2, QStringLiteral("1000"));
      QApplication::sendEvent(Form2->SpinEdit2, &leave);
      QCOMPARE(Form2->SpinEdit2->text(), QStringLiteral("254"));
      Form2->Button2->click();
    });
  }

  void cancelChangesNothing_data() {
    QTest::addColumn<bool>("closeBox");
    QTest::newRow("Cancel button") << false;
    QTest::newRow("close box") << true;
  }
  void cancelChangesNothing() {
    QFETCH(bool, closeBox);
    runningGame();
    GameRecord.BlueName.assign("Blue");
    GameRecord.RedName.assign("Red");
    const QByteArray before = recordBytes();
    fx->answer(IDNO);

    int result = runDialog(Form1->N2, [&] {
      // Each control is moved away from what the running game has, so anything that slipped
      // through to the record would show in the byte comparison below.
      Form2->RadioButton2->click();
      Form2->RadioButton4->click();
      Form2->RadioButton8->click();
      Form2->RadioButton7->click();
      Form2->CheckBox1->click();
      typeInto(Form2->Edit1, QStringLiteral("Someone"));
      typeInto(Form2->Edit2, QStringLiteral("Кто-то"));
      typeInto(Form2->SpinEdit1, QStringLiteral("40"));
      typeInto(Form2->SpinEdit2, QStringLiteral("30"));
      // Esc does not close the dialog.
      QTest::keyClick(Form2->Edit1, Qt::Key_Escape);
      // Esc is sent to a field and to the dialog itself, since QDialog by default rejects on Esc
      // wherever in the dialog the key was pressed.
      QTest::keyClick(Form2, Qt::Key_Escape);
      QVERIFY(Form2->isVisible());
      if (closeBox)
        Form2->close();
      else
        Form2->Button2->click();
    });
    QCOMPARE(result, int(QDialog::Rejected));
    QVERIFY(recordBytes() == before);
    QCOMPARE(Form1->SaveDialog1.FileName, fx->programFolder() + QStringLiteral("GAME.ORV"));
    QCOMPARE(Form1->windowTitle(), QStringLiteral("Orvandel - GAME.ORV"));

    // The next showing shows the running game again, but one land per side stays.
    result = runDialog(Form1->N16, [&] {
      // The abandoned choices are gone because a showing fills these controls from the record: the
      // opponent, the side to move, the cell size, the sound, the names and the field size.
      QVERIFY(Form2->RadioButton1->isChecked());
      QVERIFY(Form2->RadioButton5->isChecked());
      QVERIFY(Form2->RadioButton6->isChecked());
      QVERIFY(!Form2->CheckBox1->isChecked());
      QCOMPARE(Form2->Edit1->text(), QStringLiteral("Blue"));
      QCOMPARE(Form2->Edit2->text(), QStringLiteral("Red"));
      QCOMPARE(Form2->SpinEdit1->text(), QStringLiteral("7"));
      QCOMPARE(Form2->SpinEdit2->text(), QStringLiteral("5"));
      QVERIFY(Form2->RadioButton8->isChecked());
      Form2->Button2->click();
    });
    QCOMPARE(result, int(QDialog::Rejected));
  }

  void landsPerSideChoiceIsKeptForTheNextGame() {
    Form1->endDefaultGameFit();
    runDialog(Form1->N2, [&] {
      Form2->RadioButton8->click();
      Form2->Button1->click();
    });
    QCOMPARE(int(GameRecord.BlueLands), 1);
    // The lands choice is not touched this time, so the single land of the second game comes from
    // the button as the first showing left it.
    runDialog(Form1->N2, [&] {
      QVERIFY(Form2->RadioButton8->isChecked());
      Form2->Button1->click();
    });
    QCOMPARE(int(GameRecord.BlueLands), 1);
  }

  void fullLengthCyrillicNames() {
    Form1->endDefaultGameFit();
    const QString blue = QStringLiteral("Александр Владимиров");
    const QString red = QStringLiteral("Ёлка-Щука ёжик Эхо №");
    // Both names must be exactly at the limit; a shorter one would test neither the full array nor
    // the widest text.
    QCOMPARE(blue.size(), MaxNameLength);
    QCOMPARE(red.size(), MaxNameLength);

    const int result = runDialog(Form1->N16, [&] {
      typeInto(Form2->Edit1, blue);
      typeInto(Form2->Edit2, red);
      QTest::keyClick(Form2->Edit2, Qt::Key_Return);
    });
    QCOMPARE(result, int(QDialog::Accepted));
    QCOMPARE(nameBytes(GameRecord.BlueName), QByteArray::fromHex("c0ebe5eaf1e0ede4f020c2ebe0e4e8ece8f0eee2"));
    // The letters Ё and ё and the sign № lie outside the code page's unbroken run from А to я (A8,
    // B8 and B9 against C0 to FF), so adding a fixed offset to the Unicode value would store them
    // wrongly.
    QCOMPARE(nameBytes(GameRecord.RedName), QByteArray::fromHex("a8ebeae02dd9f3eae020b8e6e8ea20ddf5ee20b9"));
    QCOMPARE(Form1->Panel9->text(), blue);
    QCOMPARE(Form1->Panel10->text(), red);
    for (QLabel* panel : {Form1->Panel9, Form1->Panel10}) {
      // The check is repeated until it holds or times out, as a panel's size or font may settle
      // only after pending events have run.
      QTRY_VERIFY2(panel->sizeHint().width() <= panel->width(), qPrintable(panel->objectName()));
    }
    QVERIFY(TurnPrefix.size() + MaxNameLength <= 28);
    QCOMPARE(Form1->Panel11->text(), TurnPrefix + blue);

    // The flag is switched by hand, without a move, so that repnls alone has to put the other name
    // into the turn panel.
    GameRecord.BlueToMove = 0;
    Form1->repnls();
    QCOMPARE(Form1->Panel11->text(), TurnPrefix + red);

    // And back into the dialog unchanged.
    runDialog(Form1->N16, [&] {
      QCOMPARE(Form2->Edit1->text(), blue);
      QCOMPARE(Form2->Edit2->text(), red);
      Form2->Button2->click();
    });
  }

  void nameInput_data() {
    QTest::addColumn<QString>("input");
    QTest::addColumn<bool>("pasted");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QByteArray>("stored");
    // 25 letters are typed and the first 20 stay, a to t; the keys after them have no effect.
    QTest::newRow("longer than 20") << QStringLiteral("abcdefghijklmnopqrstuvwxy") << false
                                    << QStringLiteral("abcdefghijklmnopqrst") << QByteArray("abcdefghijklmnopqrst");
    QTest::newRow("characters the code page lacks are refused")
        << QStringLiteral("Jürgen 中😀!") << false << QStringLiteral("Jrgen !") << QByteArray("Jrgen !");
    QTest::newRow("the code page's signs") << QStringLiteral("№ «Ёж» €") << false << QStringLiteral("№ «Ёж» €")
                                           << QByteArray::fromHex("b920aba8e6bb2088");
    // A paste is taken or refused as a whole: one character the code page lacks leaves the old
    // name standing, where typing would drop that character alone.
    QTest::newRow("pasted text with a refused character") << QStringLiteral("Jürgen") << true << QStringLiteral("Player 1")
                                                          << QByteArray("Player 1");
    QTest::newRow("pasted Cyrillic") << QStringLiteral("Иван") << true << QStringLiteral("Иван")
                                     << QByteArray::fromHex("c8e2e0ed");
    QTest::newRow("empty") << QString() << false << QString() << QByteArray();
  }
  void nameInput() {
    QFETCH(QString, input);
    QFETCH(bool, pasted);
    QFETCH(QString, shown);
    QFETCH(QByteArray, stored);
    Form1->endDefaultGameFit();
    const int result = runDialog(Form1->N16, [&] {
      if (pasted) {
        Form2->Edit1->selectAll();
        // On a QLineEdit, insert replaces the selection and validates the result in one go, as a
        // paste does, without using the clipboard.
        Form2->Edit1->insert(input);
      } else {
        typeInto(Form2->Edit1, input);
      }
      QCOMPARE(Form2->Edit1->text(), shown);
      QTest::keyClick(Form2->Edit1, Qt::Key_Return);
    });
    QCOMPARE(result, int(QDialog::Accepted));
    QCOMPARE(nameBytes(GameRecord.BlueName), stored);
  }

  void unusedCodePageByteSurvives() {
    Form1->endDefaultGameFit();
    // Byte 98 has no character in Windows-1251. The literal is split because B is a hex digit and
    // would otherwise be read as part of the escape.
    GameRecord.BlueName.assign(std::string("A\x98" "B"));
    const int result = runDialog(Form1->N16, [&] {
      // The byte is shown as the replacement character, which the code page cannot store. The byte
      // itself must still come back when the name is saved, even after an edit elsewhere in it.
      QCOMPARE(Form2->Edit1->text(), QStringLiteral("A\uFFFDB"));
      Form2->Edit1->end(false);
      // typeKeys adds to the text at the cursor; typeInto would replace the whole name and with it
      // the byte under test.
      typeKeys(Form2->Edit1, QStringLiteral("ж"));
      Form2->Button1->click();
    });
    QCOMPARE(result, int(QDialog::Accepted));
    QCOMPARE(nameBytes(GameRecord.BlueName), QByteArray("A\x98" "B\xE6"));
  }

  // Every text of the dialog fits its control, in both languages.
  void nothingCutOff_data() {
    QTest::addColumn<int>("russian");
    QTest::newRow("Russian") << 1;
    QTest::newRow("English") << 0;
  }
  void nothingCutOff() {
    QFETCH(int, russian);
    GameRecord.RussianUI = std::uint8_t(russian);
    Form1->setlng();
    // The largest size the label can show is put in by hand, so the check covers the widest case
    // and not just the size that suits this window.
    Form2->Label4->setText(QStringLiteral("254x254)"));
    for (QWidget* w : Form2->findChildren<QWidget*>()) {
      if (w->objectName().startsWith(QLatin1String("qt_"))) continue;  // the parts of a spin box
      const QString name = w->objectName();
      QVERIFY2(w->parentWidget()->rect().contains(w->geometry()), qPrintable(name));
      if (auto* g = qobject_cast<QGroupBox*>(w)) {
        // A group box title is drawn by the style, so its place is asked from the style. initFrom
        // does not fill in the title, which has to be set separately or an empty text would be
        // measured.
        QStyleOptionGroupBox opt;
        opt.initFrom(g);
        opt.text = g->title();
        opt.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
        const QRect title = g->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, g);
        // QRect::right is the last column inside the rectangle, so it has to be less than the
        // width, not equal to it.
        QVERIFY2(title.left() >= 0 && title.right() < g->width(), qPrintable(name));
      } else if (qobject_cast<QAbstractButton*>(w) || qobject_cast<QLabel*>(w)) {
        const QSize hint = w->sizeHint();
        QVERIFY2(hint.width() <= w->width() && hint.height() <= w->height(),
                 qPrintable(QStringLiteral("%1 needs %2x%3, has %4x%5")
                                .arg(name).arg(hint.width()).arg(hint.height()).arg(w->width()).arg(w->height())));
      }
    }
    QCOMPARE(Form2->size(), QSize(481, 429));  // taller by the two stronger levels
    QCOMPARE(Form2->minimumSize(), Form2->maximumSize());
    // QDialog passes Return in a field on to the default button, and the tests that confirm with
    // Return count on it being OK.
    QVERIFY(Form2->Button1->isDefault());
  }
};

ORV_TEST(TestOptions)
#include "tst_options.moc"
