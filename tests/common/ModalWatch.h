#pragma once

// Runs a command that shows a modal window, and looks at that window once it
// stands. The look closes the window; one left open is closed after ten seconds,
// so that a test never hangs on it.

#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <functional>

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
