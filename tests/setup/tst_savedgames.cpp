// Saved games as the player meets them: Load, Save, Save as, the save question,
// the default game of every close, and the games the first show opens.

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtTest/QtTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/ModalWatch.h"
#include "common/TestFiles.h"
#include "WindowFixture.h"
#include "app/Unit1.h"
#include "board/BoardFixtures.h"
#include "board/ComputerAnswer.h"
#include "board/StringGrid.h"
#include "common/TestMain.h"
#include "game/GameRecord.h"
#include "platform/Application.h"
#include "platform/FileDialog.h"
#include "platform/Guard.h"
#include "platform/MessageBox.h"
#include "setup/Settings.h"
#include "setup/Unit2.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace {

// These tests drive the real main window through its menu commands and compare the global
// GameRecord, byte for byte, with the files those commands read and write. A WindowFixture brings
// up Form1 with a program folder, queues answers for message boxes and names for file dialogs, and
// keeps the boxes that were shown. gameOf builds sample records through the same global, setGame
// installs one as the game being played, and game() takes the snapshot the checks compare.
// Unwritable and FileSizeLimit supply the write failures. Answers, file choices and obstacles must
// be in place before the command is triggered, because the command runs to its end inside
// trigger() or close().
QByteArray game() { return QByteArray(reinterpret_cast<const char*>(&GameRecord), sizeof GameRecord); }

// Replaces the whole game in play. The bytes must hold at least sizeof GameRecord bytes, since
// memcpy reads that many without looking at the array's size. The fit to the window is ended first
// so that it cannot change the record set here.
void setGame(const QByteArray& bytes) {
  if (Form1) Form1->endDefaultGameFit();  // the first start's game no longer follows the window
  std::memcpy(&GameRecord, bytes.constData(), sizeof GameRecord);
  setring();
  resmarks();
}

// Hidden and system entries are listed too, so a temporary file left behind by a save shows up in
// the comparison. QDir sorts by name ignoring case by default, which gives the lists a fixed
// order.
QStringList entries(const QString& folder) {
  return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// A sound game of its own size and blue player's name.
QByteArray gameOf(int cols, int rows, const char* blueName) {
  // newpos works on the global GameRecord, so the game in play is set aside here and put back by
  // setGame at the end. A caller can therefore build a sample in the middle of a test without
  // disturbing the game, apart from ending the window fit.
  const QByteArray keep = game();
  NewGame g;
  g.Cols = cols;
  g.Rows = rows;
  newpos(g);
  GameRecord.BlueName.assign(blueName);
  GameRecord.RedName.assign("Red");
  GameRecord.SoundOn = 0;
  const QByteArray made = game();
  setGame(keep);
  return made;
}

// Gives a typed view into the array's own bytes, so a write through the reference changes the
// array. data() detaches shared data first, so copies made earlier keep their contents. The
// reference holds as long as the array is neither resized nor destroyed.
TGameRecord& recordIn(QByteArray& bytes) { return *reinterpret_cast<TGameRecord*>(bytes.data()); }

// Keeps this process from writing a file or folder: by its mode for a user; root,
// whom modes do not stop, by the immutable attribute, else by running the step as
// the user "nobody".
class Unwritable {
 public:
  // Tries the mildest means first and asks the system after each one whether writing is still
  // possible, rather than trusting that the means worked. If none of them helps, how_ stays None
  // and the test skips itself.
  explicit Unwritable(const QString& path) : path_(QFile::encodeName(QDir::cleanPath(path))) {
    struct stat st;
    ::stat(path_.constData(), &st);
    // The mask keeps the set-id and sticky bits along with the permissions, so the destructor can
    // restore the mode exactly. As an example of the change below, a folder of mode 0700 becomes
    // 0555 and a file of mode 0644 becomes 0444.
    mode_ = st.st_mode & 07777;
    // Readable (and, for a folder, open to pass through) by everyone, written by no one.
    ::chmod(path_.constData(), (mode_ & ~0222) | 0444 | (S_ISDIR(st.st_mode) ? 0111 : 0));
    if (!writable()) {
      how_ = Mode;
    } else if (setImmutable(true) && !writable()) {
      // The attribute counts when it could be set and also stops the write; a file system without
      // such attributes makes setImmutable return false and leads on to the next means.
      how_ = Immutable;
    } else if (::geteuid() == 0) {
      // The folders above the path must let "nobody" through.
      for (QDir d = QFileInfo(QFile::decodeName(path_)).dir(); d.path() != QDir::tempPath() && !d.isRoot(); d.cdUp())
        ::chmod(QFile::encodeName(d.path()).constData(), 0777);
      // A trial run decides whether "nobody" is really refused. The flag starts false and stays so
      // if the change of user fails, because asNobody then returns without running the step.
      bool keptOut = false;
      asNobody([&] { keptOut = !writable(); });
      if (keptOut) how_ = AsNobody;
    }
  }
  // The immutable attribute must go first: while it is set, the system refuses a change of mode
  // even to root. An object of this class must end before the fixture or temporary folder that has
  // to delete the path.
  ~Unwritable() {
    if (how_ == Immutable) setImmutable(false);
    ::chmod(path_.constData(), mode_);
  }
  // Has to be asked before run(): with no working means, the step would run unhindered and the
  // test would check a successful write.
  bool ok() const { return how_ != None; }

  // Runs a step that the path is to refuse.
  template <class F>
  void run(F&& step) {
    if (how_ == AsNobody)
      asNobody(step);
    else
      step();
  }

 private:
  // Changes the effective user alone; the real user stays root, which is what permits the way
  // back. If the way back fails the process is aborted, since the tests after it would otherwise
  // run as the wrong user.
  template <class F>
  static void asNobody(F&& step) {
    if (::seteuid(65534) != 0) return;
    step();
    if (::seteuid(0) != 0) qFatal("cannot become root again");
  }
  // euidaccess judges by the effective user, where access() would go by the real one. That matters
  // inside asNobody, where the two differ.
  bool writable() const { return ::euidaccess(path_.constData(), W_OK) == 0; }
  // Reads the present flags and changes one bit, so the path's other attributes survive. Opening
  // for reading is enough for these calls and still works once write permission is gone. False
  // means the file could not be opened or the file system or the user's rights did not allow the
  // change.
  bool setImmutable(bool on) {
    const int fd = ::open(path_.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
    done = done && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    ::close(fd);
    return done;
  }
  // Records which means took hold, since it decides both how run() executes a step and what the
  // destructor must undo.
  enum How { None, Mode, Immutable, AsNobody };
  QByteArray path_;
  mode_t mode_ = 0;
  How how_ = None;
};


// Gives the game a file of its own through Save as.
void saveAs(WindowFixture& f, const QString& name) {
  // The choice is queued before the command because the dialog asks for it during trigger(). An
  // empty queue afterwards proves that the dialog came up. A failed QVERIFY here leaves this
  // helper but not the calling test, which goes on to its next line with the failure recorded.
  f.fileChoices.push_back(name);
  Form1->N5->trigger();
  QVERIFY(f.fileChoices.empty());
}

// Whether the options dialog was shown by a command; it is closed at once.
class OptionsDialogWatch {
 public:
  // The zero timer fires at the next turn of the event loop: inside the dialog's own loop if the
  // command opened it, otherwise in the test's qWait. The object must therefore be made before the
  // command and live until the loop has run, because the timer writes to its member.
  OptionsDialogWatch() {
    QTimer::singleShot(0, Form2, [this] {
      if (Form2->isVisible()) {
        shown = true;
        Form2->reject();
      }
    });
  }
  bool shown = false;
};

const QString Title = QStringLiteral("Orvandel");

// A game with a file of its own, "current.ORV", changed since it was saved: the
// file's path, its contents, and the game now played.
struct ChangedGame {
  QString file;
  QByteArray saved;
  QByteArray playing;
};
// The sound flag is flipped after the save, so the file and the game in play differ in one byte.
// That is enough to tell whether a later command wrote the file, and the flag stays a legal 0 or
// 1.
ChangedGame changedGameWithFile(WindowFixture& f) {
  saveAs(f, "current");
  ChangedGame g;
  g.file = Form1->SaveDialog1.FileName;
  g.saved = contents(g.file);
  GameRecord.SoundOn ^= 1;
  g.playing = game();
  return g;
}

}  // namespace

// ---- files: round trip, failed loads and saves -------------------------------------

class TestGameFiles : public QObject {
  Q_OBJECT

 private slots:
  // Several tests close the main window and go on working. Without this, Qt would end the
  // application's event loop when the last window closes.
  void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }
  void saveAndLoadKeepEveryByte();
  void longerFileLoadsItsFirstRecord();
  void failedLoadChangesNothing_data();
  void failedLoadChangesNothing();
  void failedSaveKeepsTheOldFile_data();
  void failedSaveKeepsTheOldFile();
  void largerFieldLoadsWhole();
};

