/*
 * Fills the options dialog from GameRecord at each showing and writes the choices back when
 * Button1 is clicked; Button2 leaves the record as it was. OptionsOnly picks the path and must be
 * set before the dialog is shown: FormShow uses it to lock the controls that belong to a new game,
 * and Button1Click to choose between replacing the game and changing the running one. The number
 * fields accept any text and turn it into a size only when they are read or left.
 */
#include "setup/Unit2.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QScreen>
#include <QtGui/QValidator>
#include <QtWidgets/QApplication>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QLineEdit>

#include <algorithm>
#include <string>

#include "app/Unit1.h"
#include "game/Cp1251.h"
#include "game/GameRecord.h"
#include "platform/Application.h"
#include "platform/Cp1251Text.h"
#include "platform/Guard.h"
#include "setup/Settings.h"

TForm2* Form2 = nullptr;

// ---- the number fields ---------------------------------------------------------

TSpinEdit::TSpinEdit(QWidget* parent) : QSpinBox(parent) {
  setRange(MinFieldSize, MaxFieldSize);
  setSingleStep(1);
}

// For a range of 5 to 50, " +12 " gives 12, "12a" and "-3" give 5, and a number of thirty digits
// gives 50.
int TSpinEdit::ValueOf(const QString& text, int min, int max) {
  const QString t = text.trimmed();
  const int sign = t.startsWith(QLatin1Char('-')) || t.startsWith(QLatin1Char('+')) ? 1 : 0;
  // Empty text or a lone sign has no digit for the loop to refuse; without this line the failed
  // conversion below would turn "" or "+" into the maximum.
  if (t.size() == sign) return min;
  for (int i = sign; i < t.size(); ++i)
    if (t[i] < QLatin1Char('0') || t[i] > QLatin1Char('9')) return min;
  // A number of any length is brought into the range.
  bool ok = false;
  // Only a sign and the digits 0 to 9 get this far, so a failed conversion means a number too long
  // for 64 bits, and its sign tells which end of the range it lies beyond.
  const qlonglong v = t.toLongLong(&ok);
  if (!ok) return t.startsWith(QLatin1Char('-')) ? min : max;
  return int(std::clamp<qlonglong>(v, min, max));
}

int TSpinEdit::Value() const { return ValueOf(lineEdit()->text(), minimum(), maximum()); }

// Every text may be typed; its value follows the rule above.
QValidator::State TSpinEdit::validate(QString&, int&) const { return QValidator::Acceptable; }

int TSpinEdit::valueFromText(const QString& text) const { return ValueOf(text, minimum(), maximum()); }

// Leaving the field shows the number it stands for.
void TSpinEdit::focusOutEvent(QFocusEvent* event) {
  // Taken before the base handler runs, as that may interpret and rewrite the typed text.
  const int v = Value();
  QSpinBox::focusOutEvent(event);
  setValue(v);
  // "007" becomes 7 here even if the field's value was 7 already.
  lineEdit()->setText(textFromValue(v));
}

// ---- the names ---------------------------------------------------------------------

namespace {

// A name holds only characters of code page 1251; the one unused byte of the code
// page reads as U+FFFD, so that character is kept too.
class NameValidator : public QValidator {
 public:
  using QValidator::QValidator;
  State validate(QString& input, int&) const override {
    for (QChar ch : input)
      if (ch.unicode() != 0xFFFD && Cp1251Byte(ch.unicode()) < 0) return Invalid;
    return Acceptable;
  }
};

// The first 20 characters of a name as code page 1251 bytes.
std::string NameBytes(const QString& text) {
  std::string bytes;
  // Each character gives exactly one byte, so the cut also limits the result to MaxNameLength
  // bytes.
  for (QChar ch : text.left(MaxNameLength)) {
    // Turns U+FFFD back into the unused byte 0x98, so a name holding it survives being shown and
    // stored again.
    const int b = ch.unicode() == 0xFFFD ? 0x98 : Cp1251Byte(ch.unicode());
    bytes += char(b < 0 ? '?' : b);
  }
  return bytes;
}

}  // namespace

