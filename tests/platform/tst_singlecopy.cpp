// The single-copy rule with real processes: each probe takes the lock as the game's
// start does and holds it until the test closes its input.

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

#include <memory>
#include <vector>

#include "common/TestMain.h"
#include "platform/SingleCopy.h"

class TestSingleCopy : public QObject {
  Q_OBJECT

  std::unique_ptr<QTemporaryDir> runtime_;
  std::vector<std::unique_ptr<QProcess>> probes_;

  // Starts a probe in the private runtime folder and returns it with its outcome.
  QProcess* start(QString& outcome) {
    auto p = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime_->path());
    p->setProcessEnvironment(env);
    p->start(QCoreApplication::applicationDirPath() + QStringLiteral("/singlecopy_probe"), {});
    outcome.clear();
    if (!p->waitForStarted(10000)) return nullptr;
    while (!p->canReadLine() && p->waitForReadyRead(10000)) {
    }
    outcome = QString::fromLatin1(p->readLine()).trimmed();
    probes_.push_back(std::move(p));
    return probes_.back().get();
  }

  // Ends a probe: its input closes and it exits, giving up what it held.
  static bool end(QProcess* p) {
    p->closeWriteChannel();
    return p->waitForFinished(10000);
  }

 private slots:
  void init() {
    runtime_ = std::make_unique<QTemporaryDir>();
    QVERIFY(runtime_->isValid());
    QVERIFY(QFile::setPermissions(runtime_->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
  }

  void cleanup() {
    for (auto& p : probes_) {
      p->closeWriteChannel();
      if (!p->waitForFinished(10000)) p->kill();
    }
    probes_.clear();
    runtime_.reset();
  }

  // The first copy runs; a second is refused; a third, started while the refused
  // second still shows its refusal, is refused even after the first has ended.
  // Once every copy has ended, the next start runs again.
  void onlyOneCopy() {
    QString outcome;
    QProcess* first = start(outcome);
    QVERIFY(first);
    QCOMPARE(outcome, QStringLiteral("acquired"));
    QVERIFY(QFile::exists(runtime_->filePath(QStringLiteral("MYPROGRAM_CHECKEXIST.lock"))));

    QProcess* second = start(outcome);
    QVERIFY(second);
    QCOMPARE(outcome, QStringLiteral("refused"));

    QVERIFY(end(first));
    QCOMPARE(first->exitCode(), 0);

    QProcess* third = start(outcome);
    QVERIFY(third);
    QCOMPARE(outcome, QStringLiteral("refused"));

    QVERIFY(end(second));
    QCOMPARE(second->exitCode(), 3);
    QVERIFY(end(third));

    QVERIFY(start(outcome));
    QCOMPARE(outcome, QStringLiteral("acquired"));
  }

  // A copy that ends without a word (killed) gives the rule up all the same.
  void killedCopyFreesTheRule() {
    QString outcome;
    QProcess* first = start(outcome);
    QVERIFY(first);
    QCOMPARE(outcome, QStringLiteral("acquired"));
    first->kill();
    QVERIFY(first->waitForFinished(10000));
    QVERIFY(start(outcome));
    QCOMPARE(outcome, QStringLiteral("acquired"));
  }

  // The lock lives in the user's runtime folder, else in the temp folder.
  void lockPath() {
    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", runtime_->path().toLocal8Bit());
    QCOMPARE(SingleCopy::LockPath(QStringLiteral("MYPROGRAM_CHECKEXIST")),
             runtime_->path() + QStringLiteral("/MYPROGRAM_CHECKEXIST.lock"));
    qputenv("XDG_RUNTIME_DIR", (runtime_->path() + QStringLiteral("/missing")).toLocal8Bit());
    QCOMPARE(SingleCopy::LockPath(QStringLiteral("E")), QDir(QDir::tempPath()).filePath(QStringLiteral("E.lock")));
    qunsetenv("XDG_RUNTIME_DIR");
    QCOMPARE(SingleCopy::LockPath(QStringLiteral("E")), QDir(QDir::tempPath()).filePath(QStringLiteral("E.lock")));
    if (saved.isNull()) qunsetenv("XDG_RUNTIME_DIR");
    else qputenv("XDG_RUNTIME_DIR", saved);
  }

  // A link planted where the lock file goes is not followed: nothing is created or
  // truncated at its target, and the game still starts.
  void plantedLinkNotFollowed() {
    QTemporaryDir elsewhere;
    const QString target = elsewhere.filePath(QStringLiteral("victim"));
    QVERIFY(QFile::link(target, runtime_->filePath(QStringLiteral("MYPROGRAM_CHECKEXIST.lock"))));
    QString outcome;
    QVERIFY(start(outcome));
    QCOMPARE(outcome, QStringLiteral("acquired"));
    QVERIFY(!QFile::exists(target));
  }
};

ORV_TEST(TestSingleCopy)

#include "tst_singlecopy.moc"
