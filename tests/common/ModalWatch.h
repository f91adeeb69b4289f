#pragma once

// Answers the modal windows that a command shows, as a player would, from a timer.
// A window still open after ten seconds is closed, so that a test never hangs on it.

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>
#include <QtWidgets/QWidget>

#include <functional>
#include <vector>

// Plays the user at the modal windows that a command shows one after another, as
// Qt's own dialog tests do: each step gets the next modal window once it stands on
// the screen, and answers it (a button, a key). Returns the number of windows
// answered.
inline int AnswerInTurn(const std::function<void()>& command, const std::vector<std::function<void(QWidget*)>>& steps) {
  std::size_t next = 0;
  QPointer<QWidget> answered;
  QTimer poll;
  poll.setInterval(10);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    QWidget* w = QApplication::activeModalWidget();
    if (!w || !w->isVisible() || w == answered || next >= steps.size()) return;
    answered = w;
    steps[next++](w);
  });
  poll.start();
  // After ten seconds, whatever modal window stands is ended, one every tick.
  QTimer guard;
  QObject::connect(&guard, &QTimer::timeout, [&guard] {
    guard.setInterval(50);
    QWidget* w = QApplication::activeModalWidget();
    if (auto* d = qobject_cast<QDialog*>(w))
      d->reject();
    else if (w)
      w->close();
  });
  guard.start(10000);
  command();
  return int(next);
}

// Runs a command that shows a modal window of the kind W, and looks at that window
// once it stands (the look closes it).
template <class W>
bool WhileShown(const std::function<void()>& command, const std::function<void(W*)>& look) {
  bool seen = false;
  AnswerInTurn(command, {[&](QWidget* w) {
                 if (auto* shown = qobject_cast<W*>(w)) {
                   seen = true;
                   look(shown);
                 }
               }});
  return seen;
}
