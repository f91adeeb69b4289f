// The game file: one record per file, the runtime's error codes for what goes
// wrong, and a rewrite that never destroys the file that was there.

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtNetwork/QLocalServer>
#include <QtTest/QtTest>

#include <csignal>
#include <random>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/TestFiles.h"
#include "common/TestMain.h"
#include "platform/GameFile.h"

namespace {

constexpr int RecordSize = 65592;

// The cast keeps the low eight bits, so seed 3 gives 3, 10, 17 and so on. Since 7 * 256 is a
// multiple of 256, the bytes would repeat after 256 without the shifted term; with it byte 256 is
// 4, not 3, and a block written at the wrong place shows. Two different small seeds differ at each
// position.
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
    // The inner try covers the step alone: a file that failed to open goes straight to the outer
    // handler, while one that opened is closed first. The bare throw then passes the step's own
    // error on, so its code is the one returned.
    try {
      step(file);
    } catch (...) {
      file.CloseQuietly();
      throw;
    }
    // Closing stands inside the outer try, so an EInOutError raised here is returned as the code
    // of the whole operation and not lost.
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
  // The buffer gets its full size before the lambda takes its pointer, as Read fills raw memory.
  // After an error its contents mean nothing.
  record->resize(RecordSize);
  return throughFile(
      path, [](TGameFile& f) { f.Reset(); }, [&](TGameFile& f) { f.Read(record->data(), RecordSize); }, text);
}

// Hidden names must be listed because the temporary files begin with a dot, and system entries
// because pipes, sockets and broken links count as such. Without these flags a leftover would go
// unseen.
QStringList entries(const QString& folder) {
  return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

}  // namespace

// Qt runs the slots in the order of their declaration, and most of them share one folder that is
// not emptied between them. The round trip has to stay first, since it expects its own file to be
// the sole entry; later tests remove or overwrite what they need fresh, or compare the folder with
// a list taken beforehand.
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
  void firstSaveModeAndDanglingLink();
  void killedFirstSavesLeaveNoTornFile();
  void staleTemporaries_data();
  void staleTemporaries();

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
  // The save must also have cleared its temporary file away, which this listing of the whole
  // folder shows.
  QCOMPARE(entries(dir_.path()), QStringList{"round.ORV"});
}

void TestGameFile::readErrors_data() {
  QTest::addColumn<QString>("kind");
  QTest::addColumn<int>("code");
  QTest::addColumn<QString>("text");
  // Code 2 is for a missing file in a folder that exists; once the folder itself is missing, or
  // the name leads to something that is no plain file, the code is 3.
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
  // Declared outside the branches so that the socket still exists and listens when load() runs; a
  // server local to its branch would be gone by then.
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
    // 300 characters exceed the 255 bytes that common file systems allow for one name.
    path = at(QString(300, 'n'));
  } else if (kind == "pipe") {
    path = at("pipe");
    ::unlink(QFile::encodeName(path).constData());
    // Nothing has the other end open, so a plain blocking open for reading would hang here. The
    // unlink comes first because mkfifo fails on a name that exists.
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
  // The limit is one above the highest descriptor allowed. If dup gave 5, the limit is 6 and
  // descriptors 0 to 5 may exist; all are taken, so the next open fails. The hard limit stays as
  // it was, which lets the old soft limit be put back.
  l.rlim_cur = rlim_t(lowest + 1);
  QCOMPARE(::setrlimit(RLIMIT_NOFILE, &l), 0);
  QByteArray record;
  QString shown;
  // The code is kept and compared after the limit is restored: a failing QCOMPARE returns at once
  // and would leave the tests that follow without descriptors.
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
  // Taken after the set-up, so that any difference later comes from the failed save: a temporary
  // file left behind, or an entry replaced.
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
    // With pages of 4 KB a record of 65592 bytes takes 17 of them, 68 KB. So 96 KB holds the old
    // record but not a second beside it, and 32 KB holds none. The checks run from left to right,
    // so mount is tried by root alone.
    if (::geteuid() != 0 || ::mount("tmpfs", mountPoint.constData(), "tmpfs", 0, existing ? "size=96k" : "size=32k") != 0)
      QSKIP("a small file system needs root and the right to mount; the file size limit rows show the same");
    path = folder + "/game.ORV";
    if (existing) put(path, old);
    QString shown;
    const int code = save(path, pattern(6), &shown);
    // The folder is read while still mounted, as unmounting takes its files away. The comparisons
    // wait until after the unmount, because a failing one returns at once and would leave the file
    // system mounted.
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
  // The rows share this name, so the file of the row before has to go, or the new file row would
  // start with an old one.
  QFile::remove(path);
  if (existing) put(path, old);
  const QStringList before = entries(folder);
  QString shown;
  int code;
  {
    // 4096 bytes are far less than one record, so the write must fail part of the way. The old
    // file is put in place before the limit, and the block ends the limit object's life before
    // anything is compared.
    const FileSizeLimit limit(4096);
    code = save(path, pattern(7), &shown);
  }
  QCOMPARE(code, 101);
  QCOMPARE(shown, QString("Disk full"));
  QCOMPARE(contents(path), existing ? old : QByteArray());
  // Empty contents would fit an empty file as well as a missing one; this check tells the two
  // apart.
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
  // Putting a new file under the link's own name would turn the link into a plain file and leave
  // the old record in its target. This check and the next rule out both.
  QVERIFY(QFileInfo(link).isSymLink());
  QCOMPARE(contents(real), record);
  struct stat st;
  QCOMPARE(::stat(QFile::encodeName(real).constData(), &st), 0);
  QCOMPARE(int(st.st_mode & 0777), 0640);
}

