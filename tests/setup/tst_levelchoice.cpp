// The skill levels of the options dialog: the two stronger levels under "Very - very
// easy", enabled as it is, and the level chosen kept across runs in the settings
// file, never in a saved game.

#include <QtCore/QFile>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QRadioButton>

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "WindowFixture.h"
#include "app/Unit1.h"
#include "common/TestFiles.h"
#include "common/TestMain.h"
#include "game/GameRecord.h"
#include "setup/Settings.h"
#include "setup/Unit2.h"

namespace {

QList<QRadioButton*> levelButtons() { return {Form2->RadioButton3, Form2->RadioButton10, Form2->RadioButton11}; }

// Opens the dialog as the menu command does and runs act while it is open;
// returns the dialog's result.
int runDialog(QAction* item, const std::function<void()>& act) {
  QTimer::singleShot(0, [&] {
    act();
    if (Form2->isVisible()) Form2->reject();
  });
  Form1->N2Click(item);
  return Form2->result();
}

// A new game against the computer at `level` (a radio button of the dialog).
void newComputerGame(QRadioButton* level) {
  runDialog(Form1->N2, [&] {
    Form2->RadioButton2->click();
    level->click();
    Form2->Button1->click();
  });
}

}  // namespace

class TestLevelChoice : public QObject {
  Q_OBJECT
  std::unique_ptr<WindowFixture> fx;

 private slots:
  void init() {
    fx = std::make_unique<WindowFixture>();
    Form1->endDefaultGameFit();
  }
  void cleanup() { fx.reset(); }

  void levelsStandUnderTheFirstOne() {
    const QList<QRadioButton*> buttons = levelButtons();
    for (QRadioButton* b : buttons) QCOMPARE(b->parentWidget(), Form2->GroupBox2);
    QVERIFY(Form2->RadioButton3->geometry().bottom() < Form2->RadioButton10->geometry().top());
    QVERIFY(Form2->RadioButton10->geometry().bottom() < Form2->RadioButton11->geometry().top());
    QVERIFY(Form2->RadioButton11->geometry().bottom() < Form2->Label1->geometry().top());
    QCOMPARE(Form2->Label1->parentWidget(), Form2->GroupBox2);
    // The first start's level is the first one.
    QVERIFY(Form2->RadioButton3->isChecked());
    QCOMPARE(Settings::ComputerLevel(), Level::VeryVeryEasy);
  }

  // The levels are enabled exactly when a new game against the computer is set up.
  void enabledAsTheFirstLevel_data() {
    QTest::addColumn<int>("optionsOnly");
    QTest::addColumn<int>("gameType");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("options, against a player") << 1 << 0 << false;
    QTest::newRow("options, against the computer") << 1 << 1 << false;
    QTest::newRow("new game, against a player") << 0 << 0 << false;
    QTest::newRow("new game, against the computer") << 0 << 1 << true;
  }
  void enabledAsTheFirstLevel() {
    QFETCH(int, optionsOnly);
    QFETCH(int, gameType);
    QFETCH(bool, enabled);
    GameRecord.GameType = std::uint8_t(gameType);
    runDialog(optionsOnly ? Form1->N16 : Form1->N2, [&] {
      for (QRadioButton* b : levelButtons()) QVERIFY2(b->isEnabled() == enabled, qPrintable(b->objectName()));
      if (optionsOnly) return;
      // The game type buttons switch them on and off.
      Form2->RadioButton2->click();
      for (QRadioButton* b : levelButtons()) QVERIFY2(b->isEnabled(), qPrintable(b->objectName()));
      Form2->RadioButton1->click();
      for (QRadioButton* b : levelButtons()) QVERIFY2(!b->isEnabled(), qPrintable(b->objectName()));
    });
  }

  // One level at a time, and the game type buttons are a choice of their own.
  void oneLevelAtATime() {
    runDialog(Form1->N2, [&] {
      Form2->RadioButton2->click();
      Form2->RadioButton11->click();
      QVERIFY(Form2->RadioButton11->isChecked());
      QVERIFY(!Form2->RadioButton3->isChecked() && !Form2->RadioButton10->isChecked());
      QVERIFY(Form2->RadioButton2->isChecked());
      Form2->RadioButton10->click();
      QVERIFY(Form2->RadioButton10->isChecked() && !Form2->RadioButton11->isChecked());
      QVERIFY(Form2->RadioButton2->isChecked());
    });
  }

  // Like the first level, the buttons keep their state between showings; Cancel
  // chooses no level.
  void stateKeptBetweenShowings() {
    runDialog(Form1->N2, [&] {
      Form2->RadioButton2->click();
      Form2->RadioButton10->click();
      Form2->Button2->click();
    });
    QCOMPARE(Settings::ComputerLevel(), Level::VeryVeryEasy);
    QVERIFY(!QFile::exists(Settings::FilePath()));
    runDialog(Form1->N16, [&] { QVERIFY(Form2->RadioButton10->isChecked()); });
    // OK for a new game chooses it.
    runDialog(Form1->N2, [&] {
      QVERIFY(Form2->RadioButton10->isChecked());
      Form2->RadioButton2->click();
      Form2->Button1->click();
    });
    QCOMPARE(Settings::ComputerLevel(), Level::Medium);
  }

