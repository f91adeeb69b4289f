// Saved games handed over by a later copy of the program: a double click on a saved
// game in a file manager while the game runs starts a second copy, which hands the
// file to this one and ends. This copy comes to the front and opens the file as
// Load does: the save question of a game with a file first, the same errors, a
// network game ended with its notice, a search under way cancelled.

#include <QtCore/QTimer>
#include <QtWidgets/QApplication>

#include <utility>

#include "app/Unit1.h"
#include "net/SendGate.h"
#include "platform/Guard.h"

namespace {

// A file that comes while a dialog or a box stands in front of the window, a menu
// is open or a send is under way waits, and is looked at again this often.
constexpr int RetryMs = 200;

// The window to the front: out of the taskbar if minimised, and what stands in
// front of it (a dialog, a box) with it. Under Wayland the compositor lets a window
// take the focus only with the activation token that the later copy was started
// with; Qt uses the one it finds in the environment.
void comeToFront(QWidget* window, const QByteArray& activationToken) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && w->isMinimized()) w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
  QWidget* front = QApplication::activeModalWidget() ? QApplication::activeModalWidget() : window;
  if (!activationToken.isEmpty()) qputenv("XDG_ACTIVATION_TOKEN", activationToken);
  front->raise();
  front->activateWindow();
}

}  // namespace

void TForm1::GameHandedOver(const QString& path, const QByteArray& activationToken) {
  comeToFront(this, activationToken);
  // Of files handed over faster than they can be opened, the last one is opened.
  handedGame_ = path;
  if (handedGameScheduled_) return;
  handedGameScheduled_ = true;
  QTimer::singleShot(0, this, [this] { openHandedGame(); });
}

void TForm1::openHandedGame() {
  handedGameScheduled_ = false;
  if (handedGame_.isEmpty()) return;
  // Only where a menu command could run.
  if (QApplication::activeModalWidget() || QApplication::activePopupWidget() || transport::SendUnderWay()) {
    handedGameScheduled_ = true;
    QTimer::singleShot(RetryMs, this, [this] { openHandedGame(); });
    return;
  }
  const QString path = std::exchange(handedGame_, QString());
  Guarded([&] {
    endDefaultGameFit();
    if (!CheckFS()) return;
    OpenDialog1.FileName = path;  // as if chosen in the open dialog
    LoadGame(path);
  });
  // One that came while the save question or an error stood is opened next.
  if (!handedGame_.isEmpty() && !handedGameScheduled_) {
    handedGameScheduled_ = true;
    QTimer::singleShot(0, this, [this] { openHandedGame(); });
  }
}
