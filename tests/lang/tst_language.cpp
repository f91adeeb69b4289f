// The language switch: every caption changes with the language, the check marks of the
// language menu, the whose-move panel and the window caption right after a switch,
// the help item that F1 reaches, the remote computer dialog in the new language, and
// the end-of-game message in the language of the moment it is shown.

#include <QtTest/QtTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>

#include <algorithm>
#include <initializer_list>
#include <map>
#include <memory>

#include "WindowFixture.h"
#include "app/Unit1.h"
#include "board/BoardView.h"
#include "common/TestMain.h"
#include "game/GameRecord.h"
#include "lang/Texts.h"
#include "lang/Unit3.h"
#include "net/Unit5.h"
#include "net/Unit6.h"
#include "platform/Application.h"
#include "platform/HelpViewer.h"
#include "platform/NetEnum.h"
#include "setup/Unit2.h"

namespace {

QString keys(const QAction* a) { return a->shortcut().toString(); }

// The pixels that the style paints in the check column of a menu item, left of its
// text: the mark of a checked item, or the box of an unchecked checkable one.
int inkBesideItem(QMenu* menu, QAction* item) {
  const QImage image = menu->grab().toImage();
  const QRect r = menu->actionGeometry(item);
  const QRgb background = image.pixel(r.right() - 2, r.center().y());
  int ink = 0;
  for (int x = r.left() + 1; x < r.left() + r.height(); ++x)
    for (int y = r.top() + 1; y < r.bottom(); ++y)
      if (image.pixel(x, y) != background) ++ink;
  return ink;
}

// A network that cannot be listed: the listing ends at once.
class NoNetwork : public NetProvider {
 public:
  DWORD Open(const TNetResource*, std::unique_ptr<NetListing>&) override { return ERROR_NO_NETWORK; }
};

// The captions that read the same in both languages: the language menu, the
// dialogs' "OK", "x" and "-", and the about box's version, year, licence, addresses
// and "< OK >".
const QStringList& sameInBoth() {
  static const QStringList names{
      "Language1",        "Language1/Russian1", "Language1/English1", "TForm2/Button1",   "TForm2/Label2",
      "TForm5/Button1",   "TForm6/SpeedButton1", "TAboutBox/Label1",  "TAboutBox/Label2", "TAboutBox/Label3",
      "TAboutBox/Label4", "TAboutBox/Label5",   "TAboutBox/Label6",   "TAboutBox/Label7", "TAboutBox/Panel2"};
  return names;
}

// Labels that show figures, not captions: the optimal field size of the options and
// the wait dialog's count of the rows still to send (empty at rest).
const QStringList& figures() {
  static const QStringList names{"TForm2/Label4", "TForm6/Label2"};
  return names;
}

// Every caption that the windows show, read off their widgets, by where it stands:
// the application title, the whose-move prefix and the hand-over caption, the
// titles of the main menu's menus and the texts of their items, and the caption
// and every named label, button and group box of each dialog.
using Captions = std::map<QString, QString>;

void readMenu(Captions& out, QMenu* menu) {
  out[menu->objectName()] = menu->title();
  for (QAction* a : menu->actions()) {
    if (a->isSeparator()) continue;
    if (a->menu())
      readMenu(out, a->menu());
    else
      out[menu->objectName() + QLatin1Char('/') + a->objectName()] = a->text();
  }
}

void readDialog(Captions& out, QWidget* dialog) {
  const QString name = dialog->objectName();
  out[name + QStringLiteral(" caption")] = dialog->windowTitle();
  for (QWidget* w : dialog->findChildren<QWidget*>()) {
    if (w->objectName().isEmpty() || w->objectName().startsWith(QLatin1String("qt_"))) continue;
    const QString where = name + QLatin1Char('/') + w->objectName();
    if (figures().contains(where)) continue;
    if (auto* label = qobject_cast<QLabel*>(w)) {
      if (label->pixmap().isNull()) out[where] = label->text();  // a picture has no caption
    } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
      out[where] = button->text();
    } else if (auto* box = qobject_cast<QGroupBox*>(w)) {
      out[where] = box->title();
    }
  }
}

Captions captions() {
  Captions out;
  out[QStringLiteral("application title")] = Application::Title();
  out[QStringLiteral("TurnPrefix")] = TurnPrefix;
  out[QStringLiteral("HandOverCaption")] = HandOverCaption;
  out[QStringLiteral("main window caption")] = Form1->windowTitle();
  for (QMenuBar* bar : Form1->findChildren<QMenuBar*>())
    for (QAction* a : bar->actions())
      if (a->menu()) readMenu(out, a->menu());
  for (QWidget* dialog : std::initializer_list<QWidget*>{Form2, AboutBox, Form5, Form6}) readDialog(out, dialog);
  return out;
}