  // The level chosen is in the settings file and comes back at the next start; the
  // game record and its file are the same at every level.
  void levelKeptAcrossRunsAndNotInTheGame_data() {
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("level");
    QTest::addColumn<QString>("stored");
    QTest::newRow("medium") << 1 << int(Level::Medium) << QStringLiteral("Medium");
    QTest::newRow("strong") << 2 << int(Level::Strong) << QStringLiteral("Strong");
  }
  void levelKeptAcrossRunsAndNotInTheGame() {
    QFETCH(int, button);
    QFETCH(int, level);
    QFETCH(QString, stored);
    // The user's configuration folder outlives the runs.
    const QTemporaryDir home;
    const QString config = home.path();
    fx.reset();
    fx = std::make_unique<WindowFixture>(true, QStringList{}, config);
    Form1->endDefaultGameFit();

    // The same new game at the first level and at the chosen one.
    newComputerGame(Form2->RadioButton3);
    const QString plainFile = fx->programFolder() + QStringLiteral("PLAIN.ORV");
    Form1->WriteGameFile(plainFile);
    newComputerGame(levelButtons()[button]);
    QCOMPARE(int(Settings::ComputerLevel()), level);
    const QString chosenFile = fx->programFolder() + QStringLiteral("CHOSEN.ORV");
    Form1->WriteGameFile(chosenFile);
    QCOMPARE(contents(chosenFile).size(), int(sizeof(TGameRecord)));
    QCOMPARE(contents(chosenFile), contents(plainFile));
    QCOMPARE(QSettings(Settings::FilePath(), QSettings::IniFormat).value(QStringLiteral("ComputerLevel")).toString(),
             stored);
    QVERIFY(Settings::FilePath().startsWith(config));

    // A new start with the same user: the level and its button come back.
    fx.reset();
    fx = std::make_unique<WindowFixture>(true, QStringList{}, config);
    QCOMPARE(int(Settings::ComputerLevel()), level);
    QVERIFY(levelButtons()[button]->isChecked());
  }

  // A settings file that names no level the program knows gives the first level.
  void unknownLevelGivesTheFirst() {
    const QTemporaryDir home;
    const QString config = home.path();
    fx.reset();
    {
      QSettings file(config + QStringLiteral("/orvandel/orvandel.conf"), QSettings::IniFormat);
      file.setValue(QStringLiteral("ComputerLevel"), QStringLiteral("Grandmaster"));
    }
    fx = std::make_unique<WindowFixture>(true, QStringList{}, config);
    QCOMPARE(Settings::ComputerLevel(), Level::VeryVeryEasy);
    QVERIFY(Form2->RadioButton3->isChecked());
  }

  // A settings file that is no plain file is never opened: the start does not wait
  // on it, the level is the first one, a level chosen holds for the run, and the
  // file stays what it was.
  void settingsFileThatIsNoPlainFile_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("a FIFO") << QStringLiteral("fifo");
    QTest::newRow("a link to a FIFO") << QStringLiteral("link");
    QTest::newRow("a folder") << QStringLiteral("folder");
  }
  void settingsFileThatIsNoPlainFile() {
    QFETCH(QString, kind);
    const QTemporaryDir home;
    const QString config = home.path();
    QDir().mkpath(config + QStringLiteral("/orvandel"));
    const QByteArray path = QFile::encodeName(config + QStringLiteral("/orvandel/orvandel.conf"));
    const QByteArray fifo = kind == QLatin1String("link") ? QFile::encodeName(config + QStringLiteral("/pipe")) : path;
    if (kind == QLatin1String("folder"))
      QCOMPARE(::mkdir(path.constData(), 0755), 0);
    else
      QCOMPARE(::mkfifo(fifo.constData(), 0644), 0);
    if (kind == QLatin1String("link")) QCOMPARE(::symlink(fifo.constData(), path.constData()), 0);
    struct stat before {};
    QCOMPARE(::lstat(path.constData(), &before), 0);

    // A start that opened the FIFO would wait for someone to write into it: after a
    // while a writer comes, so that the test fails instead of hanging.
    std::atomic<bool> started{false}, rescued{false};
    std::thread rescue([&] {
      for (int i = 0; i < 500 && !started; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
      if (started || kind == QLatin1String("folder")) return;
      const int fd = ::open(fifo.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      if (fd >= 0) {
        rescued = true;
        ::close(fd);
      }
    });
    fx.reset();
    fx = std::make_unique<WindowFixture>(true, QStringList{}, config);
    started = true;
    rescue.join();
    QVERIFY(!rescued);
    Form1->endDefaultGameFit();
    QCOMPARE(Settings::ComputerLevel(), Level::VeryVeryEasy);
    QVERIFY(Form2->RadioButton3->isChecked());

    newComputerGame(Form2->RadioButton11);
    QCOMPARE(Settings::ComputerLevel(), Level::Strong);
    struct stat after {};
    QCOMPARE(::lstat(path.constData(), &after), 0);
    QCOMPARE(after.st_mode & S_IFMT, before.st_mode & S_IFMT);
    QCOMPARE(after.st_ino, before.st_ino);
    QVERIFY(::stat(fifo.constData(), &after) == 0 && (S_ISFIFO(after.st_mode) || S_ISDIR(after.st_mode)));

    // The next start has the first level again.
    fx.reset();
    fx = std::make_unique<WindowFixture>(true, QStringList{}, config);
    QCOMPARE(Settings::ComputerLevel(), Level::VeryVeryEasy);
  }
};

ORV_TEST(TestLevelChoice)
#include "tst_levelchoice.moc"
