#include "platform/Beep.h"

#include <QtCore/QMetaObject>
#include <QtCore/QRegularExpression>
#include <QtCore/QTimer>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusVariant>
#include <QtGui/QGuiApplication>
#include <QtWidgets/QApplication>

#include <canberra.h>
#include <xcb/xcb.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

int g_beeps = 0;
int g_bells = 0;
bool g_ringing = false;  // a bell rung within the last BellMs
std::atomic<int> g_serverBells{0};
int g_displayBells = 0;

// How long the bell sounds: X's default bell duration.
constexpr int BellMs = 100;

// The X bell, put into Qt's own X connection. Without X (native Wayland) there is
// no bell of the display to ring, and Qt's beep there is silent.
void ringDisplayBell() {
  ++g_displayBells;
  if (auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr) {
    if (xcb_connection_t* c = x11->connection()) {
      xcb_bell(c, 0);
      xcb_flush(c);
      return;
    }
  }
  QApplication::beep();
}

// What the desktop says of event sounds, as its settings portal tells them: whether
// they are on, and the sound theme. Without a portal, or with one that does not
// know these settings: on, with the freedesktop theme.
struct DesktopSounds {
  bool enabled = true;
  QByteArray theme = "freedesktop";
};

QVariant portalSetting(const char* group, const char* key) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return {};
  QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.portal.Desktop"),
                                                     QStringLiteral("/org/freedesktop/portal/desktop"),
                                                     QStringLiteral("org.freedesktop.portal.Settings"),
                                                     QStringLiteral("Read"));
  call << QString::fromLatin1(group) << QString::fromLatin1(key);
  const QDBusMessage reply = bus.call(call, QDBus::Block, 1000);
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return {};
  // The value comes as a variant, which older portals wrap once more.
  QVariant v = reply.arguments().first();
  for (int depth = 0; depth < 2 && v.canConvert<QDBusVariant>(); ++depth) v = v.value<QDBusVariant>().variant();
  return v;
}

DesktopSounds readDesktopSounds() {
  DesktopSounds d;
  const QVariant enabled = portalSetting("org.gnome.desktop.sound", "event-sounds");
  if (enabled.typeId() == QMetaType::Bool) d.enabled = enabled.toBool();
  // A theme is a folder name of the sound themes; a name that is not one is ignored.
  const QString theme = portalSetting("org.gnome.desktop.sound", "theme-name").toString();
  static const QRegularExpression themeName(QStringLiteral("^[A-Za-z0-9][A-Za-z0-9._-]{0,63}$"));
  if (themeName.match(theme).hasMatch()) d.theme = theme.toLatin1();
  return d;
}

// The sound server's side of the bell: one thread of its own connects to the
// server and asks it to play, so that a slow or stuck server never holds up the
// window. A ring that the server cannot take rings the X bell instead; once no
// server could be reached, every later ring does so at once.
class EventSounds {
 public:
  static EventSounds& instance() {
    static EventSounds* sounds = [] {
      auto* s = new EventSounds;
      qAddPostRoutine([] { instance().stop(); });
      return s;
    }();
    return *sounds;
  }

  void Ring() {
    if (absent_) {
      ringDisplayBell();
      return;
    }
    std::lock_guard lock(m_);
    if (!worker_.joinable()) worker_ = std::thread([this] { run(); });
    ++pending_;
    cv_.notify_one();
  }

  void Reset() {
    std::lock_guard lock(m_);
    pending_ = 0;
    reset_ = true;
    absent_ = false;
    cv_.notify_one();
  }

 private:
  // Ends the thread when the application ends. A server that does not let go
  // within a moment is left to the end of the process.
  void stop() {
    {
      std::unique_lock lock(m_);
      quit_ = true;
      cv_.notify_one();
      if (!worker_.joinable()) return;
      if (!cv_.wait_for(lock, std::chrono::seconds(2), [this] { return done_; })) {
        worker_.detach();
        return;
      }
    }
    worker_.join();
  }

