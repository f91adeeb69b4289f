#pragma once

#include <exception>
#include <utility>

#include "platform/Exception.h"
#include "platform/MessageBox.h"

// Runs one event handler. An error that escapes it is shown in the standard error
// box and the rest of the handler is abandoned; the program goes on. Returns
// whether the handler ran to its end.
template <class F>
bool Guarded(F&& handler) {
  try {
    std::forward<F>(handler)();
    return true;
  } catch (const Exception& e) {
    ShowErrorBox(e.Message);
  } catch (const std::exception& e) {
    ShowErrorBox(QString::fromLocal8Bit(e.what()));
  }
  return false;
}