// ---- the dialog --------------------------------------------------------------------

TForm2::TForm2(QWidget* parent) : QDialog(parent) {
  setupUi(this);
  // A fixed dialog frame with a close box only.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
  setFixedSize(481, 429);
  QFont f = font();
  // In pixels, not points, so that the text keeps its proportion to the fixed frame at any screen
  // resolution.
  f.setPixelSize(13);
  setFont(f);

  for (QLineEdit* e : {Edit1, Edit2}) e->setValidator(new NameValidator(e));
  // The choices of one box exclude each other, and only those: the difficulty box
  // lies inside the game type box.
  auto group = [this](std::initializer_list<QRadioButton*> buttons) {
    auto* g = new QButtonGroup(this);
    for (QRadioButton* b : buttons) g->addButton(b);
  };
  group({RadioButton1, RadioButton2});
  group({RadioButton3, RadioButton10, RadioButton11});
  // The level is set only here. FormShow leaves it alone, so a later showing keeps the button
  // checked last, even if the dialog was left through Button2.
  levelButton(Settings::ComputerLevel())->setChecked(true);
  group({RadioButton4, RadioButton5});
  group({RadioButton6, RadioButton7});
  group({RadioButton8, RadioButton9});

  // Both buttons of a pair report each change, so the handler may run twice; it only reads the
  // present state. The toggled signal also covers the setChecked calls in FormShow.
  connect(RadioButton1, &QRadioButton::toggled, this, [this] { RadioButton2Click(); });
  connect(RadioButton2, &QRadioButton::toggled, this, [this] { RadioButton2Click(); });
  connect(RadioButton6, &QRadioButton::toggled, this, [this] { RadioButton6Click(); });
  connect(RadioButton7, &QRadioButton::toggled, this, [this] { RadioButton6Click(); });
  connect(Button1, &QPushButton::clicked, this, [this] { Guarded([this] { Button1Click(); }); });
  connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
  Label3->installEventFilter(this);
  Label4->installEventFilter(this);
}

QString TForm2::optimalText() const {
  const bool large = RadioButton6->isChecked();
  // Clamped just as in Label4Click, so the size shown is the size a click copies.
  const int cols = std::clamp(Form1->optcols(large), MinFieldSize, MaxFieldSize);
  const int rows = std::clamp(Form1->optrows(large), MinFieldSize, MaxFieldSize);
  return QStringLiteral("%1x%2)").arg(cols).arg(rows);
}

void TForm2::FormShow() {
  const TGameRecord& G = GameRecord;
  (G.GameType == 0 ? RadioButton1 : RadioButton2)->setChecked(true);
  (G.BlueToMove == 1 ? RadioButton4 : RadioButton5)->setChecked(true);
  Edit1->setText(FromCp1251(G.BlueName.str()));
  Edit2->setText(FromCp1251(G.RedName.str()));
  (G.LargeCells == 1 ? RadioButton6 : RadioButton7)->setChecked(true);
  SpinEdit1->setValue(G.ColCount);
  SpinEdit2->setValue(G.RowCount);
  CheckBox1->setChecked(G.SoundOn == 1);

  const bool newGame = OptionsOnly != 1;
  for (QWidget* w : {static_cast<QWidget*>(RadioButton1), static_cast<QWidget*>(RadioButton2),
                     static_cast<QWidget*>(RadioButton4), static_cast<QWidget*>(RadioButton5),
                     static_cast<QWidget*>(RadioButton8), static_cast<QWidget*>(RadioButton9),
                     static_cast<QWidget*>(SpinEdit1), static_cast<QWidget*>(SpinEdit2)})
    w->setEnabled(newGame);
  // Must follow the setChecked calls above: they can run RadioButton2Click, which enables the
  // levels without looking at OptionsOnly.
  for (QRadioButton* level : levelButtons()) level->setEnabled(newGame && G.GameType == 1);
  labelClicks_ = newGame;

  // Set here too, because RadioButton6Click runs only if the cell size button changed, while the
  // optimal size may differ since the last showing.
  Label4->setText(optimalText());
}

