#pragma once

// A sound server of the test's own: a PulseAudio with one null sink in a private
// folder, which this process is pointed at while the fixture lives, and a watch on
// it that counts the streams played (new sink inputs). Sounds played on a null sink
// are heard by nobody, but the server plays them as it would on a sound card.

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

#include "platform/Beep.h"

class SoundServer {
 public:
  SoundServer() : previous_(qgetenv("PULSE_SERVER")), hadPrevious_(qEnvironmentVariableIsSet("PULSE_SERVER")) {}
  ~SoundServer() {
    for (QProcess* p : {&watch_, &server_}) {
      if (p->state() == QProcess::NotRunning) continue;
      p->terminate();
      if (!p->waitForFinished(5000)) {
        p->kill();
        p->waitForFinished(5000);
      }
    }
    if (hadPrevious_)
      qputenv("PULSE_SERVER", previous_);
    else
      qunsetenv("PULSE_SERVER");
    ResetSoundServer();
  }

  // Starts the server and its watch; false, with the reason, where it cannot run.
  bool start() {
    const QString pulseaudio = QStandardPaths::findExecutable(QStringLiteral("pulseaudio"));
    const QString pactl = QStandardPaths::findExecutable(QStringLiteral("pactl"));
    if (pulseaudio.isEmpty() || pactl.isEmpty()) {
      reason = QStringLiteral("no pulseaudio or pactl here (Debian packages pulseaudio, pulseaudio-utils)");
      return false;
    }
    socket_ = dir_.filePath(QStringLiteral("native"));
    QFile script(dir_.filePath(QStringLiteral("server.pa")));
    if (!script.open(QIODevice::WriteOnly)) return fail(QStringLiteral("cannot write the server's script"));
    script.write("load-module module-null-sink sink_name=orvtest\n"
                 "load-module module-native-protocol-unix auth-anonymous=1 socket=" +
                 QFile::encodeName(socket_) + "\n");
    script.close();

    QProcessEnvironment env;
    env.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH"));
    env.insert(QStringLiteral("HOME"), dir_.path());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir_.path());
    server_.setProcessEnvironment(env);
    server_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    server_.setStandardOutputFile(QProcess::nullDevice());
    server_.start(pulseaudio, {QStringLiteral("-n"), QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"),
                               QStringLiteral("--disallow-exit"), QStringLiteral("--use-pid-file=no"),
                               QStringLiteral("--disable-shm=yes"), QStringLiteral("--log-level=error"),
                               QStringLiteral("-F"), script.fileName()});
    if (!server_.waitForStarted(10000)) return fail(QStringLiteral("pulseaudio does not start"));
    QElapsedTimer t;
    t.start();
    while (!QFile::exists(socket_)) {
      if (server_.state() == QProcess::NotRunning || t.elapsed() > 15000)
        return fail(QStringLiteral("pulseaudio did not open its socket"));
      QTest::qWait(20);
    }

    env.insert(QStringLiteral("PULSE_SERVER"), address());
    watch_.setProcessEnvironment(env);
    watch_.start(pactl, {QStringLiteral("subscribe")});
    if (!watch_.waitForStarted(10000)) return fail(QStringLiteral("pactl does not start"));
    // The watch is ready once it reports a change that the test makes.
    QProcess change;
    change.setProcessEnvironment(env);
    for (int tries = 0; !changeSeen_; ++tries) {
      if (t.elapsed() > 15000) return fail(QStringLiteral("the watch on the sound server does not report"));
      const QString volume = tries % 2 ? QStringLiteral("40%") : QStringLiteral("60%");  // a change every time
      change.start(pactl, {QStringLiteral("set-sink-volume"), QStringLiteral("orvtest"), volume});
      change.waitForFinished(5000);
      QTest::qWait(50);
      read();
    }

    qputenv("PULSE_SERVER", QFile::encodeName(address()));
    ResetSoundServer();
    return true;
  }

  QString address() const { return QStringLiteral("unix:") + socket_; }

  // The streams played on the server since it started.
  int streams() {
    read();
    return streams_;
  }

  // Waits until at least n streams were played, at most ms milliseconds.
  bool waitForStreams(int n, int ms = 10000) {
    QElapsedTimer t;
    t.start();
    while (streams() < n && t.elapsed() < ms) QTest::qWait(20);
    return streams() >= n;
  }

  QString reason;

 private:
  bool fail(const QString& why) {
    reason = why;
    return false;
  }

  // Takes the watch's lines: "Event 'new' on sink-input #3", "Event 'change' on sink #0"...
  void read() {
    seen_ += watch_.readAllStandardOutput();
    int nl;
    while ((nl = seen_.indexOf('\n')) >= 0) {
      const QByteArray line = seen_.left(nl);
      if (line.contains("'new' on sink-input")) ++streams_;
      if (line.contains("on sink #")) changeSeen_ = true;
      seen_.remove(0, nl + 1);
    }
  }

  QTemporaryDir dir_;
  QString socket_;
  QProcess server_;
  QProcess watch_;
  QByteArray seen_;  // what the watch said that is not a whole line yet
  bool changeSeen_ = false;
  int streams_ = 0;
  QByteArray previous_;
  bool hadPrevious_;
};