void TestGameFiles::saveAndLoadKeepEveryByte() {
  WindowFixture f;
  // A 4 x 4 game whose record carries what the field does not use: the filler, an
  // older game's cells beyond the ring, a longer name's remnant after the length.
  QByteArray four = gameOf(4, 4, "A longer name");
  TGameRecord& r = recordIn(four);
  r.BlueName.assign("Four");
  r.Filler = 0x5A;
  // In a 4 x 4 game the field uses indexes 1 to 4 and the ring 0 and 5, so index 6 is the first
  // one beyond the ring. Index 255 is the far corner of the array. These cells must neither be
  // cleared on saving nor make the load refuse the file.
  r.Cells[6][2] = RedLand;
  r.Cells[200][17] = FreeLand;
  r.Cells[255][255] = BlueLand;
  setGame(four);

  // Save on a game without a file asks for a name; a name typed without an
  // extension gets ".ORV", and a file already there is replaced without a question.
  const QString path = f.programFolder() + "four.ORV";
  put(path, "an older file that is longer than nothing");
  f.fileChoices.push_back("four");
  Form1->N4->trigger();
  QVERIFY(f.fileChoices.empty());
  QVERIFY(f.boxes.empty());
  // The file is the bare record: 256 x 256 cells of one byte make 65536, and the remaining fields
  // take 56.
  QCOMPARE(QFileInfo(path).size(), qint64(65592));
  QCOMPARE(contents(path), four);
  QCOMPARE(Form1->SaveDialog1.FileName, path);
  QCOMPARE(Form1->windowTitle(), Title + " - four.ORV");

  // Another game, then the saved one again.
  setGame(gameOf(10, 10, "Other"));
  // The 10 x 10 game replaced the record, but four.ORV is still the game's file, so Load asks
  // about that file first. With Yes the file would be overwritten before it is read.
  f.answer(IDNO);  // the save question for four.ORV
  f.fileChoices.push_back(path);
  Form1->N3->trigger();
  QCOMPARE(f.boxes.size(), std::size_t(1));
  QCOMPARE(contents(path), four);  // No wrote nothing
  QCOMPARE(game(), four);
  QCOMPARE(Form1->SaveDialog1.FileName, path);
  // The fixture's folder ends in a slash and the dialogs hold it without one, so the expected
  // value is cleaned before comparing.
  QCOMPARE(Form1->OpenDialog1.InitialDir, QDir::cleanPath(f.programFolder()));
  QCOMPARE(Form1->SaveDialog1.InitialDir, QDir::cleanPath(f.programFolder()));
  // The grid had to shrink with the loaded game, which shows that the load renews the window as
  // well as the record.
  QCOMPARE(Form1->StringGrid1->ColCount(), 4);

  // Save writes to the game's file without a dialog.
  GameRecord.SoundOn = 1;
  const QByteArray changed = game();
  Form1->N4->trigger();
  QCOMPARE(contents(path), changed);
  // Still the one box from the load, so this Save asked and reported nothing.
  QCOMPARE(f.boxes.size(), std::size_t(1));
  // No temporary file remains beside the saved game, and none of these commands wrote a default
  // game.
  QCOMPARE(entries(f.programFolder()), QStringList{"four.ORV"});
}

void TestGameFiles::longerFileLoadsItsFirstRecord() {
  WindowFixture f;
  const QByteArray saved = gameOf(12, 5, "Long");
  const QString path = f.programFolder() + "long.ORV";
  // The tail differs from anything in the record, so bytes read past the first 65592 would show in
  // the comparison. No answer is queued because the fixture's game has no file yet and Load asks
  // nothing.
  put(path, saved + QByteArray(300, '\x7f'));
  f.fileChoices.push_back(path);
  Form1->N3->trigger();
  QVERIFY(f.boxes.empty());
  QCOMPARE(game(), saved);
  QCOMPARE(Form1->SaveDialog1.FileName, path);
}

void TestGameFiles::failedLoadChangesNothing_data() {
  QTest::addColumn<QString>("kind");
  QTest::addColumn<QString>("text");
  QTest::newRow("missing file") << "missing" << "File not found.";
  QTest::newRow("one byte short") << "short" << "Read beyond end of file.";
  QTest::newRow("a folder") << "folder" << "Invalid filename.";
  // A record that is no saved game is refused with its reason.
  auto refused = [](const char* reason) {
    // The reason in brackets is what tells the refusals apart; the rest of the message is common
    // to them.
    return QStringLiteral("The file is not a saved game of Orvandel (%1).").arg(QLatin1String(reason));
  };
  QTest::newRow("255 columns") << "255 columns" << refused("the number of columns is outside 4..254");
  QTest::newRow("a ring cell that is not empty") << "ring" << refused("a cell of the ring around the field is not empty");
  QTest::newRow("counts that do not match") << "counts" << refused("the land counts do not match the field");
  QTest::newRow("a name of 21 characters") << "name" << refused("the red player's name is longer than 20 characters");
  // The side to move and the options share one reason, so this row and the next expect the same
  // text for different fields.
  QTest::newRow("the side to move 2") << "side 2" << refused("an option or the side to move is neither 0 nor 1");
  QTest::newRow("the game type 2") << "type 2" << refused("an option or the side to move is neither 0 nor 1");
}

