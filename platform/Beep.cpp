#include "platform/Beep.h"

#include <QtGui/QGuiApplication>
#include <QtWidgets/QApplication>

#include <xcb/xcb.h>

namespace {
int g_beeps = 0;
}

// On X the bell is one small request to the server. Qt's own beep sends each at once,
// a write to the server per beep, which for the beeps of a large capture (one per
// land taken) costs far more than the capture; here the request joins the others
// in the connection's buffer and goes out, in order, when Qt next sends (at the
// latest when the event loop waits). Every beep still rings the server's bell.
void MessageBeep() {
  ++g_beeps;
  if (auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr) {
    if (xcb_connection_t* c = x11->connection()) {
      xcb_bell(c, 0);
      return;
    }
  }
  QApplication::beep();
}

int BeepCount() { return g_beeps; }
