#include "net/Unit6.h"

#include <QtGui/QCloseEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QScreen>

#include "app/Unit1.h"
#include "net/HandOverMessages.h"
#include "net/Transport.h"
#include "platform/Application.h"
#include "platform/Guard.h"

TForm6* Form6 = nullptr;

TForm6::TForm6(QWidget* parent) : QDialog(parent) {
  setupUi(this);
  // A title, and no buttons on it.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  SpeedButton1->setToolTipDuration(Application::HintHidePause());
  connect(Button2, &QPushButton::clicked, this, [this] { Guarded([this] { Button2Click(); }); });
  connect(SpeedButton1, &QToolButton::clicked, this, [this] { Guarded([this] { Button3Click(); }); });
  for (QWidget* w : {static_cast<QWidget*>(this), static_cast<QWidget*>(Button1), static_cast<QWidget*>(Button2)})
    w->installEventFilter(this);
}

void TForm6::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Centred on the screen of the main window, at every show.
  if (!event->spontaneous()) Application::CentreOnScreen(this);
}

// Only the program closes the wait (done/accept/reject); a close request from the
// window system is refused.
void TForm6::closeEvent(QCloseEvent* event) { event->ignore(); }

bool TForm6::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
    char key = 27;
    Guarded([&] { Button1KeyPress(watched, key); });
    if (key == 0) return true;
  }
  return QDialog::eventFilter(watched, event);
}

void TForm6::Button1KeyPress(QObject*, char& Key) {
  if (Key == 27) {
    Key = 0;
    Application::Minimize();
  }
}

void TForm6::Button2Click() {
  if (Form1 && Form1->NMMsg1) Form1->NMMsg1->SendText(handover::Reminder);
}

void TForm6::Button3Click() { Application::Minimize(); }
