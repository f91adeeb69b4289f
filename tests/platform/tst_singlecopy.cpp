// The single-copy rule with real processes: each probe takes the lock as the game's
// start does and holds it until the test closes its input. The copy that runs takes
// the saved games that later copies hand over, from its own user only.

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtNetwork/QLocalServer>
#include <QtNetwork/QLocalSocket>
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
  QProcess* start(QString& outcome, const QStringList& args = {}, const QString& folder = {}) {
    auto p = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime_->path());
    p->setProcessEnvironment(env);
    if (!folder.isEmpty()) p->setWorkingDirectory(folder);
    p->start(QCoreApplication::applicationDirPath() + QStringLiteral("/singlecopy_probe"), args);
    outcome.clear();
    if (!p->waitForStarted(10000)) return nullptr;
    outcome = line(p.get());
    probes_.push_back(std::move(p));
    return probes_.back().get();
  }

  // The probe's next line of output.
  static QString line(QProcess* p) {
    while (!p->canReadLine() && p->waitForReadyRead(10000)) {
    }
    return QString::fromLocal8Bit(p->readLine()).trimmed();
  }

  // A first copy that runs and takes what later copies hand over.
  QProcess* running() {
    QString outcome;
    QProcess* first = start(outcome);
    if (!first || outcome != QLatin1String("acquired") || line(first) != QLatin1String("listening")) return nullptr;
    return first;
  }

  QString socketPath() const { return runtime_->filePath(QStringLiteral("MYPROGRAM_CHECKEXIST.socket")); }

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

  // A copy that ends without a word (killed) gives the rule up all the same, and
  // the next copy takes over its socket.
  void killedCopyFreesTheRule() {
    QString outcome;
    QProcess* first = running();
    QVERIFY(first);
    first->kill();
    QVERIFY(first->waitForFinished(10000));
    QVERIFY(QFile::exists(socketPath()));  // the killed copy's socket is left behind
    QProcess* next = start(outcome);
    QVERIFY(next);
    QCOMPARE(outcome, QStringLiteral("acquired"));
    QCOMPARE(line(next), QStringLiteral("listening"));
  }

  // A later copy started with a file hands it to the copy that runs, as an absolute
  // path, with its activation token, and ends.
  void laterCopyHandsItsFileOver_data() {
    QTest::addColumn<QString>("token");
    QTest::addColumn<QString>("arrives");
    QTest::newRow("with an activation token") << "wayland-token_42" << "wayland-token_42";
    QTest::newRow("without a token") << "" << "-";
    QTest::newRow("a token that may not go on") << "two words" << "-";
  }
  void laterCopyHandsItsFileOver() {
    QFETCH(QString, token);
    QFETCH(QString, arrives);
    QProcess* first = running();
    QVERIFY(first);
    QTemporaryDir games;
    QVERIFY(QDir(games.path()).mkpath(QStringLiteral("sub")));
    QString outcome;
    QProcess* later = start(outcome, {QStringLiteral("hand"), QStringLiteral("sub/Мой бой.ORV"), token}, games.path());
    QVERIFY(later);
    QCOMPARE(outcome, QStringLiteral("refused"));
    QCOMPARE(line(later), QStringLiteral("handed"));
    QVERIFY(later->waitForFinished(10000));
    QCOMPARE(later->exitCode(), 0);
    QCOMPARE(line(first), QStringLiteral("file %1/sub/Мой бой.ORV %2").arg(games.path(), arrives));
  }

  // Nobody takes the file: no copy runs, or the copy that holds the lock does not
  // listen (a refused copy still showing its refusal). The later copy is told so.
  void nobodyTakesTheFile() {
    QString outcome;
    QProcess* alone = start(outcome, {QStringLiteral("hand"), QStringLiteral("/tmp/x.ORV")});
    QVERIFY(alone);
    QCOMPARE(line(alone), QStringLiteral("not handed"));
    QVERIFY(alone->waitForFinished(10000));
    QCOMPARE(alone->exitCode(), 4);
  }

  // A link where the socket goes is not followed: the file goes to nobody, not to
  // whatever listens where the link leads.
  void linkAtTheSocketNotFollowed() {
    QTemporaryDir elsewhere;
    QLocalServer decoy;
    QVERIFY(decoy.listen(elsewhere.filePath(QStringLiteral("decoy"))));
    QVERIFY(QFile::link(decoy.fullServerName(), socketPath()));
    QString outcome;
    QProcess* later = start(outcome, {QStringLiteral("hand"), QStringLiteral("/tmp/x.ORV")});
    QVERIFY(later);
    QCOMPARE(line(later), QStringLiteral("not handed"));
    QVERIFY(!decoy.waitForNewConnection(200));
    // The copy that then runs replaces the link by its own socket, and the link's
    // target is untouched.
    QVERIFY(running());
    QVERIFY(QFileInfo(socketPath()).isSymLink() == false);
    QVERIFY(QFileInfo::exists(decoy.fullServerName()));
  }

  // What the running copy takes: only a whole, well-formed hand-over of an absolute
  // path, within the bounds; anything else is cut off unanswered.
  void receiverTakesOnlyAWholeHandOver_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("taken");
    auto frame = [](const QByteArray& path, const QByteArray& token, quint32 pathSize = 0, quint32 tokenSize = ~0u) {
      QByteArray f("ORV1");
      char n[4];
      qToBigEndian<quint32>(pathSize ? pathSize : quint32(path.size()), n);
      f.append(n, 4).append(path);
      qToBigEndian<quint32>(tokenSize != ~0u ? tokenSize : quint32(token.size()), n);
      return f.append(n, 4).append(token);
    };
    QTest::newRow("a path and a token") << frame("/home/a/b.ORV", "t1") << true;
    QTest::newRow("a path of the largest size") << frame('/' + QByteArray(4095, 'a'), "") << true;
    QTest::newRow("a path too long") << frame('/' + QByteArray(4096, 'a'), "") << false;
    QTest::newRow("a relative path") << frame("b.ORV", "") << false;
    QTest::newRow("a path with a zero byte") << frame(QByteArray("/a\0b", 4), "") << false;
    QTest::newRow("an empty path") << frame("", "") << false;
    QTest::newRow("a token too long") << frame("/a.ORV", QByteArray(513, 't')) << false;
    QTest::newRow("a token with a line break") << frame("/a.ORV", "t\n") << false;
    QTest::newRow("a length beyond what comes") << frame("/a.ORV", "", 4000) << false;
    QTest::newRow("bytes after the end") << frame("/a.ORV", "") + "x" << false;
    QTest::newRow("another kind of message") << QByteArray("GET / HTTP/1.0\r\n\r\n") << false;
  }
  void receiverTakesOnlyAWholeHandOver() {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, taken);
    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime_->path()));
    const auto restore = qScopeGuard([&] {
      if (saved.isNull()) qunsetenv("XDG_RUNTIME_DIR");
      else qputenv("XDG_RUNTIME_DIR", saved);
    });
    SingleCopy::FileReceiver receiver(QStringLiteral("MYPROGRAM_CHECKEXIST"));
    QVERIFY(receiver.Listening());
    QSignalSpy received(&receiver, &SingleCopy::FileReceiver::Received);
    QLocalSocket peer;
    peer.connectToServer(socketPath());
    QVERIFY(peer.waitForConnected(5000));
    peer.write(bytes);
    QVERIFY(peer.waitForBytesWritten(5000));
    // The answer comes, or the connection is cut; a frame that waits for more is
    // cut once its sender stops short of it.
    QTRY_VERIFY_WITH_TIMEOUT(peer.bytesAvailable() > 0 || peer.state() == QLocalSocket::UnconnectedState, 7000);
    QCOMPARE(peer.readAll(), taken ? QByteArray("A") : QByteArray());
    QCOMPARE(received.size(), taken ? 1 : 0);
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
