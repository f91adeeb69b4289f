#pragma once

// Runs a command that shows a modal window, and looks at that window once it
// stands. The look closes the window; one left open is closed after ten seconds,
// so that a test never hangs on it.

#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <QtCore/QPointer>

#include <functional>
#include <vector>

template <class W>
bool WhileShown(const std::function<void()>& command, const std::function<void(W*)>& look) {
  bool seen = false;
  QTimer poll;
  poll.setInterval(10);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (auto* w = qobject_cast<W*>(QApplication::activeModalWidget()); w && w->isVisible() && !seen) {
      seen = true;
      look(w);
    }
  });
  poll.start();
  QTimer guard;
  guard.setSingleShot(true);
  QObject::connect(&guard, &QTimer::timeout, [] {
    if (QWidget* w = QApplication::activeModalWidget()) w->close();
  });
  guard.start(10000);
  command();
  return seen;
}

// Plays the user at the modal windows that a command shows one after another, as
// Qt's own dialog tests do: each step gets the next modal window once it stands on
// the screen, and answers it (a button, a key). A window that is still open after
// ten seconds is closed, so that a test never hangs. Returns the number of windows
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
  QTimer guard;
  guard.setSingleShot(true);
  QObject::connect(&guard, &QTimer::timeout, [] {
    while (QWidget* w = QApplication::activeModalWidget()) w->close();
  });
  guard.start(10000);
  command();
  return int(next);
}
