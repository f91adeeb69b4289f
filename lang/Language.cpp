#include <QtCore/QFileInfo>
#include <QtGui/QKeySequence>

#include "app/Unit1.h"
#include "board/BoardView.h"
#include "game/GameRecord.h"
#include "lang/Unit3.h"
#include "net/Unit5.h"
#include "net/Unit6.h"
#include "platform/Application.h"
#include "setup/Unit2.h"

namespace {

bool russian() { return GameRecord.RussianUI != 0; }

// The text of the current language.
QString pick(const char* ru, const char* en) { return QString::fromUtf8(russian() ? ru : en); }

// A label shows each carriage return of its text as a line break.
QString lines(const QString& text) {
  QString s = text;
  s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return s;
}

}  // namespace

void TForm1::setlng() {
  // The application title first: the captions below begin with it.
  Application::SetTitle(pick("Орвандель", "Orvandel"));
  const QString title = Application::Title();

  // The main menu. The language menu, the separators and the other shortcuts are
  // the same in both languages. The help of the current language is the contents
  // and carries F1.
  N1->setTitle(pick("&Игра", "&Game"));
  N2->setText(pick("&Новая...", "&New..."));
  N3->setText(pick("&Загрузить...", "&Load..."));
  N4->setText(pick("&Сохранить", "&Save"));
  N5->setText(pick("Сохранить &как...", "Save &as..."));
  N16->setText(pick("&Параметры...", "&Options..."));
  N7->setText(pick("В&ыход", "E&xit"));
  N8->setTitle(pick("&Сеть", "&Network"));
  N9->setText(pick("&Передать управление...", "&Hand over control to..."));
  N10->setText(pick("П&ринять управление", "&Take over control"));
  N17->setText(pick("&Отключиться", "&Disconnect"));
  N11->setTitle(pick("С&правка", "&Help"));
  N12->setText(pick("&Содержание", "Help &Russian"));
  HelpEnglish1->setText(pick("Help &English", "&Contents"));
  // The key moves off one item before it lands on the other, so it never
  // belongs to both.
  if (russian()) {
    HelpEnglish1->setShortcut(QKeySequence());
    N12->setShortcut(QKeySequence(Qt::Key_F1));
  } else {
    N12->setShortcut(QKeySequence());
    HelpEnglish1->setShortcut(QKeySequence(Qt::Key_F1));
  }
  N14->setText(pick("&О программе", "&About"));

  TurnPrefix = pick("Ходит ", "Turn ");

  // The options dialog.
  if (Form2) {
    Form2->setWindowTitle(title + pick(" - Настройка игры", " - Game options"));
    Form2->GroupBox1->setTitle(pick("Тип игры", "Game type"));
    Form2->GroupBox2->setTitle(pick("Уровень сложности", "Skill level"));
    Form2->GroupBox3->setTitle(pick("Первым ходит", "First  moves"));
    Form2->GroupBox4->setTitle(pick("Размер клеток", "Size of cells"));
    Form2->GroupBox5->setTitle(pick("Размер поля", "Field's size"));
    Form2->GroupBox6->setTitle(pick("Изначально земель", "Number of lands at start"));
    Form2->RadioButton1->setText(pick("Игрок - Игрок", "Player - Player"));
    Form2->RadioButton2->setText(pick("Игрок - Компьютер", "Player - Computer"));
    Form2->RadioButton3->setText(pick("Очень - очень легкий", "Very - very easy"));
    Form2->RadioButton10->setText(pick("Средний", "Medium"));
    Form2->RadioButton11->setText(pick("Сильный", "Strong"));
    Form2->RadioButton4->setText(pick("Синий", "Blue"));
    Form2->RadioButton5->setText(pick("Красный", "Red"));
    Form2->RadioButton6->setText(pick("Крупный (2x)", "Large (2x)"));
    Form2->RadioButton7->setText(pick("Мелкий   (1x)", "Small (1x)"));
    Form2->RadioButton8->setText(pick("По одной (1)", "By one (1)"));
    Form2->RadioButton9->setText(pick("По две (2)", "By two (2)"));
    Form2->CheckBox1->setText(pick("Звук", "Sound"));
    Form2->Label3->setText(pick("(Оптимально:", "(Optimally:"));
    Form2->Label1->setText(lines(pick("Если кто-то сможет написать\rалгоритм для компьютера, то\rя постараюсь вставить его в\r"
                                      "игру вместе с\rблагодарностями автору",
                                      "If someone is able to write\ran algorithm for the computer,\rI'll try to integrate it into my\r"
                                      "game with the great thanks\rto the author")));
    Form2->Button2->setText(pick("Отмена", "Cancel"));
  }

  // The about box.
  if (AboutBox) {
    AboutBox->setWindowTitle(title + pick(" - О программе", " - About"));
    AboutBox->Version->setText(pick("Версия", "Version"));
    AboutBox->Copyright->setText(pick("Разработчики Орванделя", "Orvandel developers"));
  }

  // The remote computer dialog: its caption is kept apart, because the network
  // listing shows another one meanwhile.
  HandOverCaption = pick("Передать управление", "Hand over control");
  if (Form5) Form5->Label1->setText(lines(pick("Введите имя удаленного\rкомпьютера или его IP:", "Input name of remote\rcomputer or the IP:")));

  // The wait dialog: its label repeats its caption.
  if (Form6) {
    Form6->setWindowTitle(pick("Ждите", "Wait"));
    Form6->Label1->setText(Form6->windowTitle() + pick(" (работа в сети)", " (networking)"));
    Form6->Button1->setText(pick("Отключиться", "Disconnect"));
    Form6->Button2->setText(pick("Напомнить", "Remind"));
  }

  // Alike in both languages.
  const QString& fileName = SaveDialog1.FileName;
  setWindowTitle(fileName.isEmpty() ? title : title + QStringLiteral(" - ") + QFileInfo(fileName).fileName());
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
  // Any flag other than 0 reads as Russian everywhere, so the mark follows suit.
  Russian1->setChecked(GameRecord.RussianUI != 0);
  English1->setChecked(GameRecord.RussianUI == 0);
}
