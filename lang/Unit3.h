#pragma once

#include <QtCore/QHash>
#include <QtCore/QPoint>
#include <QtWidgets/QDialog>

#include "ui_Unit3.h"

// The about box: the product name, the version, the authors and their two links on
// black. It has no control that takes the keyboard: the keys go to the box itself,
// and the "< OK >" panel plays the OK button.
class TAboutBox : public QDialog, public Ui_TAboutBox {
  Q_OBJECT
 public:
  explicit TAboutBox(QWidget* parent = nullptr);

  // The authors' addresses, the same in both languages.
  static const QString EMail;
  static const QString WebPage;

  void Panel2Click();
  // A key that produces a character closes the box; which one does not matter.
  void FormKeyPress(QChar Key);
  void Label5Click();
  void Label7Click();

  // Sizes the labels to their texts and keeps each line of them inside the frame;
  // the texts change with the language.
  void FitLabels();

  void setVisible(bool visible) override;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Where the labels stand in the layout.
  QHash<QLabel*, QPoint> home_;
};

extern TAboutBox* AboutBox;
