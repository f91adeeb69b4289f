// The help commands and the help viewer: where the help files are looked for, what
// the viewer shows of a file and of a missing one, the two help files of the
// program, and the shell call behind the about box's links.

#include <QtTest/QtTest>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QTextBrowser>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QTreeWidgetItemIterator>

#include <cstring>
#include <memory>
#include <vector>

#include "WindowFixture.h"
#include "app/Unit1.h"
#include "common/TestMain.h"
#include "game/GameRecord.h"
#include "lang/Help.h"
#include "platform/Application.h"
#include "platform/HelpViewer.h"
#include "platform/Shell.h"

namespace {

void writeFile(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  QVERIFY(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

// A small help page: a contents list of links, then three levels of headings, long
// enough to scroll.
QByteArray samplePage() {
  QByteArray filler;
  for (int i = 0; i < 80; ++i) filler += "<p>Line of text.</p>\n";
  return "<html><head><meta charset=\"utf-8\"><title>Sample help</title></head><body>\n"
         "<h1>Sample</h1><p><a href=\"#moves\">Moves</a> <a href=\"https://example.org/\">elsewhere</a></p>\n" +
         filler + "<h2>Rules</h2>\n" + filler + "<h3><a name=\"moves\"></a>Moves</h3>\n" + filler +
         "<h2>Keys</h2>\n" + filler + "</body></html>";
}

}  // namespace

class TestHelpCommands : public QObject {
  Q_OBJECT
  std::unique_ptr<WindowFixture> fx;
  QTemporaryDir dir;

 private slots:
  void init() { fx = std::make_unique<WindowFixture>(); }
  void cleanup() {
    // The player closes the viewer that the command opened.
    if (THelpViewer* v = HelpViewer::Window()) v->close();
    fx.reset();
  }

  // The folder of the program, where the file lies, and the path that the help
  // command opens ("~" = the test's folder).
  void helpPath_data() {
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("opened");
    QTest::newRow("next to the program") << "~/game/" << QStringList{"~/game/ORVENG.HLP"} << "~/game/ORVENG.HLP";
    QTest::newRow("installed under a prefix")
        << "~/usr/bin/" << QStringList{"~/usr/share/orvandel/ORVENG.HLP"} << "~/usr/share/orvandel/ORVENG.HLP";
    QTest::newRow("installed as a game")
        << "~/usr/games/" << QStringList{"~/usr/share/orvandel/ORVENG.HLP"} << "~/usr/share/orvandel/ORVENG.HLP";
    QTest::newRow("next to the program first")
        << "~/usr/bin/" << QStringList{"~/usr/bin/ORVENG.HLP", "~/usr/share/orvandel/ORVENG.HLP"} << "~/usr/bin/ORVENG.HLP";
    QTest::newRow("missing everywhere") << "~/usr/bin/" << QStringList{} << "~/usr/bin/ORVENG.HLP";
    QTest::newRow("only the other language") << "~/game/" << QStringList{"~/game/ORVRUS.HLP"} << "~/game/ORVENG.HLP";
    QTest::newRow("program in the root folder") << "/" << QStringList{} << "/ORVENG.HLP";
  }
  void helpPath() {
    QFETCH(QString, program);
    QFETCH(QStringList, files);
    QFETCH(QString, opened);
    const QString home = dir.path();
    for (const QString& f : files) writeFile(QString(f).replace(QLatin1Char('~'), home), samplePage());
    Application::SetProgramFolder(program.replace(QLatin1Char('~'), home));
    Form1->HelpEnglish1->trigger();
    opened.replace(QLatin1Char('~'), home);
    QCOMPARE(HelpViewer::HelpFile(), opened);
    QCOMPARE(HelpViewer::Window()->FileName(), opened);
    QCOMPARE(HelpViewer::Window()->Loaded(), !files.isEmpty() && files.first().endsWith(QLatin1String("ORVENG.HLP")));
    QDir(home).removeRecursively();
  }

  // Each item keeps its own file, whichever language shows.
  void itemsKeepTheirFiles() {
    for (QAction* lang : {Form1->Russian1, Form1->English1}) {
      lang->trigger();
      Form1->N12->trigger();
      QCOMPARE(HelpViewer::Window()->FileName(), fx->programFolder() + QStringLiteral("ORVRUS.HLP"));
      Form1->HelpEnglish1->trigger();
      QCOMPARE(HelpViewer::Window()->FileName(), fx->programFolder() + QStringLiteral("ORVENG.HLP"));
    }
  }

  // A missing help file is the viewer's business: it says so in its own window, and
  // the program shows no box and stays as it was.
  void missingFile() {
    Form1->Russian1->trigger();
    const QString caption = Form1->windowTitle();
    const QString menu = Form1->N11->title();
    Form1->N12->trigger();
    THelpViewer* v = HelpViewer::Window();
    QVERIFY(v && v->isVisible());
    QVERIFY(!v->Loaded());
    QVERIFY(v->Message().contains(fx->programFolder() + QStringLiteral("ORVRUS.HLP")));
    QCOMPARE(v->Text->toPlainText(), v->Message());
    QVERIFY(v->Headings().isEmpty());
    QVERIFY(fx->boxes.empty());
    QCOMPARE(Form1->windowTitle(), caption);
    QCOMPARE(Form1->N11->title(), menu);
    // The help comes back once the file is there.
    writeFile(fx->programFolder() + QStringLiteral("ORVRUS.HLP"), samplePage());
    Form1->N12->trigger();
    QVERIFY(v->Loaded());
    QVERIFY(v->Message().isEmpty());
  }

  // The viewer's own texts are in the language of the game, whichever file it opens.
  void viewerSpeaksTheGamesLanguage_data() {
    QTest::addColumn<bool>("russian");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("message");
    QTest::newRow("English") << false << "Help" << "Cannot open the help file %1.";
    QTest::newRow("Russian") << true << "Справка" << "Не удаётся открыть файл справки %1.";
  }
  void viewerSpeaksTheGamesLanguage() {
    QFETCH(bool, russian);
    QFETCH(QString, caption);
    QFETCH(QString, message);
    (russian ? Form1->Russian1 : Form1->English1)->trigger();
    for (QAction* item : {Form1->N12, Form1->HelpEnglish1}) {
      item->trigger();
      THelpViewer* v = HelpViewer::Window();
      QCOMPARE(v->windowTitle(), caption);
      QCOMPARE(v->Message(), message.arg(v->FileName()));
    }
  }
};
ORV_TEST(TestHelpCommands)

class TestHelpViewer : public QObject {
  Q_OBJECT
  QTemporaryDir dir;
  std::unique_ptr<THelpViewer> viewer;

 private slots:
  void init() {
    viewer = std::make_unique<THelpViewer>();
    viewer->resize(800, 500);
    viewer->show();
    QVERIFY(QTest::qWaitForWindowExposed(viewer.get()));
  }
  void cleanup() { viewer.reset(); }

  void opensAtTheContents() {
    const QString path = dir.filePath(QStringLiteral("page.hlp"));
    writeFile(path, samplePage());
    viewer->OpenContents(path);
    QVERIFY(viewer->Loaded());
    QCOMPARE(viewer->windowTitle(), QStringLiteral("Sample help"));
    QCOMPARE(viewer->Headings(), (QStringList{"Sample", "Rules", "Moves", "Keys"}));
    // The list nests the headings by level.
    QTreeWidget* tree = viewer->Contents;
    QCOMPARE(tree->topLevelItemCount(), 1);
    QCOMPARE(tree->topLevelItem(0)->childCount(), 2);
    QCOMPARE(tree->topLevelItem(0)->child(0)->child(0)->text(0), QStringLiteral("Moves"));
    QCOMPARE(viewer->Text->verticalScrollBar()->value(), 0);
  }

  void headingsAndLinksMoveTheText() {
    const QString path = dir.filePath(QStringLiteral("page.hlp"));
    writeFile(path, samplePage());
    viewer->OpenContents(path);
    QScrollBar* bar = viewer->Text->verticalScrollBar();
    QVERIFY(bar->maximum() > 0);
    viewer->ShowHeading(3);
    const int atKeys = bar->value();
    QVERIFY(atKeys > 0);
    // A click in the contents list.
    QTreeWidgetItem* rules = viewer->Contents->topLevelItem(0)->child(0);
    emit viewer->Contents->itemClicked(rules, 0);
    QVERIFY(bar->value() > 0 && bar->value() < atKeys);
    // A link within the page goes to its anchor; one that leads out goes nowhere.
    bar->setValue(0);
    emit viewer->Text->anchorClicked(QUrl(QStringLiteral("#moves")));
    const int atMoves = bar->value();
    QVERIFY(atMoves > 0);
    QList<QUrl> shell;
    SetShellOpener([&](const QUrl& u) {
      shell.append(u);
      return true;
    });
    emit viewer->Text->anchorClicked(QUrl(QStringLiteral("https://example.org/")));
    SetShellOpener({});
    QCOMPARE(bar->value(), atMoves);
    QVERIFY(shell.isEmpty());
    QVERIFY(viewer->Loaded());
  }

  void unreadable_data() {
    QTest::addColumn<QString>("what");
    QTest::newRow("no such file") << "missing";
    QTest::newRow("a folder") << "folder";
    QTest::newRow("empty name") << "empty";
  }
  void unreadable() {
    QFETCH(QString, what);
    // A file shown before is replaced by the message, not left standing.
    const QString good = dir.filePath(QStringLiteral("page.hlp"));
    writeFile(good, samplePage());
    viewer->OpenContents(good);
    QString path;
    if (what == QLatin1String("missing")) path = dir.filePath(QStringLiteral("none.hlp"));
    if (what == QLatin1String("folder")) {
      path = dir.filePath(QStringLiteral("folder.hlp"));
      QDir().mkpath(path);
    }
    viewer->OpenContents(path);
    QVERIFY(!viewer->Loaded());
    QVERIFY(!viewer->Message().isEmpty());
    QVERIFY(viewer->Message().contains(path));
    QCOMPARE(viewer->Text->toPlainText(), viewer->Message());
    QVERIFY(viewer->Headings().isEmpty());
    QCOMPARE(viewer->Contents->topLevelItemCount(), 0);
  }

  // Esc closes the viewer, whether the keyboard is in the text or in the contents
  // list; the next help command shows it again.
  void escapeCloses_data() {
    QTest::addColumn<QString>("focus");
    QTest::newRow("in the text") << "Text";
    QTest::newRow("in the contents list") << "Contents";
  }
  void escapeCloses() {
    QFETCH(QString, focus);
    const QString path = dir.filePath(QStringLiteral("page.hlp"));
    writeFile(path, samplePage());
    viewer->OpenContents(path);
    QApplication::setActiveWindow(viewer.get());
    QWidget* w = focus == QLatin1String("Text") ? static_cast<QWidget*>(viewer->Text) : viewer->Contents;
    w->setFocus();
    QTRY_VERIFY(w->hasFocus());
    QTest::keyClick(w, Qt::Key_Down);  // other keys stay the list's and the text's own
    QVERIFY(viewer->isVisible());
    QTest::keyClick(w, Qt::Key_Escape);
    QVERIFY(!viewer->isVisible());
  }

  // The commands the viewer knows.
  void helpCommand() {
    HelpViewer::SetHelpFile(dir.filePath(QStringLiteral("none.hlp")));
    QVERIFY(!HelpViewer::HelpCommand(nullptr, 3, 0));
    QVERIFY(HelpViewer::HelpCommand(viewer.get(), HELP_FINDER, 0));
    QCOMPARE(HelpViewer::Window()->FileName(), HelpViewer::HelpFile());
    delete HelpViewer::Window();
    QVERIFY(!HelpViewer::Window());
  }
};
ORV_TEST(TestHelpViewer)

// The program's own two help files: they open at a contents list, and they tell
// what a player looks for.
class TestHelpFiles : public QObject {
  Q_OBJECT
 private slots:
  void file_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("mentions");
    const QStringList keys{"F1", "F2", "F3", "F5", "F9", "F10", "Esc", "7773", "DEFAULT.ORV"};
    QTest::newRow("Russian") << "ORVRUS.HLP" << (keys + QStringList{QString::fromUtf8("Содержание")});
    QTest::newRow("English") << "ORVENG.HLP" << (keys + QStringList{"Contents"});
  }
  void file() {
    QFETCH(QString, name);
    QFETCH(QStringList, mentions);
    const QString bin = qEnvironmentVariable("ORV_BIN_DIR");
    if (bin.isEmpty()) QSKIP("ORV_BIN_DIR is not set");
    // As the help command opens it: the file first, then the window.
    HelpViewer::SetHelpFile(bin + QLatin1Char('/') + name);
    QVERIFY(HelpViewer::HelpCommand(nullptr, HELP_FINDER, 0));
    THelpViewer& viewer = *HelpViewer::Window();
    const std::unique_ptr<THelpViewer> owned(&viewer);
    QVERIFY(QTest::qWaitForWindowExposed(&viewer));
    QVERIFY(viewer.Loaded());
    QVERIFY(viewer.Headings().size() >= 8);
    // The contents list shows every heading whole, without scrolling sideways.
    QTreeWidget* list = viewer.Contents;
    const QFontMetrics metrics(list->font());
    for (QTreeWidgetItemIterator it(list); *it; ++it) {
      const QRect r = list->visualItemRect(*it);
      const int right = r.left() + metrics.horizontalAdvance((*it)->text(0));
      QVERIFY2(right <= list->viewport()->width(), qPrintable((*it)->text(0)));
    }
    const QString text = viewer.Text->toPlainText();
    for (const QString& m : mentions) QVERIFY2(text.contains(m), qPrintable(m));
    // Every link of the contents list leads to an anchor of the page.
    const QString html = viewer.Text->toHtml();
    static const QRegularExpression link(QStringLiteral("href=\"#([^\"]+)\""));
    int links = 0;
    for (auto it = link.globalMatch(html); it.hasNext(); ++links) {
      const QString anchor = it.next().captured(1);
      QVERIFY2(html.contains(QStringLiteral("name=\"%1\"").arg(anchor)), qPrintable(anchor));
    }
    QVERIFY(links >= 8);
  }
};
ORV_TEST(TestHelpFiles)

// The pictures of the capture rules in both help files: each shows a position, the
// land about to be claimed (☆), and after the move the land claimed (★) and the
// lands captured (✓). The program's own rules must give every picture after a move
// from the one before it, and both files show the same pictures.
namespace {

struct Picture {
  int cols = 0, rows = 0;
  std::vector<std::uint8_t> codes;  // row by row, from the top left
  std::vector<QString> marks;       // "", "claim", "claimed", "captured"
  int find(const QString& mark) const {
    int at = -1;
    for (int i = 0; i < int(marks.size()); ++i)
      if (marks[i] == mark) {
        if (at >= 0) return -2;  // more than one
        at = i;
      }
    return at;
  }
};

// The figures of a help file, each a row of pictures.
std::vector<std::vector<Picture>> figures(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  const QString html = QString::fromUtf8(f.readAll());
  static const QRegularExpression figure(QStringLiteral("<table class=\"position\"[^\n]*"));
  static const QRegularExpression grid(
      QStringLiteral("<table cellspacing=\"2\" cellpadding=\"0\" bgcolor=\"#00ffff\" border=\"0\">(.*?)</table>"));
  static const QRegularExpression row(QStringLiteral("<tr>(.*?)</tr>"));
  static const QRegularExpression cell(
      QStringLiteral("<td bgcolor=\"(#[0-9a-f]{6})\"[^>]*><font color=\"#[0-9a-f]{6}\"><b>(.*?)</b></font></td>"));
  std::vector<std::vector<Picture>> out;
  for (auto fi = figure.globalMatch(html); fi.hasNext();) {
    std::vector<Picture> pictures;
    const QString text = fi.next().captured(0);
    for (auto gi = grid.globalMatch(text); gi.hasNext();) {
      Picture p;
      const QString g = gi.next().captured(1);
      for (auto ri = row.globalMatch(g); ri.hasNext();) {
        const QString r = ri.next().captured(1);
        int cols = 0;
        for (auto ci = cell.globalMatch(r); ci.hasNext(); ++cols) {
          const auto c = ci.next();
          const QString colour = c.captured(1), mark = c.captured(2);
          p.codes.push_back(colour == "#2040ff" ? BlueLand : colour == "#ff2020" ? RedLand : colour == "#f2f2e6" ? FreeLand : 0);
          p.marks.push_back(mark == "&#9734;" ? "claim" : mark == "&#9733;" ? "claimed" : mark == "&#10003;" ? "captured"
                                                                                        : mark == "&nbsp;" ? "" : mark);
        }
        if (p.cols && cols != p.cols) return {};  // a ragged picture reads as none
        p.cols = cols;
        ++p.rows;
      }
      pictures.push_back(p);
    }
    out.push_back(pictures);
  }
  return out;
}

void install(const Picture& p, bool blueToMove) {
  std::memset(GameRecord.Cells, 0, sizeof GameRecord.Cells);
  GameRecord.ColCount = std::uint8_t(p.cols);
  GameRecord.RowCount = std::uint8_t(p.rows);
  int n[4] = {0, 0, 0, 0};
  for (int r = 0; r < p.rows; ++r)
    for (int c = 0; c < p.cols; ++c) {
      const std::uint8_t v = p.codes[std::size_t(r * p.cols + c)];
      GameRecord.Cells[c + 1][r + 1] = v;
      ++n[v];
    }
  GameRecord.BlueLands = std::uint16_t(n[BlueLand]);
  GameRecord.RedLands = std::uint16_t(n[RedLand]);
  GameRecord.FreeLands = std::uint16_t(n[FreeLand]);
  GameRecord.BlueToMove = blueToMove ? 1 : 0;
  GameRecord.SoundOn = 0;
  setring();
  resmarks();
}

QString describe(int at, const Picture& p) { return QStringLiteral("(%1, %2)").arg(at % p.cols + 1).arg(at / p.cols + 1); }

}  // namespace

class TestHelpPictures : public QObject {
  Q_OBJECT
  std::unique_ptr<WindowFixture> fx;

