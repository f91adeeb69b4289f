// A saved game handed over by a later copy of the program, as the player of the
// running copy meets it: the window comes to the front and opens the file as Load
// does (the save question of a game with a file first, the same errors), but only
// once no dialog stands in front of the window.

#include <QtCore/QFileInfo>
#include <QtTest/QtTest>
#include <QtWidgets/QApplication>

#include <cstring>

#include "WindowFixture.h"
#include "app/Unit1.h"
#include "common/ModalWatch.h"
#include "common/TestFiles.h"
#include "common/TestMain.h"
#include "game/GameRecord.h"
#include "lang/Unit3.h"
#include "platform/MessageBox.h"

namespace {

QByteArray record() { return QByteArray(reinterpret_cast<const char*>(&GameRecord), sizeof GameRecord); }

// Writes a saved game of its own size and language beside the program.
QString savedGame(const WindowFixture& f, const QString& name, int cols, bool russian) {
  const QByteArray keep = record();
  NewGame g;
  g.Cols = cols;
  g.Rows = 5;
  newpos(g);
  GameRecord.RussianUI = russian ? 1 : 0;
  const QString path = f.programFolder() + name;
  put(path, record());
  std::memcpy(&GameRecord, keep.constData(), sizeof GameRecord);
  return path;
}

}  // namespace

class TestHandedGames : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }

  void opensAsLoadDoes_data() {
    QTest::addColumn<bool>("hasFile");
    QTest::addColumn<int>("answer");  // to the save question
    QTest::addColumn<bool>("opened");
    QTest::newRow("a game without a file: no question") << false << 0 << true;
    QTest::newRow("a game with a file, Yes") << true << int(IDYES) << true;
    QTest::newRow("a game with a file, No") << true << int(IDNO) << true;
    QTest::newRow("a game with a file, Cancel") << true << int(IDCANCEL) << false;
  }
  void opensAsLoadDoes() {
    QFETCH(bool, hasFile);
    QFETCH(int, answer);
    QFETCH(bool, opened);
    WindowFixture f;
    const QString handed = savedGame(f, QStringLiteral("handed.ORV"), 9, true);
    QString mine;
    if (hasFile) {
      mine = f.programFolder() + QStringLiteral("mine.ORV");
      Form1->WriteGameFile(mine);
      Form1->SetGameFile(mine);
      GameRecord.SoundOn ^= 1;  // played on since it was saved
      f.answer(answer);
    }
    const QByteArray playing = record();
    Form1->showMinimized();

    Form1->GameHandedOver(handed, QByteArray());
    QVERIFY(!Form1->isMinimized());  // the window comes to the front at once
    QTRY_COMPARE(f.boxes.size(), std::size_t(hasFile ? 1 : 0));
    QTest::qWait(50);
    if (hasFile) QCOMPARE(f.boxes.front().text, QStringLiteral("Save mine.ORV ?"));
    if (hasFile) QCOMPARE(contents(mine) == playing, answer == IDYES);
    if (opened) {
      QCOMPARE(record(), contents(handed));
      QCOMPARE(Form1->SaveDialog1.FileName, handed);
      // The loaded game's language, the caption with the file's name.
      QCOMPARE(Form1->windowTitle(), QString::fromUtf8("Орвандель - handed.ORV"));
    } else {
      QCOMPARE(record(), playing);
      QCOMPARE(Form1->SaveDialog1.FileName, mine);
    }
  }

  // A file that is no saved game is refused with Load's error; the game stays.
  void refusedAsLoadRefuses() {
    WindowFixture f;
    const QString broken = f.programFolder() + QStringLiteral("short.ORV");
    put(broken, QByteArray(100, '\0'));
    const QByteArray playing = record();
    Form1->GameHandedOver(broken, QByteArray());
    QTRY_COMPARE(f.boxes.size(), std::size_t(1));
    QCOMPARE(f.boxes.front().text, QStringLiteral("Read beyond end of file."));
    QCOMPARE(record(), playing);
    QVERIFY(Form1->SaveDialog1.FileName.isEmpty());
  }

  // While a dialog stands in front of the window the file waits; it opens once the
  // dialog has closed. Of two files handed over meanwhile, the later one opens.
  void waitsForTheDialogInFront() {
    WindowFixture f;
    const QString first = savedGame(f, QStringLiteral("first.ORV"), 7, false);
    const QString second = savedGame(f, QStringLiteral("second.ORV"), 8, false);
    const QByteArray playing = record();
    bool waited = false;
    const int answered = AnswerInTurn([] { Form1->N14Click(); }, {[&](QWidget* about) {
                                        Form1->GameHandedOver(first, QByteArray());
                                        Form1->GameHandedOver(second, QByteArray());
                                        QTest::qWait(600);
                                        waited = record() == playing;
                                        about->close();
                                      }});
    QCOMPARE(answered, 1);
    QVERIFY(waited);
    QTRY_COMPARE(record(), contents(second));
    QCOMPARE(Form1->SaveDialog1.FileName, second);
    QVERIFY(f.boxes.empty());
  }
};
ORV_TEST(TestHandedGames)

#include "tst_handedgames.moc"
