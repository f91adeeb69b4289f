#pragma once

// The program's five windows for a GUI test, created as the program creates them,
// in a folder of the test's own, with every message box and file dialog answered
// by the test. When the fixture ends, no window but the main window may be open:
// one left open (a dialog, a box, a menu) fails the test, and is closed.

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QTemporaryDir>

#include <deque>
#include <functional>
#include <memory>

struct ShownBox {
  QString text;
  QString caption;
  unsigned flags;
};

class WindowFixture {
 public:
  // Creates the windows; the main window is shown (and so runs its first show)
  // unless show is false. The program's settings are read from the configuration
  // folder `config` (one of the fixture's own when empty), as at a start.
  explicit WindowFixture(bool show = true, const QStringList& arguments = {}, const QString& config = {});
  ~WindowFixture();

  // The folder the program runs from (holds DEFAULT.ORV), with trailing separator.
  QString programFolder() const;
  // The user's configuration folder of this run.
  QString configFolder() const { return config_; }

  // Every message box shown since the start, in order; the answers queued with
  // answer() are given in turn, else OK / Cancel.
  std::deque<ShownBox> boxes;
  std::deque<int> answers;
  void answer(int button) { answers.push_back(button); }

  // The file dialogs: paths queued here are chosen in turn, an empty one cancels.
  std::deque<QString> fileChoices;

  void showMain();

 private:
  void closeWindowsLeftOpen();
  std::unique_ptr<QTemporaryDir> dir_;
  QString config_;
};
