#pragma once

#include <QtWidgets/QDialog>

#include "ui_Unit6.h"

// The wait dialog of network play: stands in front of the main window while this
// copy waits for the partner. It has no close box; "Отключиться" ends the wait.
class TForm6 : public QDialog, public Ui_TForm6 {
  Q_OBJECT
 public:
  explicit TForm6(QWidget* parent = nullptr);

  // "Напомнить": reminds the partner with the message z.
  void Button2Click();
  // The "-" button: minimises the program.
  void Button3Click();
  // Key handler of the dialog and of both buttons (Key 27 Esc; set to 0 when
  // handled): Esc minimises the program, and the wait goes on.
  void Button1KeyPress(QObject* Sender, char& Key);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
};

extern TForm6* Form6;
