#pragma once

// The signals that end a program from outside: SIGTERM (a logout, a shutdown, a
// kill), SIGHUP (its terminal closed) and SIGINT (Ctrl+C). Instead of ending the
// process at once, each of them is told on the thread that made this object (the
// GUI thread), so that the program ends in its own way. The handlers themselves do
// nothing but write the signal's number into a pipe, which that thread reads. A
// signal that was ignored when the program started (nohup) stays ignored.

#include <QtCore/QObject>

class QSocketNotifier;

class EndSignals : public QObject {
  Q_OBJECT
 public:
  // Installs the handlers; there is at most one such object at a time.
  explicit EndSignals(QObject* parent = nullptr);
  // Gives the signals it handles their handling from before it back.
  ~EndSignals() override;

  // Ends the process as `signal` ends it by default, once the program has done
  // what it does at such an end, so that whoever started it learns how it ended.
  static void EndAsSignalled(int signal);

 signals:
  // A signal has come (each one that comes, in turn).
  void Requested(int signal);

 private:
  void readPipe();
  int fds_[2] = {-1, -1};
  bool handled_[3] = {};
  QSocketNotifier* notifier_ = nullptr;
};
