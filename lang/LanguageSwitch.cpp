// The language switch: every caption of the windows in the language of the moment,
// and the language menu.

#include <QtGui/QKeySequence>

#include "app/Unit1.h"
#include "board/BoardView.h"
#include "game/GameRecord.h"
#include "lang/Language.h"
#include "lang/Texts.h"
#include "lang/Unit3.h"
#include "net/Unit5.h"
#include "net/Unit6.h"
#include "platform/Application.h"
#include "setup/Unit2.h"

using Language::Pick;

namespace {

// A label shows each carriage return of its text as a line break.
QString lines(const QString& text) {
  QString s = text;
  s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return s;
}

}  // namespace

void TForm1::setlng() {
  // The application title first: the captions below begin with it.
  Application::SetTitle(Pick("Орвандель", "Orvandel"));
  const QString title = Application::Title();
  // Qt's own texts follow: the buttons of the boxes, the file dialogs, the edit menus.
  UseQtTexts(Language::Russian());

  // The main menu. The language menu, the separators and the other shortcuts are
  // the same in both languages. The help of the current language is the contents
  // and carries F1.
  N1->setTitle(Pick("&Игра", "&Game"));
  N2->setText(Pick("&Новая...", "&New..."));
  N3->setText(Pick("&Загрузить...", "&Load..."));
  N4->setText(Pick("&Сохранить", "&Save"));
  N5->setText(Pick("Сохранить &как...", "Save &as..."));
  Undo1->setText(Pick("Отменить ход", "Undo"));
  Redo1->setText(Pick("Вернуть ход", "Redo"));
  Hint1->setText(Pick("Подсказка", "Hint"));
  N16->setText(Pick("&Параметры...", "&Options..."));
  Markthelastmove1->setText(Pick("Отмечать последний ход", "Mark the last move"));
  N7->setText(Pick("В&ыход", "E&xit"));
  N8->setTitle(Pick("&Сеть", "&Network"));
  N9->setText(Pick("&Передать управление...", "&Hand over control to..."));
  N10->setText(Pick("П&ринять управление", "&Take over control"));
  N17->setText(Pick("&Отключиться", "&Disconnect"));
  N11->setTitle(Pick("С&правка", "&Help"));
  N12->setText(Pick("&Содержание", "Help &Russian"));
  HelpEnglish1->setText(Pick("Help &English", "&Contents"));
  // The key moves off one item before it lands on the other, so it never
  // belongs to both.
  if (Language::Russian()) {
    HelpEnglish1->setShortcut(QKeySequence());
    N12->setShortcut(QKeySequence(Qt::Key_F1));
  } else {
    N12->setShortcut(QKeySequence());
    HelpEnglish1->setShortcut(QKeySequence(Qt::Key_F1));
  }
  N14->setText(Pick("&О программе", "&About"));

  TurnPrefix = Pick("Ходит ", "Turn ");

  // The options dialog.
  if (Form2) {
    Form2->setWindowTitle(title + Pick(" - Настройка игры", " - Game options"));
    Form2->GroupBox1->setTitle(Pick("Тип игры", "Game type"));
    Form2->GroupBox2->setTitle(Pick("Уровень сложности", "Skill level"));
    Form2->GroupBox3->setTitle(Pick("Первым ходит", "First  moves"));
    Form2->GroupBox4->setTitle(Pick("Размер клеток", "Size of cells"));
    Form2->GroupBox5->setTitle(Pick("Размер поля", "Field's size"));
    Form2->GroupBox6->setTitle(Pick("Изначально земель", "Number of lands at start"));
    Form2->RadioButton1->setText(Pick("Игрок - Игрок", "Player - Player"));
    Form2->RadioButton2->setText(Pick("Игрок - Компьютер", "Player - Computer"));
    Form2->RadioButton3->setText(Pick("Очень - очень легкий", "Very - very easy"));
    Form2->RadioButton10->setText(Pick("Средний", "Medium"));
    Form2->RadioButton11->setText(Pick("Сильный", "Strong"));
    Form2->RadioButton4->setText(Pick("Синий", "Blue"));
    Form2->RadioButton5->setText(Pick("Красный", "Red"));
    Form2->RadioButton6->setText(Pick("Крупный (2x)", "Large (2x)"));
    Form2->RadioButton7->setText(Pick("Мелкий   (1x)", "Small (1x)"));
    Form2->RadioButton8->setText(Pick("По одной (1)", "By one (1)"));
    Form2->RadioButton9->setText(Pick("По две (2)", "By two (2)"));
    Form2->CheckBox1->setText(Pick("Звук", "Sound"));
    Form2->Label3->setText(Pick("(Оптимально:", "(Optimally:"));
    Form2->Label1->setText(lines(Pick("Если кто-то сможет написать\rалгоритм для компьютера, то\rя постараюсь вставить его в\r"
                                      "игру вместе с\rблагодарностями автору",
                                      "If someone is able to write\ran algorithm for the computer,\rI'll try to integrate it into my\r"
                                      "game with the great thanks\rto the author")));
    Form2->Button2->setText(Pick("Отмена", "Cancel"));
  }

  // The about box.
  if (AboutBox) {
    AboutBox->setWindowTitle(title + Pick(" - О программе", " - About"));
    AboutBox->Version->setText(Pick("Версия", "Version"));
    AboutBox->Copyright->setText(Pick("Разработчики Орванделя", "Orvandel developers"));
  }

  // The remote computer dialog: its caption is kept apart, because the network
  // listing shows another one meanwhile.
  HandOverCaption = Pick("Передать управление", "Hand over control");
  if (Form5) Form5->Label1->setText(lines(Pick("Введите имя удаленного\rкомпьютера или его IP:", "Input name of remote\rcomputer or the IP:")));

  // The wait dialog: its label repeats its caption.
  if (Form6) {
    Form6->setWindowTitle(Pick("Ждите", "Wait"));
    Form6->Label1->setText(Form6->windowTitle() + Pick(" (работа в сети)", " (networking)"));
    Form6->Button1->setText(Pick("Отключиться", "Disconnect"));
    Form6->Button2->setText(Pick("Напомнить", "Remind"));
  }

  // Alike in both languages: the window caption begins with the new title.
  ShowCaption();
  if (AboutBox) {
    AboutBox->ProductName->setText(title);
    AboutBox->FitLabels();
  }
  if (Form5) {
    Form5->setWindowTitle(HandOverCaption);
    if (Form2) Form5->Button2->setText(Form2->Button2->text());
  }
}

void TForm1::Russian1Click() {
  GameRecord.RussianUI = 1;
  setlng();
  repnls();
}

void TForm1::English1Click() {
  GameRecord.RussianUI = 0;
  setlng();
  repnls();
}

void TForm1::Language1Click() {
  // The mark follows the language that the texts are shown in. Only the chosen
  // language's item is checkable: a style draws an empty box beside an unchecked
  // checkable item, and the other language gets nothing.
  const bool ru = Language::Russian();
  Russian1->setCheckable(ru);
  Russian1->setChecked(ru);
  English1->setCheckable(!ru);
  English1->setChecked(!ru);
}