  void run() {
    std::unique_lock lock(m_);
    for (;;) {
      cv_.wait(lock, [this] { return quit_ || reset_ || pending_ > 0; });
      if (quit_) break;
      if (reset_) {
        reset_ = false;
        lock.unlock();
        close();
        lock.lock();
        continue;
      }
      --pending_;
      lock.unlock();
      play();
      lock.lock();
    }
    lock.unlock();
    close();
    lock.lock();
    done_ = true;
    cv_.notify_all();
  }

  // Worker thread.
  void play() {
    if (!context_ && !open()) {
      absent_ = true;
      fallBack();
      return;
    }
    const auto now = std::chrono::steady_clock::now();
    if (now - readAt_ > std::chrono::seconds(10)) {
      desktop_ = readDesktopSounds();
      readAt_ = now;
    }
    const int rc = ca_context_play(context_, 0, CA_PROP_EVENT_ID, "bell", CA_PROP_CANBERRA_CACHE_CONTROL, "permanent",
                                   CA_PROP_CANBERRA_XDG_THEME_NAME, desktop_.theme.constData(),
                                   CA_PROP_CANBERRA_ENABLE, desktop_.enabled ? "1" : "0", nullptr);
    if (rc == CA_SUCCESS) {
      ++g_serverBells;
    } else if (rc != CA_ERROR_DISABLED) {  // the desktop wants no event sounds: none
      // The server went away, or the theme has no bell: the X bell rings this time,
      // and the next ring connects anew.
      close();
      fallBack();
    }
  }

  bool open() {
    if (ca_context_create(&context_) != CA_SUCCESS) return false;
    // Only the sound server: without one, the X bell rather than a device of the
    // sound card taken from under the desktop.
    if (ca_context_set_driver(context_, "pulse") != CA_SUCCESS ||
        ca_context_change_props(context_, CA_PROP_APPLICATION_NAME, "Orvandel", CA_PROP_APPLICATION_ID,
                                "org.example.orvandel", CA_PROP_APPLICATION_ICON_NAME, "orvandel", nullptr) != CA_SUCCESS ||
        ca_context_open(context_) != CA_SUCCESS) {
      close();
      return false;
    }
    return true;
  }

  void close() {
    if (context_) ca_context_destroy(context_);
    context_ = nullptr;
  }

  static void fallBack() { QMetaObject::invokeMethod(qApp, ringDisplayBell, Qt::QueuedConnection); }

  std::mutex m_;
  std::condition_variable cv_;
  int pending_ = 0;  // rings asked for and not yet handed to the server
  bool reset_ = false;
  bool quit_ = false;
  bool done_ = false;
  std::thread worker_;
  std::atomic<bool> absent_{false};  // no sound server could be reached
  // The worker's own.
  ca_context* context_ = nullptr;
  DesktopSounds desktop_;
  std::chrono::steady_clock::time_point readAt_{};
};

}  // namespace

// Every beep is counted, but a beep while the bell of an earlier one still sounds
// adds nothing a player could hear: it rings no bell of its own. So a burst of beeps
// in one handler (a capture's beep for every land taken, the reminder's 256) rings
// the bell once, at its start, and the sound server is not handed tens of
// thousands of sounds; beeps further apart than a bell's length each ring.
void MessageBeep() {
  ++g_beeps;
  if (g_ringing || !qApp) return;
  g_ringing = true;
  QTimer::singleShot(BellMs, qApp, [] { g_ringing = false; });
  ++g_bells;
  EventSounds::instance().Ring();
}

int BeepCount() { return g_beeps; }

int BellCount() { return g_bells; }

int SoundServerBells() { return g_serverBells; }

int DisplayBells() { return g_displayBells; }

void ResetSoundServer() {
  if (qApp) EventSounds::instance().Reset();
}