void TestGameFiles::failedLoadChangesNothing() {
  QFETCH(QString, kind);
  QFETCH(QString, text);
  WindowFixture f;
  // Gives the game a file, a caption and a folder first, so there is something a failed load could
  // wrongly change.
  saveAs(f, "current");
  const QByteArray before = game();
  const QString caption = Form1->windowTitle();
  const QString fileName = Form1->SaveDialog1.FileName;
  const QString folder = Form1->OpenDialog1.InitialDir;

  // The bad file lies in a folder of its own. If the load took over the folder before it failed,
  // the InitialDir checks below would see it.
  QTemporaryDir other;
  QString path = other.filePath("bad.ORV");
  QByteArray bad = gameOf(7, 6, "Bad");
  // Each damaged record starts as a sound 7 x 6 game and gets one fault, so the expected reason is
  // the one that applies.
  TGameRecord& r = recordIn(bad);
  if (kind == "missing") {
    path = other.filePath("missing.ORV");
  } else if (kind == "short") {
    // One byte less than the 65592 of a full record, the closest a file can come and still be too
    // short.
    put(path, bad.left(65591));
  } else if (kind == "folder") {
    path = other.filePath("folder.ORV");
    QVERIFY(QDir().mkpath(path));
  } else if (kind == "255 columns") {
    // With 254 columns the ring's right side lies at index 255, the last one. A field of 255
    // columns would need a ring at index 256.
    r.ColCount = 255;
    put(path, bad);
  } else if (kind == "ring") {
    // Columns are the first index: for 7 columns, index 8 is the ring on the right, and row 3 lies
    // within the 6 rows.
    r.Cells[8][3] = BlueLand;
    put(path, bad);
  } else if (kind == "counts") {
    // The cells are left alone and the count alone is wrong, so the load has to count the field to
    // notice it.
    r.FreeLands -= 1;
    put(path, bad);
  } else if (kind == "name") {
    // Changes the length and not the characters; 21 is the first value above the limit of 20.
    r.RedName.Length = 21;
    put(path, bad);
  } else if (kind == "side 2") {
    r.BlueToMove = 2;
    put(path, bad);
  } else if (kind == "type 2") {
    r.GameType = 2;
    put(path, bad);
  }

  f.answer(IDNO);
  f.fileChoices.push_back(path);
  Form1->N3->trigger();

  // The save question for current.ORV comes first and the error second, which is why back() is the
  // error.
  QCOMPARE(f.boxes.size(), std::size_t(2));
  const ShownBox& error = f.boxes.back();
  QCOMPARE(error.text, text);
  QCOMPARE(error.caption, Title);
  QCOMPARE(error.flags, unsigned(MB_OK | MB_ICONERROR));
  QCOMPARE(game(), before);
  QCOMPARE(Form1->SaveDialog1.FileName, fileName);
  QCOMPARE(Form1->windowTitle(), caption);
  QCOMPARE(Form1->OpenDialog1.InitialDir, folder);
  QCOMPARE(Form1->SaveDialog1.InitialDir, folder);
}

void TestGameFiles::failedSaveKeepsTheOldFile_data() {
  QTest::addColumn<QString>("command");
  QTest::addColumn<QString>("obstacle");
  QTest::addColumn<QString>("text");
  QTest::newRow("Save, full disk") << "save" << "full disk" << "Disk full.";
  QTest::newRow("Save, read-only file") << "save" << "read-only file" << "File access denied.";
  QTest::newRow("Save as, full disk") << "save as" << "full disk" << "Disk full.";
  QTest::newRow("Save as, read-only folder") << "save as" << "read-only folder" << "File access denied.";
  QTest::newRow("close, full disk") << "close" << "full disk" << "Disk full.";
  // For a close, the read-only file is the default game and not the game's own file; the test
  // picks the path by the command.
  QTest::newRow("close, read-only default game") << "close" << "read-only file" << "File access denied.";
}

void TestGameFiles::failedSaveKeepsTheOldFile() {
  QFETCH(QString, command);
  QFETCH(QString, obstacle);
  QFETCH(QString, text);
  WindowFixture f;
  saveAs(f, "current");
  const QString current = Form1->SaveDialog1.FileName;
  const QString caption = Form1->windowTitle();
  const QString folder = Form1->OpenDialog1.InitialDir;
  QTemporaryDir other;
  const QString target = other.filePath("target.ORV");
  const QString defaultGame = f.programFolder() + "DEFAULT.ORV";
  const QByteArray old = gameOf(5, 5, "Old");
  // The old game goes into whichever file the command is about to write, so that a partial or lost
  // file can be told from an untouched one. For "save" this replaces what saveAs wrote, and
  // currentBytes is read afterwards for that reason.
  put(command == "save" ? current : command == "save as" ? target : defaultGame, old);
  const QByteArray currentBytes = contents(current);
  setGame(gameOf(9, 4, "New"));
  const QByteArray playing = game();
  // Both folders are listed before the command, so that a temporary file left by the failed save
  // makes the lists differ.
  const QStringList programFiles = entries(f.programFolder());
  const QStringList otherFiles = entries(other.path());

  std::unique_ptr<Unwritable> readOnly;
  if (obstacle == "read-only file") readOnly = std::make_unique<Unwritable>(command == "close" ? defaultGame : current);
  if (obstacle == "read-only folder") readOnly = std::make_unique<Unwritable>(other.path());
  if (readOnly && !readOnly->ok()) QSKIP("cannot keep this process from writing here (no file attributes, no other user)");

  // In the read-only folder a new file is attempted, and its name is typed as "fresh" to check
  // that ".ORV" is added even when the save then fails.
  const QString chosen = obstacle == "read-only folder" ? other.filePath("fresh.ORV") : target;
  // The command is wrapped so that the same steps can run as another user or under the size limit.
  auto act = [&] {
    if (command == "save") Form1->N4->trigger();
    if (command == "save as") {
      f.fileChoices.push_back(obstacle == "read-only folder" ? other.filePath("fresh") : target);
      Form1->N5->trigger();
    }
    if (command == "close") {
      // Two boxes come in this order: the question about current.ORV, then the one that reports
      // that the default game could not be written.
      f.answer(IDNO);  // the save question for the game's own file
      f.answer(IDNO);  // the window stays
      Form1->close();
    }
  };
  if (readOnly) {
    readOnly->run(act);
  } else {
    const FileSizeLimit limit(4096);
    act();
  }
  // Restores write access before the checks and before the temporary folders are removed.
  readOnly.reset();

  QVERIFY(!f.boxes.empty());
  if (command == "close") {
    // The closing question, which names the error.
    QVERIFY2(f.boxes.back().text.startsWith(text + "\n\n"), qPrintable(f.boxes.back().text));
    // The second button, No, is the default here, so a hasty Enter keeps the window and the game.
    QCOMPARE(f.boxes.back().flags, unsigned(MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2));
  } else {
    QCOMPARE(f.boxes.back().text, text);
    QCOMPARE(f.boxes.back().flags, unsigned(MB_OK | MB_ICONERROR));
  }
  QCOMPARE(game(), playing);
  QCOMPARE(contents(current), currentBytes);
  QCOMPARE(entries(f.programFolder()), programFiles);  // no temporary file left
  QCOMPARE(entries(other.path()), otherFiles);
  if (command == "save as") {
    QCOMPARE(contents(target), old);
    // The new name is already the game's; caption and folders still show the old.
    QCOMPARE(Form1->SaveDialog1.FileName, chosen);
  } else {
    QCOMPARE(Form1->SaveDialog1.FileName, current);
  }
  if (command == "close") {
    QCOMPARE(contents(defaultGame), old);
    QVERIFY(Form1->isVisible());
  }
  QCOMPARE(Form1->windowTitle(), caption);
  QCOMPARE(Form1->OpenDialog1.InitialDir, folder);
}

