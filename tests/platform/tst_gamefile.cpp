// The game file: one record per file, the runtime's error codes for what goes
// wrong, and a rewrite that never destroys the file that was there.

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtNetwork/QLocalServer>
#include <QtTest/QtTest>

#include <csignal>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/TestFiles.h"
#include "common/TestMain.h"
#include "platform/GameFile.h"

namespace {

constexpr int RecordSize = 65592;

QByteArray pattern(char seed) {
  QByteArray b(RecordSize, Qt::Uninitialized);
  for (int i = 0; i < RecordSize; ++i) b[i] = char(seed + i * 7 + (i >> 8));
  return b;
}

// Opens the game file on a path, runs one record's read or write, closes; the
// error code, or 0.
template <class Open, class Step>
int throughFile(const QString& path, Open open, Step step, QString* text) {
  TGameFile file;
  try {
    file.Assign(path);
    open(file);
    try {
      step(file);
    } catch (...) {
      file.CloseQuietly();
      throw;
    }
    file.Close();
    return 0;
  } catch (const EInOutError& e) {
    if (text) *text = e.Message;
    return e.ErrorCode;
  }
}

// Writes one record through the game file; the error code, or 0.
int save(const QString& path, const QByteArray& record, QString* text = nullptr) {
  return throughFile(
      path, [](TGameFile& f) { f.Rewrite(); },
      [&](TGameFile& f) { f.Write(record.constData(), std::size_t(record.size())); }, text);
}

// Reads one record; the error code, or 0.
int load(const QString& path, QByteArray* record, QString* text = nullptr) {
  record->resize(RecordSize);
  return throughFile(
      path, [](TGameFile& f) { f.Reset(); }, [&](TGameFile& f) { f.Read(record->data(), RecordSize); }, text);
}

QStringList entries(const QString& folder) {
  return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

}  // namespace

class TestGameFile : public QObject {
  Q_OBJECT

 private slots:
  void recordRoundTrip();
  void readErrors_data();
  void readErrors();
  void tooManyOpenFiles();
  void writeErrors_data();
  void writeErrors();
  void fullDiskKeepsTheOldFile_data();
  void fullDiskKeepsTheOldFile();
  void rewriteKeepsModeAndLinks();

 private:
  QTemporaryDir dir_;
  QString at(const QString& name) const { return dir_.filePath(name); }
};

void TestGameFile::recordRoundTrip() {
  // A longer file that was there is replaced whole: nothing of its tail remains.
  const QString path = at("round.ORV");
  put(path, QByteArray(RecordSize + 500, 'x'));
  const QByteArray record = pattern(3);
  QCOMPARE(save(path, record), 0);
  QCOMPARE(contents(path), record);

  QByteArray back;
  QCOMPARE(load(path, &back), 0);
  QCOMPARE(back, record);

  // A longer file is read from its first record.
  put(path, record + QByteArray("tail"));
  QCOMPARE(load(path, &back), 0);
  QCOMPARE(back, record);
  QCOMPARE(entries(dir_.path()), QStringList{"round.ORV"});
}

void TestGameFile::readErrors_data() {
  QTest::addColumn<QString>("kind");
  QTest::addColumn<int>("code");
  QTest::addColumn<QString>("text");
  QTest::newRow("missing file") << "missing" << 2 << "File not found";
  QTest::newRow("missing folder") << "no folder" << 3 << "Invalid filename";
  QTest::newRow("a folder") << "folder" << 3 << "Invalid filename";
  QTest::newRow("path through a file") << "through file" << 3 << "Invalid filename";
  QTest::newRow("name too long") << "long name" << 3 << "Invalid filename";
  QTest::newRow("a pipe, which must not block") << "pipe" << 3 << "Invalid filename";
  QTest::newRow("one byte short") << "short" << 100 << "Read beyond end of file";
  QTest::newRow("empty") << "empty" << 100 << "Read beyond end of file";
  // A failure without a text of its own shows its number, even where the number is
  // that of another text (EIO is 5, the number of "File access denied").
  QTest::newRow("a read that fails: I/O error") << "io error" << EIO << QString("I/O error %1").arg(EIO);
  QTest::newRow("a socket") << "socket" << 3 << "Invalid filename";
}

void TestGameFile::readErrors() {
  QFETCH(QString, kind);
  QFETCH(int, code);
  QFETCH(QString, text);
  QString path;
  QLocalServer server;
  if (kind == "missing") {
    path = at("nothing.ORV");
  } else if (kind == "no folder") {
    path = at("nowhere/game.ORV");
  } else if (kind == "folder") {
    path = at("folder");
    QVERIFY(QDir(dir_.path()).mkpath("folder"));
  } else if (kind == "through file") {
    put(at("plain"), "x");
    path = at("plain/game.ORV");
  } else if (kind == "long name") {
    path = at(QString(300, 'n'));
  } else if (kind == "pipe") {
    path = at("pipe");
    ::unlink(QFile::encodeName(path).constData());
    QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0666), 0);
  } else if (kind == "short") {
    path = at("short.ORV");
    put(path, pattern(1).left(RecordSize - 1));
  } else if (kind == "empty") {
    path = at("empty.ORV");
    put(path, {});
  } else if (kind == "io error") {
    path = "/proc/self/mem";  // a plain file whose first bytes cannot be read
    if (!QFileInfo::exists(path)) QSKIP("no /proc here");
  } else if (kind == "socket") {
    path = at("sock");
    QLocalServer::removeServer(path);
    QVERIFY(server.listen(path));
  }
  QByteArray record;
  QString shown;
  QCOMPARE(load(path, &record, &shown), code);
  QCOMPARE(shown, text);
}

