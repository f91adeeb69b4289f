#pragma once

#include <QtWidgets/QDialog>

// The remote computer dialog.
class TForm5 : public QDialog {
  Q_OBJECT
 public:
  explicit TForm5(QWidget* parent = nullptr);
};

extern TForm5* Form5;
// The dialog's caption in the current language.
extern QString HandOverCaption;