void TForm2::RadioButton2Click() {
  for (QRadioButton* level : levelButtons()) level->setEnabled(RadioButton2->isChecked());
}

std::array<QRadioButton*, 3> TForm2::levelButtons() const { return {RadioButton3, RadioButton10, RadioButton11}; }

QRadioButton* TForm2::levelButton(Level level) const {
  switch (level) {
    case Level::Medium: return RadioButton10;
    case Level::Strong: return RadioButton11;
    case Level::VeryVeryEasy: break;
  }
  return RadioButton3;
}

// The reverse of levelButton; a new level needs its button in both and in levelButtons.
Level TForm2::chosenLevel() const {
  if (RadioButton10->isChecked()) return Level::Medium;
  if (RadioButton11->isChecked()) return Level::Strong;
  return Level::VeryVeryEasy;
}

void TForm2::RadioButton6Click() { Label4->setText(optimalText()); }

void TForm2::Label4Click() {
  const bool large = RadioButton6->isChecked();
  SpinEdit1->setValue(std::clamp(Form1->optcols(large), MinFieldSize, MaxFieldSize));
  SpinEdit2->setValue(std::clamp(Form1->optrows(large), MinFieldSize, MaxFieldSize));
}

void TForm2::Button1Click() {
  // The names, the cell size and the sound: of the new game, or of the running one.
  const auto takeOptions = [this] {
    TGameRecord& G = GameRecord;
    G.BlueName.assign(NameBytes(Edit1->text()));
    G.RedName.assign(NameBytes(Edit2->text()));
    G.LargeCells = RadioButton6->isChecked() ? 1 : 0;
    G.SoundOn = CheckBox1->isChecked() ? 1 : 0;
  };
  if (OptionsOnly == 0) {
    Form1->ReplaceGame({.network = TForm1::GameChange::Network::End}, [&] {
      NewGame g;
      g.GameType = RadioButton1->isChecked() ? 0 : 1;
      g.BlueFirst = RadioButton4->isChecked();
      // Value() reads the text itself, so an emptied field starts a game with MinFieldSize
      // columns.
      g.Cols = SpinEdit1->Value();
      g.Rows = SpinEdit2->Value();
      g.LandsPerSide = RadioButton9->isChecked() ? 2 : 1;
      newpos(g);
      // The level is kept only when a new game starts, not when the running game's options change.
      Settings::SetComputerLevel(chosenLevel());
      takeOptions();
    });
  } else {
    // The record takes the new options first, so that the calls below find them there.
    takeOptions();
    setring();
    resmarks();
    Form1->repnt();
  }
  accept();
}

// The dialog opens in the middle of the screen.
void TForm2::setVisible(bool visible) {
  // Only a hidden dialog is centred; showing it again while it is open leaves it where the user
  // moved it.
  if (visible && !isVisible()) Application::CentreOnScreen(this);
  QDialog::setVisible(visible);
}

void TForm2::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // A window restored from the taskbar is not a new showing.
  if (!event->spontaneous()) FormShow();
}

// The dialog has no cancel key.
void TForm2::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    // QDialog would close on Escape; accepting the event also keeps it from passing on to the
    // parent.
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

bool TForm2::eventFilter(QObject* watched, QEvent* event) {
  if ((watched == Label3 || watched == Label4) && event->type() == QEvent::MouseButtonRelease) {
    auto* me = static_cast<QMouseEvent*>(event);
    // The release must fall inside the label, so dragging off it cancels the click. labelClicks_
    // keeps a click from changing the locked size fields of a running game.
    if (labelClicks_ && me->button() == Qt::LeftButton && static_cast<QWidget*>(watched)->rect().contains(me->position().toPoint()))
      Label4Click();
  }
  return QDialog::eventFilter(watched, event);
}
