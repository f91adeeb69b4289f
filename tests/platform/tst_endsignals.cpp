// The signals that end the program from outside: each of them is told on the GUI
// thread instead of ending the process, every one that comes, in order; without
// the object the default handling is back.

#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

#include <csignal>
#include <memory>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "common/TestMain.h"
#include "platform/EndSignals.h"

namespace {

bool defaultHandling(int signal) {
  struct sigaction now {};
  ::sigaction(signal, nullptr, &now);
  return now.sa_handler == SIG_DFL;
}

}  // namespace

class TestEndSignals : public QObject {
  Q_OBJECT

 private slots:
  void told_data() {
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM, a logout or a shutdown") << int(SIGTERM);
    QTest::newRow("SIGHUP, the terminal closed") << int(SIGHUP);
    QTest::newRow("SIGINT, Ctrl+C") << int(SIGINT);
  }
  void told() {
    QFETCH(int, signal);
    auto ends = std::make_unique<EndSignals>();
    QSignalSpy spy(ends.get(), &EndSignals::Requested);
    ::raise(signal);
    QVERIFY(spy.wait(5000));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toInt(), signal);
    // Another one, from another thread of the process, and the first again.
    std::thread([signal] { ::kill(::getpid(), signal == SIGTERM ? SIGHUP : SIGTERM); }).join();
    ::raise(signal);
    QTRY_COMPARE(spy.count(), 3);
    QCOMPARE(spy.at(1).at(0).toInt(), signal == SIGTERM ? SIGHUP : SIGTERM);
    QCOMPARE(spy.at(2).at(0).toInt(), signal);
    ends.reset();
    QVERIFY(defaultHandling(signal));
  }

  // A signal ignored before, as nohup ignores SIGHUP, stays ignored.
  void ignoredStaysIgnored() {
    struct sigaction ignore {}, before {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGHUP, &ignore, &before);
    {
      EndSignals ends;
      QSignalSpy spy(&ends, &EndSignals::Requested);
      ::raise(SIGHUP);
      QTest::qWait(100);
      QCOMPARE(spy.count(), 0);
    }
    struct sigaction now {};
    ::sigaction(SIGHUP, &before, &now);
    QVERIFY(now.sa_handler == SIG_IGN);
  }

  // At the very end the process ends as the signal ends it, so that whoever
  // started the program learns how it ended.
  void endsAsSignalled() {
    const pid_t child = ::fork();
    if (child == 0) {
      EndSignals::EndAsSignalled(SIGTERM);
      ::_exit(0);
    }
    QVERIFY(child > 0);
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    QVERIFY(WIFSIGNALED(status));
    QCOMPARE(WTERMSIG(status), SIGTERM);
  }
};

ORV_TEST(TestEndSignals)
#include "tst_endsignals.moc"
