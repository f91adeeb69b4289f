#include "platform/MessageBox.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>

#include "platform/Application.h"

namespace {
MessageBoxAnswerer g_answerer;
}

void SetMessageBoxAnswerer(MessageBoxAnswerer answerer) { g_answerer = std::move(answerer); }

int MessageBoxCaption(const QString& text, const QString& caption, unsigned flags) {
  if (g_answerer) return g_answerer(text, caption, flags);

  QMessageBox box(Application::MainWindow());
  box.setWindowTitle(caption);
  box.setText(text);
  switch (flags & 0xF0) {
    case MB_ICONERROR: box.setIcon(QMessageBox::Critical); break;
    case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
    case MB_ICONINFORMATION: box.setIcon(QMessageBox::Information); break;
    default: box.setIcon(QMessageBox::NoIcon); break;
  }
  if ((flags & 0x0F) == MB_YESNOCANCEL) {
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    box.setDefaultButton(QMessageBox::Yes);
    box.setEscapeButton(QMessageBox::Cancel);
  } else {
    box.setStandardButtons(QMessageBox::Ok);
  }
  box.exec();
  const QAbstractButton* clicked = box.clickedButton();
  switch (box.standardButton(const_cast<QAbstractButton*>(clicked))) {
    case QMessageBox::Yes: return IDYES;
    case QMessageBox::No: return IDNO;
    case QMessageBox::Ok: return IDOK;
    default: return (flags & 0x0F) == MB_YESNOCANCEL ? IDCANCEL : IDOK;
  }
}

int MessageBox(const QString& text, unsigned flags) { return MessageBoxCaption(text, Application::Title(), flags); }

void ShowErrorBox(const QString& text) { MessageBox(text + QLatin1Char('.'), MB_OK | MB_ICONERROR); }
