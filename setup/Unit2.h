#pragma once

#include <QtWidgets/QDialog>

// The game options dialog.
class TForm2 : public QDialog {
  Q_OBJECT
 public:
  explicit TForm2(QWidget* parent = nullptr);
};

extern TForm2* Form2;