// A first save creates the file as creating it would (the umask applies), and a
// link that points nowhere yet gets its file, staying a link.
void TestGameFile::firstSaveModeAndDanglingLink() {
  const QString plain = at("new-mode.ORV");
  const QString real = at("later.ORV");
  const QString link = at("to-later.ORV");
  QFile::remove(plain);
  QFile::remove(real);
  QFile::remove(link);
  // A new file asks for mode 0666, and a umask of 027 takes bits away to leave 0640. A temporary
  // file made with 0600, as mkstemp does, and merely renamed would fail the comparison below. The
  // old umask is restored before any check can return.
  const mode_t old = ::umask(027);
  const int code = save(plain, pattern(10));
  ::umask(old);
  QCOMPARE(code, 0);
  struct stat st;
  QCOMPARE(::stat(QFile::encodeName(plain).constData(), &st), 0);
  QCOMPARE(int(st.st_mode & 0777), 0640);

  // The target is relative, so it is resolved from the link's folder and not from the working
  // directory.
  QVERIFY(QFile::link("later.ORV", link));
  QCOMPARE(save(link, pattern(11)), 0);
  QVERIFY(QFileInfo(link).isSymLink());
  QCOMPARE(contents(real), pattern(11));
}

// A program killed at any moment of the first save of a file (none there yet)
// leaves either no file of that name or the whole record, never an empty or a
// short one; the next save there removes what the killed one left.
void TestGameFile::killedFirstSavesLeaveNoTornFile() {
  constexpr int Kills = 100;
  constexpr int Folders = 400;  // more first saves than a child reaches before its kill
  const QByteArray record = pattern(12);
  // A fixed seed repeats the same delays on each run, though where a kill lands still depends on
  // how the system schedules the child.
  std::mt19937 rng(15);
  int torn = 0, leftTemporaries = 0, saved = 0, killedMidway = 0;
  for (int kill = 0; kill < Kills; ++kill) {
    QTemporaryDir root;
    QVERIFY(root.isValid());
    // One folder per save makes each a first save, and keeps a leftover from being cleared by the
    // child's own later saves.
    for (int k = 0; k < Folders; ++k) QVERIFY(QDir(root.path()).mkpath(QString::number(k)));
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    // The child leaves through _exit, so that it neither goes on with the parent's tests nor runs
    // the destructor of root, which would delete the folders the parent is about to examine.
    if (child == 0) {
      for (int k = 0; k < Folders; ++k) save(root.filePath(QString::number(k) + "/DEFAULT.ORV"), record);
      ::_exit(0);
    }
    ::usleep(useconds_t(std::uniform_int_distribution<int>(0, 20000)(rng)));
    ::kill(child, SIGKILL);
    int status = 0;
    // Waiting makes sure the child is gone before its folders are read; a save still running would
    // look like a torn one.
    QCOMPARE(::waitpid(child, &status, 0), child);
    killedMidway += WIFSIGNALED(status);
    for (int k = 0; k < Folders; ++k) {
      const QString folder = root.filePath(QString::number(k));
      const QStringList names = entries(folder);
      const bool whole = names.contains("DEFAULT.ORV");
      if (whole) {
        ++saved;
        if (contents(folder + "/DEFAULT.ORV") != record) ++torn;
      }
      // With the game present one entry is expected, without it none. Two names with the game, or
      // one without it, mean a leftover, and the next save has to clear it.
      if (names.size() > int(whole)) {
        ++leftTemporaries;
        QCOMPARE(save(folder + "/DEFAULT.ORV", record), 0);
        QCOMPARE(entries(folder), QStringList{"DEFAULT.ORV"});
        QCOMPARE(contents(folder + "/DEFAULT.ORV"), record);
      }
    }
  }
  qInfo("%d kills during first saves (%d of them mid-run): %d files saved whole, %d torn, %d temporary files "
        "left and removed by the next save",
        Kills, killedMidway, saved, torn, leftTemporaries);
  QCOMPARE(torn, 0);
  // A child that finished before its kill proves nothing, so at least 51 of the 100 must have died
  // by the signal for the test to count.
  QVERIFY(killedMidway > Kills / 2);
}

