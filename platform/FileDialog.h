#pragma once

#include <QtCore/QString>

#include <functional>

class QWidget;

// The open and save dialogs of the main window. Like the form library's dialogs
// they keep their settings between showings; FileName is the name last chosen
// (for the save dialog it is also the game's file name).
class TFileDialog {
 public:
  enum Kind { Open, Save };
  explicit TFileDialog(Kind kind) : kind_(kind) {}

  QString FileName;
  QString InitialDir;
  // "Description|*.EXT": one entry.
  QString Filter;
  // Added to a name chosen without an extension.
  QString DefaultExt;

  // Shows the dialog; true when the user chose a file, which is then in FileName as
  // a full path.
  bool Execute(QWidget* owner);

  Kind kind() const { return kind_; }

  // Tests answer the dialogs instead: the answerer gets the dialog and returns the
  // path typed (empty = Cancel). The default extension is then added as it would be.
  using Answerer = std::function<QString(const TFileDialog&)>;
  static void SetAnswerer(Answerer answerer);

 private:
  QString withDefaultExt(const QString& path) const;
  Kind kind_;
};
