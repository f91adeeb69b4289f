#pragma once

#include <QtCore/QString>
#include <QtWidgets/QDialog>
#include <QtWidgets/QSpinBox>

#include <array>

#include "game/Levels.h"

// A number field with up/down buttons. Whatever is typed stays in the field until
// it is left; its value is the number in its text brought into the field's range,
// and text that is not a number counts as the minimum.
class TSpinEdit : public QSpinBox {
  Q_OBJECT
 public:
  explicit TSpinEdit(QWidget* parent = nullptr);

  // The value of the text now in the field.
  int Value() const;
  // The value of a text for a field of the range min..max.
  static int ValueOf(const QString& text, int min, int max);

 protected:
  QValidator::State validate(QString& input, int& pos) const override;
  int valueFromText(const QString& text) const override;
  void focusOutEvent(QFocusEvent* event) override;
};

// The layout names TSpinEdit, so it is declared before the layout is included.
#include "ui_Unit2.h"

// The game options dialog: starts a new game or changes the options of the
// running one.
class TForm2 : public QDialog, public Ui_TForm2 {
  Q_OBJECT
 public:
  explicit TForm2(QWidget* parent = nullptr);

  void FormShow();
  void RadioButton2Click();
  void RadioButton6Click();
  void Label4Click();
  void Button1Click();

  void setVisible(bool visible) override;

 protected:
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The skill level buttons, in their order, and the one of a level.
  std::array<QRadioButton*, 3> levelButtons() const;
  QRadioButton* levelButton(Level level) const;
  Level chosenLevel() const;
  // "cols x rows)" of the optimal size for the cell size now selected.
  QString optimalText() const;
  // A click on the optimal-size labels copies the size (a new game only).
  bool labelClicks_ = false;
};

extern TForm2* Form2;