void TestGameFile::staleTemporaries_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QString>("kind");  // what lies under that name
  QTest::addColumn<bool>("removed");
  // The rows that expect removal share one shape: a dot, a game's file name, another dot and six
  // letters or digits. The later rows each break one condition and must survive.
  QTest::newRow("empty, of the file saved") << ".DEFAULT.ORV.a1B2c3" << "empty" << true;
  QTest::newRow("a whole record") << ".DEFAULT.ORV.Zz9Yy8" << "record" << true;
  QTest::newRow("of another saved game") << ".other.orv.abcdef" << "short" << true;
  QTest::newRow("held by a save under way") << ".DEFAULT.ORV.Lock3d" << "locked" << false;
  QTest::newRow("larger than a record") << ".DEFAULT.ORV.Big123" << "large" << false;
  QTest::newRow("not six letters") << ".DEFAULT.ORV.abc" << "empty" << false;
  QTest::newRow("not a letter or digit") << ".DEFAULT.ORV.ab-def" << "empty" << false;
  QTest::newRow("not hidden") << "DEFAULT.ORV.abcdef" << "empty" << false;
  QTest::newRow("of a file that is no game") << ".notes.txt.abcdef" << "empty" << false;
  QTest::newRow("a link") << ".DEFAULT.ORV.Link12" << "link" << false;
  QTest::newRow("a folder") << ".DEFAULT.ORV.Fold12" << "folder" << false;
  QTest::newRow("another user's") << ".DEFAULT.ORV.Other1" << "foreign" << false;
}

// A save removes this program's own temporary files that killed saves left in
// its folder, and nothing else.
void TestGameFile::staleTemporaries() {
  QFETCH(QString, name);
  QFETCH(QString, kind);
  QFETCH(bool, removed);
  QTemporaryDir folder, elsewhere;
  const QString path = folder.filePath(name);
  const QString other = elsewhere.filePath(".DEFAULT.ORV.a1B2c3");
  // This file has a name that would be removed in the folder of the save. It shows that other
  // folders are left alone, and serves as the target in the link row.
  put(other, "");
  int held = -1;
  if (kind == "empty") put(path, "");
  else if (kind == "record") put(path, pattern(13));
  else if (kind == "short") put(path, pattern(13).left(100));
  else if (kind == "large") put(path, pattern(13) + "x");
  else if (kind == "link") QVERIFY(QFile::link(other, path));
  else if (kind == "folder") QVERIFY(QDir().mkpath(path));
  else if (kind == "locked") {
    put(path, "");
    held = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    // A flock lock belongs to the open file and not to the process, so a second open of the same
    // file meets it even within this program. It is held until the save has returned.
    QCOMPARE(::flock(held, LOCK_EX | LOCK_NB), 0);
  } else if (kind == "foreign") {
    if (::geteuid() != 0) QSKIP("a file of another user needs root");
    put(path, "");
    // Any owner other than the root user running the test will do.
    QCOMPARE(::chown(QFile::encodeName(path).constData(), 65534, 65534), 0);
  }
  QCOMPARE(save(folder.filePath("DEFAULT.ORV"), pattern(14)), 0);
  if (held >= 0) ::close(held);
  QCOMPARE(contents(folder.filePath("DEFAULT.ORV")), pattern(14));
  // QFileInfo::exists follows links, so the second test is needed to notice a link that is still
  // there but whose target has gone.
  QCOMPARE(QFileInfo::exists(path) || QFileInfo(path).isSymLink(), !removed);
  QVERIFY(QFileInfo::exists(other));  // another folder is not looked at
  QStringList expected{"DEFAULT.ORV"};
  if (!removed) expected << name;
  expected.sort();
  QStringList names = entries(folder.path());
  names.sort();
  QCOMPARE(names, expected);
}

ORV_TEST(TestGameFile)
#include "tst_gamefile.moc"