void TestGameFiles::largerFieldLoadsWhole() {
  WindowFixture f;
  // A 30 x 30 game in which blue's next move at (20, 21) encloses a red land far
  // outside a 10 x 10 field.
  QByteArray big = gameOf(30, 30, "Big");
  TGameRecord& r = recordIn(big);
  // The red land at (20, 20) gets blue neighbours at columns 19 and 21 and at row 19. The
  // neighbour still open is (20, 21), where the move closes the ring.
  r.Cells[20][20] = RedLand;
  r.Cells[19][20] = r.Cells[21][20] = r.Cells[20][19] = BlueLand;
  // Three blue lands and one red one took four free cells. The counts must follow the cells by
  // hand, because a load refuses a record whose counts do not match its field.
  r.BlueLands += 3;
  r.RedLands += 1;
  r.FreeLands -= 4;
  r.BlueToMove = 1;
  setGame(big);
  saveAs(f, "big");
  // Plays the move once in the original game to get the expected result. The file was saved before
  // it and still holds the position without the move.
  Form1->hod(20, 21);
  const QByteArray expected = game();
  // Makes sure that the move really takes the red land; otherwise the final comparison could pass
  // without testing an enclosure.
  QCOMPARE(int(GameRecord.Cells[20][20]), int(BlueLand));

  setGame(gameOf(10, 10, "Small"));
  // Brings the grid down to 10 columns, so that the load has to enlarge it again.
  Form1->repnt();
  QCOMPARE(Form1->StringGrid1->ColCount(), 10);
  f.answer(IDNO);
  f.fileChoices.push_back(f.programFolder() + "big.ORV");
  Form1->N3->trigger();
  QCOMPARE(game(), big);
  QCOMPARE(Form1->StringGrid1->ColCount(), 30);
  QCOMPARE(Form1->StringGrid1->RowCount(), 30);
  // The same move must give the same bytes as before. A load that left anything at the size of the
  // 10 x 10 game would miss the enclosure at (20, 20).
  Form1->hod(20, 21);
  QCOMPARE(game(), expected);
}

// ---- the save question --------------------------------------------------------------

class TestSaveQuestion : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }
  void asksWithTheBareName_data();
  void asksWithTheBareName();
  void cancelStops_data();
  void cancelStops();
  void answers_data();
  void answers();
  void noQuestionWithoutFile();
  void loadInTheRealWindows();
};

void TestSaveQuestion::asksWithTheBareName_data() {
  QTest::addColumn<int>("russian");
  QTest::addColumn<QString>("question");
  QTest::newRow("English") << 0 << "Save current.ORV ?";
  QTest::newRow("Russian") << 1 << "Сохранить current.ORV ?";
  QTest::newRow("any non-zero flag is Russian") << 2 << "Сохранить current.ORV ?";
}

void TestSaveQuestion::asksWithTheBareName() {
  QFETCH(int, russian);
  QFETCH(QString, question);
  WindowFixture f;
  saveAs(f, "current");
  // Set in the record after the save, so the language of the question comes from the game in play
  // and not from the file.
  GameRecord.RussianUI = std::uint8_t(russian);
  Form1->N3->trigger();
  QCOMPARE(f.boxes.size(), std::size_t(1));
  // SaveDialog1 holds the full path, while the question shows the last part of it.
  QCOMPARE(f.boxes[0].text, question);
  QCOMPARE(f.boxes[0].caption, Title);
  QCOMPARE(f.boxes[0].flags, unsigned(MB_YESNOCANCEL | MB_ICONQUESTION));
}

void TestSaveQuestion::cancelStops_data() {
  QTest::addColumn<QString>("command");
  QTest::newRow("New") << "new";
  QTest::newRow("Load") << "load";
  QTest::newRow("close") << "close";
}

void TestSaveQuestion::cancelStops() {
  QFETCH(QString, command);
  WindowFixture f;
  const auto [file, saved, playing] = changedGameWithFile(f);
  // A decoy: if Load opened its dialog in spite of Cancel, it would use up this choice, and the
  // size check below would fail.
  f.fileChoices.push_back(file);

  OptionsDialogWatch watch;
  f.answer(IDCANCEL);
  if (command == "new") Form1->N2->trigger();
  if (command == "load") Form1->N3->trigger();
  if (command == "close") QVERIFY(!Form1->close());
  // Lets the watch's timer fire even if the command opened no dialog; without it, "not shown"
  // would merely mean that nobody had looked.
  QTest::qWait(1);

  QCOMPARE(f.boxes.size(), std::size_t(1));
  QVERIFY(!watch.shown);
  QCOMPARE(f.fileChoices.size(), std::size_t(1));  // no dialog
  QVERIFY(Form1->isVisible());
  QCOMPARE(game(), playing);
  QCOMPARE(contents(file), saved);
  // A cancelled close must stop before it writes the default game.
  QVERIFY(!QFileInfo::exists(f.programFolder() + "DEFAULT.ORV"));
}

void TestSaveQuestion::answers_data() {
  QTest::addColumn<int>("answer");
  QTest::newRow("No") << int(IDNO);
  QTest::newRow("Yes") << int(IDYES);
}

void TestSaveQuestion::answers() {
  // Closing: the game's own file only on Yes, the default game either way.
  QFETCH(int, answer);
  WindowFixture f;
  const auto [file, saved, playing] = changedGameWithFile(f);

  f.answer(answer);
  QVERIFY(Form1->close());
  QCOMPARE(f.boxes.size(), std::size_t(1));
  // The game's own file follows the answer, while the default game below receives the game in play
  // on either answer.
  QCOMPARE(contents(file), answer == IDYES ? playing : saved);
  QCOMPARE(contents(f.programFolder() + "DEFAULT.ORV"), playing);
  QCOMPARE(entries(f.programFolder()), (QStringList{"current.ORV", "DEFAULT.ORV"}));
}

