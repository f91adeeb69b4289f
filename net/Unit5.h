#pragma once

#include <QtWidgets/QDialog>

#include "ui_Unit5.h"

struct TNetResource;
class QTreeWidget;
class QTreeWidgetItem;

// The remote computer dialog: asks for the partner computer of a hand-over and
// offers the computers of the network in its drop-down list.
class TForm5 : public QDialog, public Ui_TForm5 {
  Q_OBJECT
 public:
  explicit TForm5(QWidget* parent = nullptr);

  // Key handler of Button1, Button2 and ComboBox1 (Key 27 Esc, 13 Enter; set to 0
  // when handled): Esc closes the dialog as Cancel, Enter in the combo box presses
  // OK.
  void Button1KeyPress(QObject* Sender, char& Key);
  // The combo box has received the focus: lists the network's computers into its
  // drop-down list; the typed text stays.
  void ComboBox1Enter();
  // Fills TreeView1 with the whole network.
  void LoadNetResources();
  // Adds the network's resources one level below Resource (the top of the network
  // when null) under Parent (top level of Nodes when null), each container's own
  // resources below it before the next.
  void EnumSubResources(QTreeWidget* Nodes, QTreeWidgetItem* Parent, const TNetResource* Resource);

  void setVisible(bool visible) override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  bool listing_ = false;
  bool showing_ = false;  // the show hands the focus back to the control that had it
};

extern TForm5* Form5;
// The dialog's caption in the current language.
extern QString HandOverCaption;