// The one caption in Russian that names the other language's help in English.
bool latinInRussian(const QString& where) { return where.endsWith(QLatin1String("/HelpEnglish1")); }

bool hasCyrillic(const QString& text) {
  return std::any_of(text.begin(), text.end(), [](QChar ch) { return ch.script() == QChar::Script_Cyrillic; });
}

}  // namespace

class TestCaptions : public QObject {
  Q_OBJECT
  std::unique_ptr<WindowFixture> fx;

 private slots:
  void initTestCase() { fx = std::make_unique<WindowFixture>(); }
  void cleanupTestCase() { fx.reset(); }

  // Every caption through the menu, English, Russian and English again: none is
  // empty, each changes with the language but those that are the same in both, the
  // English ones are Latin and the Russian ones Cyrillic, and a switch back gives
  // every English caption again.
  void switchChangesEveryCaption() {
    Form1->English1->trigger();
    const Captions english = captions();
    Form1->Russian1->trigger();
    const Captions russian = captions();
    Form1->English1->trigger();
    QCOMPARE(captions(), english);

    QVERIFY2(english.size() > 60, qPrintable(QStringLiteral("only %1 captions found").arg(english.size())));
    for (const QString& name : sameInBoth()) QVERIFY2(english.count(name), qPrintable(name + " is not found"));
    for (const auto& [where, en] : english) {
      QVERIFY2(russian.count(where), qPrintable(where + " has no Russian caption"));
      const QString& ru = russian.at(where);
      const QString what = where + QStringLiteral(": \"") + en + QStringLiteral("\" / \"") + ru + QLatin1Char('"');
      QVERIFY2(!en.trimmed().isEmpty() && !ru.trimmed().isEmpty(), qPrintable(what + " is empty"));
      QVERIFY2(!hasCyrillic(en), qPrintable(what + ": Cyrillic in English"));
      if (sameInBoth().contains(where)) {
        QVERIFY2(en == ru, qPrintable(what + " should be the same in both languages"));
      } else {
        QVERIFY2(en != ru, qPrintable(what + " does not change with the language"));
        QVERIFY2(hasCyrillic(ru) != latinInRussian(where), qPrintable(what + ": the Russian caption's letters"));
      }
    }
  }

  // The keys that go with the captions: F1 with the help of the language, the
  // others the same in both.
  void keys_data() {
    QTest::addColumn<bool>("russian");
    QTest::addColumn<QString>("helpKeys");
    QTest::newRow("English") << false << "|F1";
    QTest::newRow("Russian") << true << "F1|";
  }
  void keys() {
    QFETCH(bool, russian);
    QFETCH(QString, helpKeys);
    (russian ? Form1->Russian1 : Form1->English1)->trigger();
    QCOMPARE(::keys(Form1->N12) + QLatin1Char('|') + ::keys(Form1->HelpEnglish1), helpKeys);
    const QStringList others{::keys(Form1->N2), ::keys(Form1->N3),  ::keys(Form1->N4),    ::keys(Form1->N5),
                             ::keys(Form1->N16), ::keys(Form1->N7), ::keys(Form1->Undo1), ::keys(Form1->Redo1),
                             ::keys(Form1->Hint1)};
    QCOMPARE(others.join(QLatin1Char(' ')), QStringLiteral("F2 F3 F5  F9 F10 Ctrl+Z Ctrl+Shift+Z H"));
  }

  // The first show applies the game's language: a fresh start is English.
  void firstShowIsEnglish() {
    fx.reset();
    WindowFixture fresh;
    QCOMPARE(Form1->windowTitle(), QStringLiteral("Orvandel"));
    QCOMPARE(Form1->N1->title(), QStringLiteral("&Game"));
    QCOMPARE(Form1->Panel11->text(), QStringLiteral("Turn Player 1"));
  }
};
ORV_TEST(TestCaptions)

class TestLanguageSwitch : public QObject {
  Q_OBJECT
  std::unique_ptr<WindowFixture> fx;

 private slots:
  void init() { fx = std::make_unique<WindowFixture>(); }
  void cleanup() { fx.reset(); }