void TestGameFile::tooManyOpenFiles() {
  const QString path = at("files.ORV");
  put(path, pattern(2));
  // Allow no further descriptor than the lowest free one, then take it.
  const int lowest = ::dup(0);
  QVERIFY(lowest >= 0);
  rlimit old{};
  ::getrlimit(RLIMIT_NOFILE, &old);
  rlimit l = old;
  l.rlim_cur = rlim_t(lowest + 1);
  QCOMPARE(::setrlimit(RLIMIT_NOFILE, &l), 0);
  QByteArray record;
  QString shown;
  const int code = load(path, &record, &shown);
  ::close(lowest);
  ::setrlimit(RLIMIT_NOFILE, &old);
  QCOMPARE(code, 4);
  QCOMPARE(shown, QString("Too many open files"));
}

void TestGameFile::writeErrors_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<int>("code");
  QTest::addColumn<QString>("text");
  QTest::newRow("missing folder") << "nowhere/game.ORV" << 3 << "Invalid filename";
  QTest::newRow("a folder") << "folder" << 3 << "Invalid filename";
  QTest::newRow("path through a file") << "plain/game.ORV" << 3 << "Invalid filename";
  QTest::newRow("a pipe") << "pipe" << 3 << "Invalid filename";
}

void TestGameFile::writeErrors() {
  QFETCH(QString, name);
  QFETCH(int, code);
  QFETCH(QString, text);
  QDir(dir_.path()).mkpath("folder");
  put(at("plain"), "x");
  if (!QFileInfo::exists(at("pipe"))) QCOMPARE(::mkfifo(QFile::encodeName(at("pipe")).constData(), 0666), 0);
  const QStringList before = entries(dir_.path());
  QString shown;
  QCOMPARE(save(at(name), pattern(4), &shown), code);
  QCOMPARE(shown, text);
  QCOMPARE(entries(dir_.path()), before);
  QCOMPARE(entries(at("folder")), QStringList());
}

void TestGameFile::fullDiskKeepsTheOldFile_data() {
  QTest::addColumn<bool>("tmpfs");
  QTest::addColumn<bool>("existing");
  QTest::newRow("file size limit, over an old file") << false << true;
  QTest::newRow("file size limit, new file") << false << false;
  QTest::newRow("full file system, over an old file") << true << true;
  QTest::newRow("full file system, new file") << true << false;
}

void TestGameFile::fullDiskKeepsTheOldFile() {
  QFETCH(bool, tmpfs);
  QFETCH(bool, existing);
  QString folder = dir_.path();
  const QByteArray old = pattern(5);
  QString path;
  if (tmpfs) {
    // A file system with room for the old record and not for a second one, or
    // with no room for one record.
    folder = at("small");
    QVERIFY(QDir().mkpath(folder));
    const QByteArray mountPoint = QFile::encodeName(folder);
    if (::geteuid() != 0 || ::mount("tmpfs", mountPoint.constData(), "tmpfs", 0, existing ? "size=96k" : "size=32k") != 0)
      QSKIP("a small file system needs root and the right to mount; the file size limit rows show the same");
    path = folder + "/game.ORV";
    if (existing) put(path, old);
    QString shown;
    const int code = save(path, pattern(6), &shown);
    const QByteArray left = contents(path);
    const QStringList names = entries(folder);
    ::umount(mountPoint.constData());
    QCOMPARE(code, 101);
    QCOMPARE(shown, QString("Disk full"));
    QCOMPARE(left, existing ? old : QByteArray());
    QCOMPARE(names, existing ? QStringList{"game.ORV"} : QStringList());
    return;
  }
  path = at("limit.ORV");
  QFile::remove(path);
  if (existing) put(path, old);
  const QStringList before = entries(folder);
  QString shown;
  int code;
  {
    const FileSizeLimit limit(4096);
    code = save(path, pattern(7), &shown);
  }
  QCOMPARE(code, 101);
  QCOMPARE(shown, QString("Disk full"));
  QCOMPARE(contents(path), existing ? old : QByteArray());
  QCOMPARE(QFileInfo::exists(path), existing);
  QCOMPARE(entries(folder), before);
}

void TestGameFile::rewriteKeepsModeAndLinks() {
  const QString real = at("real.ORV");
  const QString link = at("link.ORV");
  put(real, pattern(8));
  QCOMPARE(::chmod(QFile::encodeName(real).constData(), 0640), 0);
  QFile::remove(link);
  QVERIFY(QFile::link(real, link));

  const QByteArray record = pattern(9);
  QCOMPARE(save(link, record), 0);
  QVERIFY(QFileInfo(link).isSymLink());
  QCOMPARE(contents(real), record);
  struct stat st;
  QCOMPARE(::stat(QFile::encodeName(real).constData(), &st), 0);
  QCOMPARE(int(st.st_mode & 0777), 0640);
}

ORV_TEST(TestGameFile)
#include "tst_gamefile.moc"