void TestSaveQuestion::noQuestionWithoutFile() {
  WindowFixture f;
  const QByteArray playing = game();
  OptionsDialogWatch watch;
  // The watch rejects the options dialog, so the game stays as it was; the comparison with the
  // default game at the end relies on that.
  Form1->N2->trigger();
  QTest::qWait(1);
  QVERIFY(watch.shown);
  Form1->N3->trigger();  // the open dialog comes, and is cancelled
  QVERIFY(Form1->close());
  QVERIFY(f.boxes.empty());
  QCOMPARE(contents(f.programFolder() + "DEFAULT.ORV"), playing);
}

// The Load command as a player meets it, in the real boxes and the real open dialog:
// the save question with Yes, No and Cancel (Yes the default), the dialog in the
// folder of the game's file, the name of a file that is not there typed without its
// extension, and the error box of the load.
void TestSaveQuestion::loadInTheRealWindows() {
  WindowFixture f;
  const auto [file, saved, playing] = changedGameWithFile(f);
  // Takes away the answerers so that the real windows appear. From here on the steps below must
  // close them, as queued answers no longer apply.
  SetMessageBoxAnswerer({});
  TFileDialog::SetAnswerer({});

  struct Box {
    QString caption, text, defaultButton;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
  };
  // Copies what the box shows while it is open, because the box is gone when the checks run. For
  // another kind of window it returns null and the step presses nothing.
  auto look = [](QWidget* w, Box& seen) {
    auto* box = qobject_cast<QMessageBox*>(w);
    if (!box) return static_cast<QMessageBox*>(nullptr);
    seen = {box->windowTitle(), box->text(), box->defaultButton() ? box->defaultButton()->text() : QString(),
            box->icon(), box->standardButtons()};
    return box;
  };
  Box question, error;
  QString folder;
  // Runs the command with one step for each expected window, in order: the question, the file
  // dialog, the error. The result is checked against 3, so a window that never came is noticed.
  const int answered = AnswerInTurn([] { Form1->N3->trigger(); },
      {[&](QWidget* w) {
         if (QMessageBox* box = look(w, question)) box->button(QMessageBox::No)->click();
       },
       [&](QWidget* w) {
         auto* dialog = qobject_cast<QFileDialog*>(w);
         // The name field of Qt's own file dialog, found by its object name. A native dialog has
         // no such child, and the step would then return without typing.
         auto* name = dialog ? dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")) : nullptr;
         if (!name) return;
         // Read before anything is typed, so it is the folder in which the dialog opened.
         folder = dialog->directory().absolutePath();
         QTest::keyClicks(name, QStringLiteral("missing"));
         QTest::keyClick(name, Qt::Key_Return);
       },
       [&](QWidget* w) {
         if (QMessageBox* box = look(w, error)) box->button(QMessageBox::Ok)->click();
       }});

  QCOMPARE(answered, 3);
  QCOMPARE(question.caption, Title);
  QCOMPARE(question.text, QStringLiteral("Save current.ORV ?"));
  QCOMPARE(question.icon, QMessageBox::Question);
  QCOMPARE(question.buttons, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
  QCOMPARE(question.defaultButton, QStringLiteral("&Yes"));
  QCOMPARE(folder, QFileInfo(file).absolutePath());
  QCOMPARE(error.caption, Title);
  QCOMPARE(error.text, QStringLiteral("File not found."));
  QCOMPARE(error.icon, QMessageBox::Critical);
  // The single button is turned into a flag set because QCOMPARE needs the same type on both
  // sides.
  QCOMPARE(error.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
  // The open dialog keeps the name that was chosen, with the extension added, although the load
  // failed. The game's own file name in SaveDialog1 does not change.
  QCOMPARE(Form1->OpenDialog1.FileName, QFileInfo(file).absolutePath() + QStringLiteral("/missing.ORV"));
  // No: nothing written, and the failed load changed nothing.
  QCOMPARE(contents(file), saved);
  QCOMPARE(game(), playing);
  QCOMPARE(Form1->SaveDialog1.FileName, file);
  QVERIFY(!QApplication::activeModalWidget());
}

// ---- the games of the first show -----------------------------------------------------

class TestStartupLoads : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }
  void opens_data();
  void opens();
  void argumentExactlyAsTyped();
  void closedGameContinuesNextStart();
  void defaultGameInDataFolder();
  void installedProgramKeepsItsDefaultGameInTheDataFolder();
};

void TestStartupLoads::opens_data() {
  QTest::addColumn<QString>("argument");      // "", "game", "missing", "short", "not a game"
  QTest::addColumn<QString>("defaultGame");   // "", "game", "short"
  QTest::addColumn<QString>("shows");         // "argument", "default", "new"
  QTest::addColumn<QStringList>("errors");
  const QStringList none;
  QTest::newRow("nothing") << "" << "" << "new" << none;
  QTest::newRow("default game") << "" << "game" << "default" << none;
  QTest::newRow("argument, default game not read") << "game" << "game" << "argument" << none;
  QTest::newRow("argument without default game") << "game" << "" << "argument" << none;
  // A missing argument file brings no error box, unlike one that is there but cannot be read as a
  // game.
  QTest::newRow("missing argument, default game") << "missing" << "game" << "default" << none;
  QTest::newRow("missing argument, nothing") << "missing" << "" << "new" << none;
  QTest::newRow("short argument falls back to the default game")
      << "short" << "game" << "default" << QStringList{"Read beyond end of file."};
  // The text stops at the bracket because the test compares the beginning of the message.
  QTest::newRow("argument that is no game falls back to a new game")
      << "not a game" << "" << "new" << QStringList{"The file is not a saved game of Orvandel ("};
  QTest::newRow("short default game falls back to a new game")
      << "" << "short" << "new" << QStringList{"Read beyond end of file."};
  // Two boxes come in the order of the attempts: first the argument, then the default game.
  QTest::newRow("both fail") << "short" << "short" << "new"
                             << QStringList{"Read beyond end of file.", "Read beyond end of file."};
}

