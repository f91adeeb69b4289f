#include "platform/MessageBox.h"

#include <QtGui/QFontMetrics>
#include <QtGui/QWindow>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpacerItem>

#include <algorithm>

#include "platform/Application.h"

namespace {
MessageBoxAnswerer g_answerer;
ErrorTextTranslator g_errorTexts;

// What a window manager puts beside the caption in a title bar: the window's icon,
// its buttons and the padding between them.
constexpr int TitleBarRoom = 140;

// A box is at least as wide as its caption needs, so that the window manager never
// shortens the caption. Title bars commonly use a bold face of the desktop's font.
void fitCaption(QMessageBox& box, const QString& caption) {
  QFont titleFont = QApplication::font();
  titleFont.setBold(true);
  const int needed = QFontMetrics(titleFont).horizontalAdvance(caption) + TitleBarRoom;
  auto* grid = qobject_cast<QGridLayout*>(box.layout());
  if (!grid) return;
  const QMargins m = grid->contentsMargins();
  const int width = std::max(0, needed - m.left() - m.right());
  grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Minimum), grid->rowCount(), 0, 1,
                grid->columnCount());
}

// The box stands centred on its owner window; before that window stands on the
// screen (an error of the start-up, a program that is minimised), or without one,
// it stands centred on the screen.
class TMessageBox : public QMessageBox {
 public:
  using QMessageBox::QMessageBox;

 protected:
  void showEvent(QShowEvent* event) override {
    QMessageBox::showEvent(event);  // takes its final size
    const QWidget* owner = parentWidget();
    const QWindow* ownerWindow = owner ? owner->window()->windowHandle() : nullptr;
    if (!ownerWindow || !ownerWindow->isExposed() || owner->window()->isMinimized())
      Application::CentreOnScreen(this);
  }
};

}  // namespace

void SetMessageBoxAnswerer(MessageBoxAnswerer answerer) { g_answerer = std::move(answerer); }

int MessageBoxCaption(const QString& text, const QString& caption, unsigned flags) {
  if (g_answerer) return g_answerer(text, caption, flags);

  TMessageBox box(Application::MainWindow());
  box.setObjectName(QStringLiteral("MessageBox"));
  box.setWindowTitle(caption);
  box.setText(text);
  switch (flags & 0xF0) {
    case MB_ICONERROR: box.setIcon(QMessageBox::Critical); break;
    case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
    case MB_ICONWARNING: box.setIcon(QMessageBox::Warning); break;
    case MB_ICONINFORMATION: box.setIcon(QMessageBox::Information); break;
    default: box.setIcon(QMessageBox::NoIcon); break;
  }
  const unsigned buttons = flags & 0x0F;
  const bool second = (flags & MB_DEFBUTTON2) != 0;
  if (buttons == MB_YESNOCANCEL) {
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    box.setDefaultButton(second ? QMessageBox::No : QMessageBox::Yes);
    box.setEscapeButton(QMessageBox::Cancel);
  } else if (buttons == MB_YESNO) {
    // Closing the box answers No.
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    box.setDefaultButton(second ? QMessageBox::No : QMessageBox::Yes);
    box.setEscapeButton(QMessageBox::No);
  } else {
    box.setStandardButtons(QMessageBox::Ok);
  }
  fitCaption(box, caption);
  box.exec();
  const QAbstractButton* clicked = box.clickedButton();
  switch (box.standardButton(const_cast<QAbstractButton*>(clicked))) {
    case QMessageBox::Yes: return IDYES;
    case QMessageBox::No: return IDNO;
    case QMessageBox::Ok: return IDOK;
    default: return buttons == MB_YESNOCANCEL ? IDCANCEL : buttons == MB_YESNO ? IDNO : IDOK;
  }
}

int MessageBox(const QString& text, unsigned flags) { return MessageBoxCaption(text, Application::Title(), flags); }

void SetErrorTextTranslator(ErrorTextTranslator translator) { g_errorTexts = std::move(translator); }

void ShowErrorBox(const QString& text) {
  MessageBox((g_errorTexts ? g_errorTexts(text) : text) + QLatin1Char('.'), MB_OK | MB_ICONERROR);
}
