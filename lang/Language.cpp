#include "app/Unit1.h"
#include "board/BoardView.h"
#include "game/GameRecord.h"
#include "platform/Application.h"

// Temporary fixed English captions until the language switch lands.
void TForm1::setlng() {
  Application::SetTitle(QStringLiteral("Orvandel"));
  N1->setTitle(QStringLiteral("&Game"));
  N2->setText(QStringLiteral("&New..."));
  N3->setText(QStringLiteral("&Load..."));
  N4->setText(QStringLiteral("&Save"));
  N5->setText(QStringLiteral("Save &as..."));
  N16->setText(QStringLiteral("&Options..."));
  N7->setText(QStringLiteral("E&xit"));
  N8->setTitle(QStringLiteral("&Network"));
  N9->setText(QStringLiteral("&Hand over control to..."));
  N10->setText(QStringLiteral("&Take over control"));
  N17->setText(QStringLiteral("&Disconnect"));
  N11->setTitle(QStringLiteral("&Help"));
  N12->setText(QStringLiteral("Help &Russian"));
  N12->setShortcut(QKeySequence());
  HelpEnglish1->setText(QStringLiteral("&Contents"));
  HelpEnglish1->setShortcut(QKeySequence(Qt::Key_F1));
  N14->setText(QStringLiteral("&About"));
  TurnPrefix = QStringLiteral("Turn ");
  setWindowTitle(Application::Title());
}

void TForm1::Russian1Click() {}
void TForm1::English1Click() {}
void TForm1::Language1Click() {}