  // The language menu marks the language in force when it opens, however it came.
  void checkMark_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("flag");
    QTest::addColumn<bool>("russian");
    QTest::newRow("after Russian") << "Russian1" << 0 << true;
    QTest::newRow("after English") << "English1" << 0 << false;
    QTest::newRow("English twice") << "English1 English1" << 0 << false;
    QTest::newRow("loaded game in Russian") << "" << 1 << true;
    QTest::newRow("loaded game in English") << "" << 0 << false;
    QTest::newRow("loaded flag 2 reads as Russian") << "" << 2 << true;
  }
  void checkMark() {
    QFETCH(QString, how);
    QFETCH(int, flag);
    QFETCH(bool, russian);
    // Open the menu once first, so the marks have something to be wrong about.
    Form1->Language1->popup(QPoint(0, 0));
    Form1->Language1->hide();
    if (how.isEmpty()) {
      GameRecord.RussianUI = std::uint8_t(flag);
      Form1->setlng();
    }
    for (const QString& item : how.split(QLatin1Char(' '), Qt::SkipEmptyParts))
      (item == QLatin1String("Russian1") ? Form1->Russian1 : Form1->English1)->trigger();
    Form1->Language1->popup(QPoint(0, 0));
    QCOMPARE(Form1->Russian1->isChecked(), russian);
    QCOMPARE(Form1->English1->isChecked(), !russian);
    // As the style draws them: a mark beside the chosen language, nothing beside
    // the other (no empty box).
    QAction* chosen = russian ? Form1->Russian1 : Form1->English1;
    QAction* other = russian ? Form1->English1 : Form1->Russian1;
    QVERIFY(inkBesideItem(Form1->Language1, chosen) > 0);
    QCOMPARE(inkBesideItem(Form1->Language1, other), 0);
    Form1->Language1->hide();
  }

  // The whose-move panel takes the new prefix at once, without a move.
  void turnPanel_data() {
    QTest::addColumn<bool>("toRussian");
    QTest::addColumn<int>("blueToMove");
    QTest::addColumn<QString>("panel");
    QTest::newRow("Russian, blue") << true << 1 << QString::fromUtf8("Ходит Ann");
    QTest::newRow("Russian, red") << true << 0 << QString::fromUtf8("Ходит Bob");
    QTest::newRow("English, blue") << false << 1 << QStringLiteral("Turn Ann");
    QTest::newRow("English, red") << false << 0 << QStringLiteral("Turn Bob");
  }
  void turnPanel() {
    QFETCH(bool, toRussian);
    QFETCH(int, blueToMove);
    QFETCH(QString, panel);
    GameRecord.BlueName.assign("Ann");
    GameRecord.RedName.assign("Bob");
    GameRecord.BlueToMove = std::uint8_t(blueToMove);
    // Start from the other language, with the names on the panels.
    GameRecord.RussianUI = toRussian ? 0 : 1;
    Form1->setlng();
    Form1->repnt();
    (toRussian ? Form1->Russian1 : Form1->English1)->trigger();
    QCOMPARE(Form1->Panel11->text(), panel);
  }

  // A switch rewrites the window caption: the title, and the bare file name of a
  // game that has a file.
  void windowCaption_data() {
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<bool>("toRussian");
    QTest::addColumn<QString>("caption");
    QTest::newRow("no file, English") << "" << false << "Orvandel";
    QTest::newRow("no file, Russian") << "" << true << QString::fromUtf8("Орвандель");
    QTest::newRow("full path, English") << "/home/ann/games/Duel.ORV" << false << "Orvandel - Duel.ORV";
    QTest::newRow("full path, Russian") << "/home/ann/games/Duel.ORV" << true << QString::fromUtf8("Орвандель - Duel.ORV");
    QTest::newRow("relative path") << "saves/last.orv" << false << "Orvandel - last.orv";
    QTest::newRow("bare name, Cyrillic") << QString::fromUtf8("Партия.ORV") << true
                                        << QString::fromUtf8("Орвандель - Партия.ORV");
  }
  void windowCaption() {
    QFETCH(QString, fileName);
    QFETCH(bool, toRussian);
    QFETCH(QString, caption);
    Form1->SaveDialog1.FileName = fileName;
    (toRussian ? Form1->Russian1 : Form1->English1)->trigger();
    QCOMPARE(Form1->windowTitle(), caption);
    QCOMPARE(Application::Title(), QString::fromUtf8(toRussian ? "Орвандель" : "Orvandel"));
  }

  // F1 opens the help of the current language; the other item, the other help.
  void helpItems_data() {
    QTest::addColumn<bool>("russian");
    QTest::addColumn<bool>("useF1");
    QTest::addColumn<QString>("file");
    QTest::newRow("Russian, F1") << true << true << "ORVRUS.HLP";
    QTest::newRow("Russian, Help English") << true << false << "ORVENG.HLP";
    QTest::newRow("English, F1") << false << true << "ORVENG.HLP";
    QTest::newRow("English, Help Russian") << false << false << "ORVRUS.HLP";
  }
  void helpItems() {
    QFETCH(bool, russian);
    QFETCH(bool, useF1);
    QFETCH(QString, file);
    (russian ? Form1->Russian1 : Form1->English1)->trigger();
    if (useF1) {
      Form1->activateWindow();
      QVERIFY(QTest::qWaitForWindowActive(Form1));
      QTest::keyClick(Form1, Qt::Key_F1);
    } else {
      // The item offered as "Help" with the other language's name.
      QAction* other = russian ? Form1->HelpEnglish1 : Form1->N12;
      QVERIFY(other->text().startsWith(QStringLiteral("Help &")));
      other->trigger();
    }
    QVERIFY(HelpViewer::Window());
    QVERIFY(HelpViewer::Window()->isVisible());
    QCOMPARE(HelpViewer::Window()->FileName(), fx->programFolder() + file);
    HelpViewer::Window()->close();
  }

  // The remote computer dialog opened after a switch speaks the new language, also
  // once a network listing has put its caption back.
  void remoteDialogAfterSwitch_data() {
    QTest::addColumn<bool>("toRussian");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("prompt");
    QTest::addColumn<QString>("cancel");
    QTest::newRow("to English") << false << "Hand over control" << "Input name of remote\ncomputer or the IP:" << "Cancel";
    QTest::newRow("to Russian") << true << QString::fromUtf8("Передать управление")
                                << QString::fromUtf8("Введите имя удаленного\nкомпьютера или его IP:")
                                << QString::fromUtf8("Отмена");
  }
  void remoteDialogAfterSwitch() {
    QFETCH(bool, toRussian);
    QFETCH(QString, caption);
    QFETCH(QString, prompt);
    QFETCH(QString, cancel);
    (toRussian ? Form1->English1 : Form1->Russian1)->trigger();
    (toRussian ? Form1->Russian1 : Form1->English1)->trigger();
    Form5->open();
    QVERIFY(Form5->isVisible());
    QCOMPARE(Form5->windowTitle(), caption);
    QCOMPARE(Form5->Label1->text(), prompt);
    QCOMPARE(Form5->Button2->text(), cancel);
    SetNetProvider(std::make_shared<NoNetwork>());
    Form5->ComboBox1Enter();
    SetNetProvider(nullptr);
    QCOMPARE(Form5->windowTitle(), caption);
    Form5->reject();
  }
};
ORV_TEST(TestLanguageSwitch)