 private slots:
  void init() { fx = std::make_unique<WindowFixture>(); }
  void cleanup() { fx.reset(); }

  void followTheRules_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("Russian") << "ORVRUS.HLP";
    QTest::newRow("English") << "ORVENG.HLP";
  }
  void followTheRules() {
    QFETCH(QString, name);
    const QString source = qEnvironmentVariable("ORV_SOURCE_DIR");
    if (source.isEmpty()) QSKIP("ORV_SOURCE_DIR is not set");
    const auto all = figures(source + "/res/" + name);
    QVERIFY(all.size() >= 7);
    for (std::size_t f = 0; f < all.size(); ++f) {
      const auto& pictures = all[f];
      const QString where = QStringLiteral("figure %1").arg(f + 1);
      QVERIFY2(pictures.size() >= 2, qPrintable(where));
      QVERIFY2(pictures[0].find("claimed") == -1 && pictures[0].find("captured") == -1, qPrintable(where));
      for (std::size_t i = 1; i < pictures.size(); ++i) {
        const Picture& before = pictures[i - 1];
        const Picture& after = pictures[i];
        const QString step = where + QStringLiteral(", picture %1").arg(i + 1);
        QVERIFY2(after.cols == before.cols && after.rows == before.rows && after.cols >= 4 && after.rows >= 4,
                 qPrintable(step));
        const int claim = before.find("claim");
        const int claimed = after.find("claimed");
        QVERIFY2(claim >= 0 && claim == claimed, qPrintable(step + ": the land claimed is not the one marked before"));
        QVERIFY2(before.codes[std::size_t(claim)] == FreeLand, qPrintable(step + ": the land claimed is not free"));
        const std::uint8_t mover = after.codes[std::size_t(claimed)];
        QVERIFY2(mover == BlueLand || mover == RedLand, qPrintable(step));
        install(before, mover == BlueLand);
        Form1->hod(claim % before.cols + 1, claim / before.cols + 1);
        for (int at = 0; at < int(after.codes.size()); ++at) {
          const std::uint8_t now = GameRecord.Cells[at % after.cols + 1][at / after.cols + 1];
          QVERIFY2(now == after.codes[std::size_t(at)],
                   qPrintable(step + ": the rules give another land at " + describe(at, after)));
          const bool captured = at != claimed && now != before.codes[std::size_t(at)];
          QVERIFY2(captured == (after.marks[std::size_t(at)] == "captured"),
                   qPrintable(step + ": the capture mark is wrong at " + describe(at, after)));
        }
        // The last picture asks for no further move.
        if (i + 1 == pictures.size()) QVERIFY2(after.find("claim") == -1, qPrintable(step));
      }
    }
  }

