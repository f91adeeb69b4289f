#include "platform/Beep.h"

#include <QtWidgets/QApplication>

namespace {
int g_beeps = 0;
}

void MessageBeep() {
  ++g_beeps;
  QApplication::beep();
}

int BeepCount() { return g_beeps; }