// The winner's message: the name, a blank and a suffix that begins with a blank of
// its own, in the language of the moment; any language flag but 0 reads as Russian.
class TestWinnerText : public QObject {
  Q_OBJECT
 private slots:
  void init() { resetGameState(); }

  void text_data() {
    QTest::addColumn<int>("language");
    QTest::addColumn<int>("winner");
    QTest::addColumn<QByteArray>("blueName");  // code page 1251
    QTest::addColumn<QByteArray>("redName");
    QTest::addColumn<QString>("text");
    QTest::newRow("blue, English") << 0 << int(BlueLand) << QByteArray("Ann") << QByteArray("Bob")
                                   << QStringLiteral("Ann  (blue) is winner !");
    QTest::newRow("red, English") << 0 << int(RedLand) << QByteArray("Ann") << QByteArray("Bob")
                                  << QStringLiteral("Bob  (red) is winner !");
    QTest::newRow("empty name") << 0 << int(BlueLand) << QByteArray() << QByteArray("Bob")
                                << QStringLiteral("  (blue) is winner !");
    QTest::newRow("blue, Russian") << 1 << int(BlueLand) << QByteArray("Ann") << QByteArray("Bob")
                                   << QStringLiteral("Ann  (синий) победил !");
    QTest::newRow("red, Russian, Cyrillic name") << 1 << int(RedLand) << QByteArray("Ann") << QByteArray("\xC1\xEE\xF0\xE8\xF1")
                                                 << QStringLiteral("Борис  (красный) победил !");
    QTest::newRow("a flag of 2 reads as Russian") << 2 << int(RedLand) << QByteArray("Ann") << QByteArray("Bob")
                                                  << QStringLiteral("Bob  (красный) победил !");
    QTest::newRow("full-length names") << 0 << int(RedLand) << QByteArray("ABCDEFGHIJKLMNOPQRST")
                                       << QByteArray("abcdefghijklmnopqrst")
                                       << QStringLiteral("abcdefghijklmnopqrst  (red) is winner !");
  }
  void text() {
    QFETCH(int, language);
    QFETCH(int, winner);
    QFETCH(QByteArray, blueName);
    QFETCH(QByteArray, redName);
    QFETCH(QString, text);
    GameRecord.RussianUI = std::uint8_t(language);
    GameRecord.BlueName.assign(blueName.toStdString());
    GameRecord.RedName.assign(redName.toStdString());
    QCOMPARE(WinnerText(std::uint8_t(winner)), text);
  }
};
ORV_TEST(TestWinnerText)

#include "tst_language.moc"