void TestStartupLoads::opens() {
  QFETCH(QString, argument);
  QFETCH(QString, defaultGame);
  QFETCH(QString, shows);
  QFETCH(QStringList, errors);
  QTemporaryDir games;
  // The argument lies outside the program folder, so the dialogs' folder also tells which of the
  // games was opened.
  const QString argPath = games.filePath("arg.ORV");
  const QByteArray argGame = gameOf(6, 7, "Argument");
  const QByteArray defGame = gameOf(8, 9, "Default");
  QByteArray noGame = argGame;
  // The corner (0, 0) belongs to the ring. Even a free land there makes the record unsound, since
  // the ring must be empty.
  recordIn(noGame).Cells[0][0] = FreeLand;
  if (argument == "game") put(argPath, argGame);
  if (argument == "short") put(argPath, argGame.left(100));
  if (argument == "not a game") put(argPath, noGame);

  // The window is created but not yet shown. The program folder is known once the fixture exists,
  // and the default game has to lie there before showMain triggers the reading.
  WindowFixture f(false, argument.isEmpty() ? QStringList() : QStringList{argPath});
  const QString defPath = f.programFolder() + "DEFAULT.ORV";
  if (defaultGame == "game") put(defPath, defGame);
  if (defaultGame == "short") put(defPath, defGame.left(65591));
  f.showMain();

  QCOMPARE(f.boxes.size(), std::size_t(errors.size()));
  for (int i = 0; i < errors.size(); ++i) {
    QVERIFY2(f.boxes[i].text.startsWith(errors[i]), qPrintable(f.boxes[i].text));
    QCOMPARE(f.boxes[i].flags, unsigned(MB_OK | MB_ICONERROR));
  }
  // Whatever failed before it, the game that ends up in play must be a sound one.
  QVERIFY(SoundRecord(GameRecord));
  const QString folder = shows == "argument" ? games.path() : QDir::cleanPath(f.programFolder());
  QCOMPARE(Form1->OpenDialog1.InitialDir, folder);
  QCOMPARE(Form1->SaveDialog1.InitialDir, folder);
  // A default game is not taken as the game's own file. With an empty name, Save asks for one and
  // a close asks no save question.
  QCOMPARE(Form1->SaveDialog1.FileName, shows == "argument" ? argPath : QString());
  if (shows == "argument") QCOMPARE(game(), argGame);
  if (shows == "default") QCOMPARE(game(), defGame);
  if (shows == "new") {
    QCOMPARE(QByteArray(GameRecord.BlueName.str().c_str()), QByteArray("Player 1"));
    QCOMPARE(int(GameRecord.RussianUI), 0);
  }
  QCOMPARE(Form1->StringGrid1->ColCount(), int(GameRecord.ColCount));
  // A failed read changed no file.
  if (argument == "short") QCOMPARE(QFileInfo(argPath).size(), qint64(100));
}

void TestStartupLoads::argumentExactlyAsTyped() {
  QTemporaryDir games;
  const QByteArray saved = gameOf(11, 4, "Relative");
  put(games.filePath("rel.ORV"), saved);
  // The current folder belongs to the whole process, so it is kept here and put back for the tests
  // that follow.
  const QString cwd = QDir::currentPath();
  QDir::setCurrent(games.path());
  {
    WindowFixture f(true, {"rel.ORV"});
    QCOMPARE(game(), saved);
    // The name stays relative as given, while the dialogs' folder below is absolute.
    QCOMPARE(Form1->SaveDialog1.FileName, QString("rel.ORV"));
    QCOMPARE(Form1->OpenDialog1.InitialDir, games.path());
    // Save writes back to that file, with no dialog.
    GameRecord.SoundOn = 1;
    const QByteArray changed = game();
    Form1->N4->trigger();
    QCOMPARE(contents(games.filePath("rel.ORV")), changed);
    QVERIFY(f.boxes.empty());
  }
  QDir::setCurrent(cwd);
}

void TestStartupLoads::closedGameContinuesNextStart() {
  QByteArray left;
  {
    WindowFixture first;
    QCOMPARE(Form1->SaveDialog1.FileName, QString());
    // One move makes the game differ from a fresh one, so the second start cannot pass by simply
    // beginning a new game.
    Form1->hod(1, 1);
    QVERIFY(Form1->close());
    QVERIFY(first.boxes.empty());
    left = contents(first.programFolder() + "DEFAULT.ORV");
    QCOMPARE(left, game());
  }
  WindowFixture next(false);
  // The file is carried over by hand as bytes, since the first fixture is gone by now. It must be
  // in place before the first show, which reads it.
  put(next.programFolder() + "DEFAULT.ORV", left);
  next.showMain();
  QCOMPARE(game(), left);
  QCOMPARE(Form1->SaveDialog1.FileName, QString());
}

void TestStartupLoads::defaultGameInDataFolder() {
  // An installed program may not write its own folder: the default game then lives
  // in the user's data folder of the program.
  QTemporaryDir dataHome;
  ::chmod(QFile::encodeName(dataHome.path()).constData(), 0777);
  // qgetenv gives a null array for a variable that is not set and an empty one for a variable set
  // to nothing. The end of the test uses this to choose between removing and restoring it.
  const QByteArray oldHome = qgetenv("XDG_DATA_HOME");
  qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome.path()));
  const QString dataFolder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
  QVERIFY(dataFolder.startsWith(dataHome.path()));
  {
    WindowFixture f;
    // Before the folder is closed to writing, the default game belongs beside the program. The
    // same window gives another path further down, so the path is worked out anew at each call and
    // not fixed at the start.
    QCOMPARE(Form1->DefaultGamePath(), f.programFolder() + "DEFAULT.ORV");
    // Declared after the fixture and so destroyed before it: the folder is writable again when the
    // fixture ends.
    Unwritable installed(f.programFolder());
    if (!installed.ok()) {
      qputenv("XDG_DATA_HOME", oldHome);
      QSKIP("cannot keep this process from writing a folder here (no file attributes, no other user)");
    }
    const QByteArray playing = game();
    bool closed = false;
    QString path;
    // The path is also asked for within the step, because the answer depends on what the user
    // running it may write.
    installed.run([&] {
      path = Form1->DefaultGamePath();
      Guarded([&] { Form1->FormCloseQuery(closed); });
    });
    QCOMPARE(path, dataFolder + "/DEFAULT.ORV");
    QVERIFY(f.boxes.empty());
    QVERIFY(closed);
    QCOMPARE(contents(dataFolder + "/DEFAULT.ORV"), playing);
    QVERIFY(!QFileInfo::exists(f.programFolder() + "DEFAULT.ORV"));

    // The next start reads it from there, and the dialogs open there.
    setGame(gameOf(4, 4, "Other"));
    bool loaded = false;
    // Runs under the same restriction as the close, so that the reading looks in the same folder
    // as the writing did.
    installed.run([&] { loaded = Form1->LoadStartupGame(); });
    QVERIFY(loaded);
    QCOMPARE(game(), playing);
    QCOMPARE(Form1->OpenDialog1.InitialDir, dataFolder);
  }
  if (oldHome.isNull())
    qunsetenv("XDG_DATA_HOME");
  else
    qputenv("XDG_DATA_HOME", oldHome);
}

void TestStartupLoads::installedProgramKeepsItsDefaultGameInTheDataFolder() {
  // An installed program writes nothing into the system's folders, also for a user
  // who may write there (root): the default game lives in the user's data folder.
  QTemporaryDir dataHome;
  const QByteArray oldHome = qgetenv("XDG_DATA_HOME");
  qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome.path()));
  const QString dataFolder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
  {
    WindowFixture f;
    const QString prefix = f.programFolder() + "usr/";
    // The layout that marks an installed program: a "games" folder with "share/orvandel" beside
    // it. These folders are writable here, so the choice of the data folder rests on the layout
    // alone.
    QVERIFY(QDir().mkpath(prefix + "games") && QDir().mkpath(prefix + "share/orvandel"));
    Application::SetProgramFolder(prefix + "games/");
    QCOMPARE(Form1->DefaultGamePath(), dataFolder + "/DEFAULT.ORV");
    const QByteArray playing = game();
    bool closed = false;
    Guarded([&] { Form1->FormCloseQuery(closed); });
    QVERIFY(closed);
    QCOMPARE(contents(dataFolder + "/DEFAULT.ORV"), playing);
    QCOMPARE(entries(prefix + "games"), QStringList());

    // A program in a folder named "games" with no data folder beside it runs from
    // a folder of its own, and keeps its default game there.
    QVERIFY(QDir(prefix + "share/orvandel").removeRecursively());
    // With the data folder removed, the same program folder gives a path of its own again, so this
    // test too is repeated at each call.
    QCOMPARE(Form1->DefaultGamePath(), prefix + "games/DEFAULT.ORV");
  }
  if (oldHome.isNull())
    qunsetenv("XDG_DATA_HOME");
  else
    qputenv("XDG_DATA_HOME", oldHome);
}

