// The language switch: every caption of both languages, the check marks of the
// language menu, the whose-move panel and the window caption right after a switch,
// the help item that F1 reaches, the remote computer dialog in the new language, and
// the end-of-game message in the language of the moment it is shown.

#include <QtTest/QtTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>

#include <functional>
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

struct Caption {
  const char* what;
  std::function<QString()> read;
  const char* ru;
  const char* en;
};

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

// Every text that the language switch sets, and a few it must leave alone.
const std::vector<Caption>& captions() {
  static const std::vector<Caption> table = {
      {"application title", [] { return Application::Title(); }, "Орвандель", "Orvandel"},
      {"main window caption", [] { return Form1->windowTitle(); }, "Орвандель", "Orvandel"},
      {"TurnPrefix", [] { return TurnPrefix; }, "Ходит ", "Turn "},
      {"N1", [] { return Form1->N1->title(); }, "&Игра", "&Game"},
      {"N2", [] { return Form1->N2->text(); }, "&Новая...", "&New..."},
      {"N3", [] { return Form1->N3->text(); }, "&Загрузить...", "&Load..."},
      {"N4", [] { return Form1->N4->text(); }, "&Сохранить", "&Save"},
      {"N5", [] { return Form1->N5->text(); }, "Сохранить &как...", "Save &as..."},
      {"Undo1", [] { return Form1->Undo1->text(); }, "Отменить ход", "Undo"},
      {"Redo1", [] { return Form1->Redo1->text(); }, "Вернуть ход", "Redo"},
      {"Hint1", [] { return Form1->Hint1->text(); }, "Подсказка", "Hint"},
      {"N16", [] { return Form1->N16->text(); }, "&Параметры...", "&Options..."},
      {"Markthelastmove1", [] { return Form1->Markthelastmove1->text(); }, "Отмечать последний ход", "Mark the last move"},
      {"N7", [] { return Form1->N7->text(); }, "В&ыход", "E&xit"},
      {"N8", [] { return Form1->N8->title(); }, "&Сеть", "&Network"},
      {"N9", [] { return Form1->N9->text(); }, "&Передать управление...", "&Hand over control to..."},
      {"N10", [] { return Form1->N10->text(); }, "П&ринять управление", "&Take over control"},
      {"N17", [] { return Form1->N17->text(); }, "&Отключиться", "&Disconnect"},
      {"Language1", [] { return Form1->Language1->title(); }, "&Language", "&Language"},
      {"Russian1", [] { return Form1->Russian1->text(); }, "&Russian", "&Russian"},
      {"English1", [] { return Form1->English1->text(); }, "&English", "&English"},
      {"N11", [] { return Form1->N11->title(); }, "С&правка", "&Help"},
      {"N12", [] { return Form1->N12->text(); }, "&Содержание", "Help &Russian"},
      {"HelpEnglish1", [] { return Form1->HelpEnglish1->text(); }, "Help &English", "&Contents"},
      {"N14", [] { return Form1->N14->text(); }, "&О программе", "&About"},
      {"N12 key", [] { return keys(Form1->N12); }, "F1", ""},
      {"HelpEnglish1 key", [] { return keys(Form1->HelpEnglish1); }, "", "F1"},
      {"undo, redo and hint keys",
       [] { return QStringList{keys(Form1->Undo1), keys(Form1->Redo1), keys(Form1->Hint1)}.join(QLatin1Char(' ')); },
       "Ctrl+Z Ctrl+Shift+Z H", "Ctrl+Z Ctrl+Shift+Z H"},
      {"game menu keys",
       [] {
         return QStringList{keys(Form1->N2), keys(Form1->N3), keys(Form1->N4), keys(Form1->N5), keys(Form1->N16),
                            keys(Form1->N7)}
             .join(QLatin1Char(' '));
       },
       "F2 F3 F5  F9 F10", "F2 F3 F5  F9 F10"},
      {"options caption", [] { return Form2->windowTitle(); }, "Орвандель - Настройка игры", "Orvandel - Game options"},
      {"GroupBox1", [] { return Form2->GroupBox1->title(); }, "Тип игры", "Game type"},
      {"GroupBox2", [] { return Form2->GroupBox2->title(); }, "Уровень сложности", "Skill level"},
      {"GroupBox3", [] { return Form2->GroupBox3->title(); }, "Первым ходит", "First  moves"},
      {"GroupBox4", [] { return Form2->GroupBox4->title(); }, "Размер клеток", "Size of cells"},
      {"GroupBox5", [] { return Form2->GroupBox5->title(); }, "Размер поля", "Field's size"},
      {"GroupBox6", [] { return Form2->GroupBox6->title(); }, "Изначально земель", "Number of lands at start"},
      {"RadioButton1", [] { return Form2->RadioButton1->text(); }, "Игрок - Игрок", "Player - Player"},
      {"RadioButton2", [] { return Form2->RadioButton2->text(); }, "Игрок - Компьютер", "Player - Computer"},
      {"RadioButton3", [] { return Form2->RadioButton3->text(); }, "Очень - очень легкий", "Very - very easy"},
      {"RadioButton10", [] { return Form2->RadioButton10->text(); }, "Средний", "Medium"},
      {"RadioButton11", [] { return Form2->RadioButton11->text(); }, "Сильный", "Strong"},
      {"RadioButton4", [] { return Form2->RadioButton4->text(); }, "Синий", "Blue"},
      {"RadioButton5", [] { return Form2->RadioButton5->text(); }, "Красный", "Red"},
      {"RadioButton6", [] { return Form2->RadioButton6->text(); }, "Крупный (2x)", "Large (2x)"},
      {"RadioButton7", [] { return Form2->RadioButton7->text(); }, "Мелкий   (1x)", "Small (1x)"},
      {"RadioButton8", [] { return Form2->RadioButton8->text(); }, "По одной (1)", "By one (1)"},
      {"RadioButton9", [] { return Form2->RadioButton9->text(); }, "По две (2)", "By two (2)"},
      {"CheckBox1", [] { return Form2->CheckBox1->text(); }, "Звук", "Sound"},
      {"options Label3", [] { return Form2->Label3->text(); }, "(Оптимально:", "(Optimally:"},
      {"options Label1", [] { return Form2->Label1->text(); },
       "Если кто-то сможет написать\nалгоритм для компьютера, то\nя постараюсь вставить его в\nигру вместе с\nблагодарностями автору",
       "If someone is able to write\nan algorithm for the computer,\nI'll try to integrate it into my\ngame with the great thanks\nto the author"},
      {"options Button2", [] { return Form2->Button2->text(); }, "Отмена", "Cancel"},
      {"options Button1", [] { return Form2->Button1->text(); }, "OK", "OK"},
      {"options Label2", [] { return Form2->Label2->text(); }, "x", "x"},
      {"about caption", [] { return AboutBox->windowTitle(); }, "Орвандель - О программе", "Orvandel - About"},
      {"about ProductName", [] { return AboutBox->ProductName->text(); }, "Орвандель", "Orvandel"},
      {"about Version", [] { return AboutBox->Version->text(); }, "Версия", "Version"},
      {"about Label1", [] { return AboutBox->Label1->text(); }, "1.0", "1.0"},
      {"about Copyright", [] { return AboutBox->Copyright->text(); }, "Разработчики Орванделя", "Orvandel developers"},
      {"about Label3", [] { return AboutBox->Label3->text(); }, "FreeWare", "FreeWare"},
      {"about Panel2", [] { return AboutBox->Panel2->text(); }, "< OK >", "< OK >"},
      {"HandOverCaption", [] { return HandOverCaption; }, "Передать управление", "Hand over control"},
      {"remote computer caption", [] { return Form5->windowTitle(); }, "Передать управление", "Hand over control"},
      {"remote computer Label1", [] { return Form5->Label1->text(); }, "Введите имя удаленного\nкомпьютера или его IP:",
       "Input name of remote\ncomputer or the IP:"},
      {"remote computer Button2", [] { return Form5->Button2->text(); }, "Отмена", "Cancel"},
      {"remote computer Button1", [] { return Form5->Button1->text(); }, "OK", "OK"},
      {"wait caption", [] { return Form6->windowTitle(); }, "Ждите", "Wait"},
      {"wait Label1", [] { return Form6->Label1->text(); }, "Ждите (работа в сети)", "Wait (networking)"},
      {"wait Button1", [] { return Form6->Button1->text(); }, "Отключиться", "Disconnect"},
      {"wait Button2", [] { return Form6->Button2->text(); }, "Напомнить", "Remind"},
  };
  return table;
}

}  // namespace

class TestCaptions : public QObject {
  Q_OBJECT
  std::unique_ptr<WindowFixture> fx;

 private slots:
  void initTestCase() { fx = std::make_unique<WindowFixture>(); }
  void cleanupTestCase() { fx.reset(); }

  // Each caption through the menu: English, then Russian; from the second row on
  // the Russian column is reached again after English.
  void caption_data() {
    QTest::addColumn<int>("row");
    for (int i = 0; i < int(captions().size()); ++i) QTest::newRow(captions()[i].what) << i;
  }
  void caption() {
    QFETCH(int, row);
    const Caption& c = captions()[row];
    Form1->English1->trigger();
    QCOMPARE(c.read(), QString::fromUtf8(c.en));
    Form1->Russian1->trigger();
    QCOMPARE(c.read(), QString::fromUtf8(c.ru));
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
