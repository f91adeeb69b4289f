#include "lang/Unit3.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QScreen>

#include <algorithm>
#include <vector>

#include "platform/Application.h"
#include "platform/Guard.h"
#include "platform/Shell.h"
#include "res/ResAnchor.h"

TAboutBox* AboutBox = nullptr;

const QString TAboutBox::EMail = QStringLiteral("orvandel@example.org");
const QString TAboutBox::WebPage = QStringLiteral("https://orvandel.example.org/");

TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent) {
  setupUi(this);
  // A fixed dialog frame with a close box only.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
  setFixedSize(367, 251);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::black);
  setPalette(pal);
  setAutoFillBackground(true);
  QFont f(QStringLiteral("MS Sans Serif"));
  f.setPixelSize(14);
  setFont(f);

  ProgramIcon->setPixmap(::ProgramIcon().pixmap(32, 32));

  for (QWidget* w : findChildren<QWidget*>()) w->setFocusPolicy(Qt::NoFocus);
  setFocusPolicy(Qt::StrongFocus);
  for (QWidget* w : {static_cast<QWidget*>(Panel2), static_cast<QWidget*>(Label5), static_cast<QWidget*>(Label7)})
    w->installEventFilter(this);
  FitLabels();
}

void TAboutBox::Panel2Click() { close(); }

void TAboutBox::FormKeyPress(QChar) { close(); }

void TAboutBox::Label5Click() {
  ShellExecute(Application::MainWindow(), QString(), QStringLiteral("mailto:") + EMail + QStringLiteral("?Subject=Orvandel"),
               QString(), QString(), SW_SHOWNOACTIVATE);
}

void TAboutBox::Label7Click() {
  ShellExecute(Application::MainWindow(), QString(), WebPage, QString(), QString(), SW_SHOWNOACTIVATE);
}

void TAboutBox::keyPressEvent(QKeyEvent* event) {
  // Enter, Esc, space, letters and digits produce a character; arrows and Shift do
  // not, nor does Delete.
  const QString text = event->text();
  if (text.isEmpty() || text.at(0) == QChar(0x7F)) {
    event->ignore();
    return;
  }
  event->accept();
  Guarded([&] { FormKeyPress(text.at(0)); });
}

bool TAboutBox::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonRelease) {
    auto* me = static_cast<QMouseEvent*>(event);
    auto* w = static_cast<QWidget*>(watched);
    if (me->button() == Qt::LeftButton && w->rect().contains(me->position().toPoint())) {
      if (watched == Panel2) Guarded([this] { Panel2Click(); });
      if (watched == Label5) Guarded([this] { Label5Click(); });
      if (watched == Label7) Guarded([this] { Label7Click(); });
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void TAboutBox::FitLabels() {
  ensurePolished();
  // Labels that take the size of their text; Copyright keeps its fixed width.
  for (QLabel* l : {ProductName, Version, Label1, Label3, Label2, Label4, Label5, Label6, Label7}) {
    l->ensurePolished();
    l->resize(l->sizeHint());
  }
  // A line that would run past the frame moves left as a whole, not past its
  // leftmost place (the product name stays clear of the icon).
  const int right = Panel1->contentsRect().right() - 6;
  struct Line {
    std::vector<QLabel*> labels;
    int minLeft;
  };
  const int iconRight = ProgramIcon->geometry().right() + 4;
  const Line lines[] = {{{ProductName}, iconRight}, {{Version, Label1}, 4}, {{Label3}, 4}, {{Copyright, Label2}, 4},
                        {{Label4, Label5}, 4}, {{Label6, Label7}, 4}};
  for (const Line& line : lines) {
    // Start from the places of the layout each time, as the texts may have shrunk.
    for (QLabel* l : line.labels) {
      if (!home_.contains(l)) home_.insert(l, l->pos());
      l->move(home_.value(l));
    }
    const int overflow = line.labels.back()->geometry().right() - right;
    const int room = line.labels.front()->x() - line.minLeft;
    const int shift = std::min(std::max(overflow, 0), std::max(room, 0));
    for (QLabel* l : line.labels) l->move(l->x() - shift, l->y());
  }
}

void TAboutBox::showEvent(QShowEvent* event) {
  FitLabels();
  QDialog::showEvent(event);
}

void TAboutBox::setVisible(bool visible) {
  // Centred on the screen of the main window.
  if (visible && !isVisible()) Application::CentreOnScreen(this);
  QDialog::setVisible(visible);
}