// ---- a close whose default game cannot be written ------------------------------------

class TestClosing : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }
  void askedWhenTheDefaultGameCannotBeKept_data();
  void askedWhenTheDefaultGameCannotBeKept();
  void saveQuestionComesFirst();
};

void TestClosing::askedWhenTheDefaultGameCannotBeKept_data() {
  QTest::addColumn<int>("russian");
  QTest::addColumn<QString>("obstacle");
  QTest::addColumn<QString>("error");
  QTest::addColumn<QString>("question");
  const QString en = "The game could not be kept in %1.\nClose anyway?";
  const QString ru = "Не удалось сохранить игру в %1.\nВсё равно закрыть?";
  // %1 takes the full path of the default game; the line break separates the report from the
  // question.
  QTest::newRow("English, full disk") << 0 << "full disk" << "Disk full" << en;
  QTest::newRow("Russian, full disk") << 1 << "full disk" << "Disk full" << ru;
  QTest::newRow("English, read-only default game") << 0 << "read-only" << "File access denied" << en;
  QTest::newRow("Russian, read-only default game") << 1 << "read-only" << "File access denied" << ru;
}

void TestClosing::askedWhenTheDefaultGameCannotBeKept() {
  // No keeps the window and writes nothing; the next close tries again, and Yes then
  // ends the program without writing anything.
  QFETCH(int, russian);
  QFETCH(QString, obstacle);
  QFETCH(QString, error);
  QFETCH(QString, question);
  WindowFixture f;
  const QString path = f.programFolder() + "DEFAULT.ORV";
  const QByteArray old = gameOf(5, 5, "Old");
  put(path, old);
  setGame(gameOf(9, 4, "New"));
  // Must follow setGame, which replaces the whole record and the language flag with it.
  GameRecord.RussianUI = std::uint8_t(russian);
  const QByteArray playing = game();
  std::unique_ptr<Unwritable> readOnly;
  if (obstacle == "read-only") {
    readOnly = std::make_unique<Unwritable>(path);
    if (!readOnly->ok()) QSKIP("cannot keep this process from writing a file here (no file attributes, no other user)");
  }
  // Closes the window as its close box does, behind the obstacle.
  auto attempt = [&](int answer) {
    // An answer is queued for each attempt, as each close is expected to ask once. The size limit
    // is likewise set up anew in each attempt that uses it.
    f.answer(answer);
    bool closed = false;
    auto step = [&] { closed = Form1->close(); };
    if (readOnly) {
      readOnly->run(step);
    } else {
      const FileSizeLimit limit(4096);
      step();
    }
    return closed;
  };

  QVERIFY(!attempt(IDNO));
  QCOMPARE(f.boxes.size(), std::size_t(1));
  const ShownBox box = f.boxes.front();
  // The box joins the reason and the question, for example "Disk full." followed by an empty line,
  // "The game could not be kept in", the path, and "Close anyway?".
  QCOMPARE(box.text, error + ".\n\n" + question.arg(path));
  QCOMPARE(box.caption, Title);
  QCOMPARE(box.flags, unsigned(MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2));
  QVERIFY(Form1->isVisible());

  QVERIFY(attempt(IDYES));
  // The second close shows a box of its own with the same text, which proves that the writing was
  // tried again and failed again.
  QCOMPARE(f.boxes.size(), std::size_t(2));
  QCOMPARE(f.boxes.back().text, box.text);
  QVERIFY(!Form1->isVisible());
  readOnly.reset();
  QCOMPARE(contents(path), old);
  QCOMPARE(entries(f.programFolder()), QStringList{"DEFAULT.ORV"});  // no temporary file left
  QCOMPARE(game(), playing);
}

void TestClosing::saveQuestionComesFirst() {
  // Cancel of the save question stops the close before the default game is tried.
  WindowFixture f;
  saveAs(f, "current");
  const QString path = f.programFolder() + "DEFAULT.ORV";
  put(path, gameOf(5, 5, "Old"));
  Unwritable readOnly(path);
  if (!readOnly.ok()) QSKIP("cannot keep this process from writing a file here (no file attributes, no other user)");
  f.answer(IDCANCEL);
  // Starts as true so that the check below passes only if the step ran and close() returned false.
  bool closed = true;
  readOnly.run([&] { closed = Form1->close(); });
  QVERIFY(!closed);
  QCOMPARE(f.boxes.size(), std::size_t(1));
  // The flags tell the two questions apart: Yes, No and Cancel belong to the save question, while
  // the closing question has Yes and No.
  QCOMPARE(f.boxes[0].flags, unsigned(MB_YESNOCANCEL | MB_ICONQUESTION));

  // No to the save question, then the closing question.
  f.answer(IDNO);
  f.answer(IDYES);
  readOnly.run([&] { closed = Form1->close(); });
  QVERIFY(closed);
  // One box from the cancelled close and two from this one.
  QCOMPARE(f.boxes.size(), std::size_t(3));
  QCOMPARE(f.boxes[1].flags, unsigned(MB_YESNOCANCEL | MB_ICONQUESTION));
  QCOMPARE(f.boxes[2].flags, unsigned(MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2));
}

// ---- an end without questions: a signal, the session's end ----------------------------

class TestEndWithoutQuestions : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }
  void keepsTheGame_data();
  void keepsTheGame();
  void computerAnswerPlayedFirst();
};

void TestEndWithoutQuestions::keepsTheGame_data() {
  QTest::addColumn<bool>("withFile");
  QTest::addColumn<QString>("obstacle");
  QTest::newRow("a game without a file") << false << "";
  QTest::newRow("a game with a file of its own: not asked, its file untouched") << true << "";
  QTest::newRow("the default game cannot be kept: no box") << false << "full disk";
  QTest::newRow("a read-only default game: no box") << true << "read-only";
}