  void sameInBothLanguages() {
    const QString source = qEnvironmentVariable("ORV_SOURCE_DIR");
    if (source.isEmpty()) QSKIP("ORV_SOURCE_DIR is not set");
    const auto ru = figures(source + "/res/ORVRUS.HLP");
    const auto en = figures(source + "/res/ORVENG.HLP");
    QCOMPARE(ru.size(), en.size());
    for (std::size_t f = 0; f < ru.size(); ++f) {
      QCOMPARE(ru[f].size(), en[f].size());
      for (std::size_t i = 0; i < ru[f].size(); ++i) {
        QCOMPARE(ru[f][i].codes, en[f][i].codes);
        QCOMPARE(ru[f][i].marks, en[f][i].marks);
      }
    }
  }
};
ORV_TEST(TestHelpPictures)

class TestShell : public QObject {
  Q_OBJECT
 private slots:
  void cleanup() { SetShellOpener({}); }

  void open_data() {
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("handed");
    QTest::newRow("mail address") << "" << "mailto:orvandel@example.org?Subject=Orvandel" << true;
    QTest::newRow("web page") << "" << "https://orvandel.example.org/" << true;
    QTest::newRow("plain http, open verb") << "open" << "http://example.org/a" << true;
    QTest::newRow("a program") << "" << "/usr/bin/xterm" << false;
    QTest::newRow("a local file address") << "" << "file:///etc/passwd" << false;
    QTest::newRow("another verb") << "print" << "https://example.org/" << false;
    QTest::newRow("nothing") << "" << "" << false;
  }
  void open() {
    QFETCH(QString, operation);
    QFETCH(QString, file);
    QFETCH(bool, handed);
    QList<QUrl> seen;
    SetShellOpener([&](const QUrl& u) {
      seen.append(u);
      return true;
    });
    QCOMPARE(ShellExecute(nullptr, operation, file, QString(), QString(), SW_SHOWNOACTIVATE), handed);
    QCOMPARE(seen.size(), handed ? 1 : 0);
    if (handed) QCOMPARE(seen.first().toString(), file);
  }
};
ORV_TEST(TestShell)

#include "tst_help.moc"
