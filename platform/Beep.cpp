#include "platform/Beep.h"

#include <QtCore/QTimer>
#include <QtGui/QGuiApplication>
#include <QtWidgets/QApplication>

#include <xcb/xcb.h>

namespace {

int g_beeps = 0;
int g_bells = 0;
bool g_ringing = false;  // a bell rung within the last BellMs

// How long the bell sounds: X's default bell duration.
constexpr int BellMs = 100;

void ring() {
  ++g_bells;
  if (auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>()) {
    if (xcb_connection_t* c = x11->connection()) {
      xcb_bell(c, 0);
      xcb_flush(c);
      return;
    }
  }
  QApplication::beep();
}

}  // namespace

// Every beep is counted, but a beep while the bell of an earlier one still sounds
// adds nothing a player could hear: it rings no bell of its own. So a burst of beeps
// in one handler (a capture's beep for every land taken, the reminder's 256) rings
// the bell once, at its start, and the system is not handed tens of thousands of
// bell requests; beeps further apart than a bell's length each ring.
void MessageBeep() {
  ++g_beeps;
  if (g_ringing || !qApp) return;
  g_ringing = true;
  QTimer::singleShot(BellMs, qApp, [] { g_ringing = false; });
  ring();
}

int BeepCount() { return g_beeps; }

int BellCount() { return g_bells; }