// The game in progress goes into the default file as at a close, with no question
// and no box whatever happens, and the program ends; a close later asks nothing.
void TestEndWithoutQuestions::keepsTheGame() {
  QFETCH(bool, withFile);
  QFETCH(QString, obstacle);
  WindowFixture f;
  QString file;
  QByteArray inFile;
  if (withFile) {
    // With a file of its own the game would bring up the save question at an ordinary close; here
    // no box may come.
    saveAs(f, "current");
    file = Form1->SaveDialog1.FileName;
    inFile = contents(file);
  }
  const QString path = f.programFolder() + "DEFAULT.ORV";
  const QByteArray old = gameOf(5, 5, "Old");
  put(path, old);
  setGame(gameOf(9, 4, "New"));
  const QByteArray playing = game();
  std::unique_ptr<Unwritable> readOnly;
  if (obstacle == "read-only") {
    readOnly = std::make_unique<Unwritable>(path);
    if (!readOnly->ok()) QSKIP("cannot keep this process from writing a file here (no file attributes, no other user)");
  }
  // Counts the calls of the function handed over, which has to come once even when the default
  // game cannot be written.
  int ends = 0;
  auto step = [&] { Form1->EndWithoutQuestions([&] { ++ends; }); };
  if (readOnly) {
    readOnly->run(step);
  } else if (obstacle == "full disk") {
    const FileSizeLimit limit(4096);
    step();
  } else {
    step();
  }
  QCOMPARE(ends, 1);
  QCOMPARE(int(f.boxes.size()), 0);
  readOnly.reset();
  // Without an obstacle the default file holds the game in play; with one it keeps the old game
  // whole.
  QCOMPARE(contents(path), obstacle.isEmpty() ? playing : old);
  if (withFile) QCOMPARE(contents(file), inFile);
  QCOMPARE(game(), playing);
  // Once begun, the end is not begun again, and nothing is asked any more.
  Form1->EndWithoutQuestions([&] { ++ends; });
  QCOMPARE(ends, 1);
  QVERIFY(Form1->close());
  QCOMPARE(int(f.boxes.size()), 0);
}

// The computer's answer that is being thought out when the end comes is played
// first, as the turn flow plays it: the default game holds the person's side to move.
void TestEndWithoutQuestions::computerAnswerPlayedFirst() {
  WindowFixture f;
  Form1->endDefaultGameFit();
  // Four lands on a 6 x 6 field: blue at (2, 2) and (5, 4), red at (3, 2) and (4, 4), with the
  // column first.
  boardtest::setPosition(QStringLiteral("......\n.BR...\n......\n...RB.\n......\n......"));
  GameRecord.GameType = 1;
  Settings::SetComputerLevel(Level::Medium);
  std::atomic<bool> thinking{false};
  // The search is replaced by one that takes 300 ms and gives a known land. The flag is atomic
  // because the search sets it while the window's thread polls it.
  Form1->Thinking->SetSearch([&](const TGameRecord&, Level, const std::atomic<bool>*) {
    thinking = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    return Land{6, 6};
  });
  int ends = 0;
  bool askedWhileThinking = false;
  auto* poll = new QTimer(Form1);
  // Waits for the search to begin and then asks for the end in the middle of it. deleteLater
  // removes the timer after this call has returned, so the running function is not destroyed under
  // itself.
  QObject::connect(poll, &QTimer::timeout, poll, [&, poll] {
    if (!thinking) return;
    poll->deleteLater();
    askedWhileThinking = Form1->Thinking->Running();
    Form1->EndWithoutQuestions([&] { ++ends; });
    // A second request while the first is still waiting for the answer must not bring a second
    // call.
    Form1->EndWithoutQuestions([&] { ++ends; });
  });
  poll->start(1);
  // The grid counts from 0 and the field from 1, so this cell is the land (1, 1) checked below.
  Form1->StringGrid1->SetCurrent(0, 0);
  Form1->DrawGrid1Click();
  // Keeps the event loop running until the end is reported or the waiting time is over; a plain
  // comparison would look before the search had finished.
  QTRY_COMPARE(ends, 1);
  QVERIFY(askedWhileThinking);
  // The replaced search refers to local variables of this test, so it is taken out before they go.
  Form1->Thinking->SetSearch({});
  Settings::SetComputerLevel(Level::VeryVeryEasy);
  QByteArray kept = contents(f.programFolder() + "DEFAULT.ORV");
  QCOMPARE(kept.size(), int(sizeof(TGameRecord)));
  const TGameRecord& g = recordIn(kept);
  QCOMPARE(g.Cells[1][1], BlueLand);
  QCOMPARE(g.Cells[6][6], RedLand);
  QCOMPARE(g.BlueToMove, std::uint8_t(1));
  // Of 36 cells, four were filled by the position, one by the person's move and one by the
  // computer's answer, which leaves 30.
  QCOMPARE(int(g.FreeLands), 36 - 6);
  QCOMPARE(kept, game());
  QCOMPARE(int(f.boxes.size()), 0);
  // Gives a late second call time to arrive before the count is checked once more.
  QTest::qWait(100);
  QCOMPARE(ends, 1);
}

// ---- saved games that this user may read but not write -------------------------------

class TestReadOnlyGames : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }
  void open_data();
  void open();
};

void TestReadOnlyGames::open_data() {
  QTest::addColumn<QString>("how");
  QTest::newRow("named on the command line") << "argument";
  QTest::newRow("Load") << "load";
  QTest::newRow("the default game") << "default";
}

void TestReadOnlyGames::open() {
  QFETCH(QString, how);
  QTemporaryDir games;
  const QString argPath = games.filePath("kept.ORV");
  const QByteArray saved = gameOf(7, 5, "Kept");
  // The named file must exist before the fixture is made, whereas the default game has to wait
  // until the fixture's program folder is there.
  if (how != "default") put(argPath, saved);
  WindowFixture f(false, how == "argument" ? QStringList{argPath} : QStringList());
  const QString path = how == "default" ? f.programFolder() + "DEFAULT.ORV" : argPath;
  if (how == "default") put(path, saved);
  Unwritable readOnly(path);
  if (!readOnly.ok()) QSKIP("cannot keep this process from writing a file here (no file attributes, no other user)");

  // The first show is part of the step because it is what reads the argument or the default game.
  // Outside the step, the reading could happen with write access and prove nothing.
  readOnly.run([&] {
    f.showMain();
    if (how == "load") {
      f.fileChoices.push_back(path);
      Form1->N3->trigger();
    }
  });
  // The message may be worked out even when the check passes, so front() is called only if there
  // is a box.
  QVERIFY2(f.boxes.empty(), f.boxes.empty() ? "" : qPrintable(f.boxes.front().text));
  QCOMPARE(game(), saved);
  QCOMPARE(Form1->StringGrid1->ColCount(), 7);
  // A read-only file named on the command line or loaded still becomes the game's own file; the
  // default game leaves the name empty as usual.
  QCOMPARE(Form1->SaveDialog1.FileName, how == "default" ? QString() : path);
  QCOMPARE(contents(path), saved);
}

ORV_TEST(TestGameFiles)
ORV_TEST(TestSaveQuestion)
ORV_TEST(TestStartupLoads)
ORV_TEST(TestClosing)
ORV_TEST(TestEndWithoutQuestions)
ORV_TEST(TestReadOnlyGames)
#include "tst_savedgames.moc"
