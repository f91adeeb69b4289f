// Qt's own texts in the program's language, read back from the real windows: the
// buttons of a message box, the open dialog's buttons, labels and column headers,
// the edit menu of a text field; and the program's own error texts in both
// languages.

#include <QtCore/QLibraryInfo>
#include <QtCore/QTimer>
#include <QtTest/QtTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTreeView>

#include <functional>
#include <memory>

#include "WindowFixture.h"
#include "app/Unit1.h"
#include "common/ModalWatch.h"
#include "common/TestMain.h"
#include "game/GameRecord.h"
#include "lang/Texts.h"
#include "platform/Application.h"
#include "platform/FileDialog.h"
#include "platform/Guard.h"
#include "platform/MessageBox.h"
#include "setup/Unit2.h"

namespace {

// Texts keep the order of the list and their shortcut ampersands, so a caller compares both.
QStringList buttonTexts(const QList<QAbstractButton*>& buttons) {
  QStringList texts;
  for (const QAbstractButton* b : buttons) texts << b->text();
  return texts;
}

}  // namespace

// Each test switches the language through the main window's own menu actions and then reads a
// window that is really open. WhileShown runs the action that opens it and hands the window to a
// callback, which notes the texts and has to close it, because the action does not return before
// that.
class TestQtTexts : public QObject {
  Q_OBJECT
  std::unique_ptr<WindowFixture> fx;

 private slots:
  // The check does not look at the language of the row, so without qtbase_ru.qm the English rows
  // are skipped as well as the Russian ones.
  void init() {
    fx = std::make_unique<WindowFixture>();
    if (!QFileInfo::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + "/qtbase_ru.qm"))
      QSKIP("Qt's translations (qt6-translations-l10n) are not installed");
  }
  // Qt's texts belong to the whole process and outlive the fixture, so a Russian row has to hand
  // them back in English; otherwise the next test would start in the wrong language.
  void cleanup() {
    SetMessageBoxAnswerer({});
    fx.reset();
    UseQtTexts(false);
  }

  void messageBox_data() {
    QTest::addColumn<bool>("russian");
    QTest::addColumn<QStringList>("buttons");
    QTest::newRow("English") << false << QStringList{"&Yes", "&No", "Cancel"};
    QTest::newRow("Russian") << true << QStringList{"&Да", "&Нет", "Отмена"};
  }
  void messageBox() {
    // The save question of a game with a file, in the real box.
    QFETCH(bool, russian);
    QFETCH(QStringList, buttons);
    fx->fileChoices.push_back("current");
    Form1->N5->trigger();
    (russian ? Form1->Russian1 : Form1->English1)->trigger();
    // Up to here a message box would still be answered without being shown. The answerer is
    // emptied this late so that the question raised next is the first real box.
    SetMessageBoxAnswerer({});
    QStringList shown;
    QString defaultButton;
    const bool seen = WhileShown<QMessageBox>([] { Form1->N3->trigger(); }, [&](QMessageBox* box) {
      // The order of a box's buttons depends on the platform, so they are sorted by role: Yes goes
      // to the front, No to the back. Buttons coming as Cancel, No, Yes give No, then Yes, No.
      for (QAbstractButton* b : box->buttons()) {
        if (box->buttonRole(b) == QMessageBox::YesRole) shown.insert(0, b->text());
        if (box->buttonRole(b) == QMessageBox::NoRole) shown.append(b->text());
      }
      // Cancel needs a pass of its own: added in the first one, it could land before No. After
      // this pass the example reads Yes, No, Cancel.
      for (QAbstractButton* b : box->buttons())
        if (box->buttonRole(b) == QMessageBox::RejectRole) shown.append(b->text());
      // A box without a default button gives an empty text, which fails the comparison below
      // instead of dereferencing null.
      defaultButton = box->defaultButton() ? box->defaultButton()->text() : QString();
      box->button(QMessageBox::Cancel)->click();
    });
    QVERIFY(seen);
    QCOMPARE(shown, buttons);
    QCOMPARE(defaultButton, buttons.first());
  }

  void openDialog_data() {
    QTest::addColumn<bool>("russian");
    QTest::addColumn<QStringList>("buttons");
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<QStringList>("columns");
    QTest::newRow("English") << false << QStringList{"&Open", "Cancel"} << QStringList{"Look in:", "File &name:", "Files of type:"}
                             << QStringList{"Name", "Size", "Type", "Date Modified"};
    // The ampersands are part of the comparison: Open has a shortcut letter in English and none in
    // Russian. Labels follow the order in which the test looks them up.
    QTest::newRow("Russian") << true << QStringList{"Открыть", "Отмена"}
                             << QStringList{"Перейти к:", "&Имя файла:", "Типы файлов:"}
                             << QStringList{"Имя", "Размер", "Тип", "Дата изменения"};
  }
  void openDialog() {
    QFETCH(bool, russian);
    QFETCH(QStringList, buttons);
    QFETCH(QStringList, labels);
    QFETCH(QStringList, columns);
    (russian ? Form1->Russian1 : Form1->English1)->trigger();
    TFileDialog::SetAnswerer({});
    QStringList shownButtons, shownLabels, shownColumns;
    const bool seen = WhileShown<QFileDialog>([] { Form1->N3->trigger(); }, [&](QFileDialog* d) {
      if (auto* box = d->findChild<QDialogButtonBox*>()) shownButtons = buttonTexts(box->buttons());
      // These are the object names Qt gives the labels in its own dialog. A label that is not
      // found is left out, so the comparison fails on a shorter list rather than on a null
      // pointer.
      for (const char* name : {"lookInLabel", "fileNameLabel", "fileTypeLabel"})
        if (auto* l = d->findChild<QLabel*>(name)) shownLabels << l->text();
      if (auto* tree = d->findChild<QTreeView*>("treeView"))
        for (int c = 0; c < tree->model()->columnCount(); ++c)
          shownColumns << tree->model()->headerData(c, Qt::Horizontal).toString();
      d->reject();
    });
    QVERIFY(seen);
    QCOMPARE(shownButtons, buttons);
    QCOMPARE(shownLabels, labels);
    QCOMPARE(shownColumns, columns);
  }

  void editMenu_data() {
    QTest::addColumn<bool>("russian");
    QTest::addColumn<QString>("selectAll");
    QTest::newRow("English") << false << "Select All";
    QTest::newRow("Russian") << true << "Выделить всё";
  }
  void editMenu() {
    QFETCH(bool, russian);
    QFETCH(QString, selectAll);
    (russian ? Form1->Russian1 : Form1->English1)->trigger();
    // The menu is built without being popped up, so no window has to be closed. The caller owns
    // it, hence the unique_ptr.
    std::unique_ptr<QMenu> menu(Form2->Edit1->createStandardContextMenu());
    QStringList texts;
    // An action's text can carry a shortcut letter and, after a tab, its key: "Cu&t\tCtrl+X"
    // becomes "Cut". That leaves the bare words to compare.
    for (const QAction* a : menu->actions()) texts << a->text().section(QLatin1Char('\t'), 0, 0).remove(QLatin1Char('&'));
    QVERIFY2(texts.contains(selectAll), qPrintable(texts.join(", ")));
  }

  // Back to English, Qt speaks English again.
  void switchesBack() {
    Form1->Russian1->trigger();
    QVERIFY(QtTextsRussian());
    Form1->English1->trigger();
    QVERIFY(!QtTextsRussian());
    // Without a translator translate() returns its source text, so getting the key itself back
    // shows that the Russian texts are out of use.
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "&Yes"), QStringLiteral("&Yes"));
  }
};
ORV_TEST(TestQtTexts)

// The program's own error texts beyond the runtime's, in the language of the game.
class TestErrorTexts : public QObject {
  Q_OBJECT
  std::unique_ptr<WindowFixture> fx;

 private slots:
  void init() { fx = std::make_unique<WindowFixture>(); }
  void cleanup() { fx.reset(); }

  // The box adds a full stop that the thrown message does not have. A row with the same text in
  // both language columns is one that must stay untranslated.
  void shown_data() {
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("english");
    QTest::addColumn<QString>("russian");
    QTest::newRow("not a saved game")
        << "The file is not a saved game of Orvandel (the land counts do not match the field)"
        << "The file is not a saved game of Orvandel (the land counts do not match the field)."
        << "Файл не является сохранённой игрой Орванделя (число земель не сходится с полем).";
    // A reason with no Russian counterpart is kept as it came, inside the translated sentence.
    QTest::newRow("not a saved game, a reason of its own")
        << "The file is not a saved game of Orvandel (something new)"
        << "The file is not a saved game of Orvandel (something new)."
        << "Файл не является сохранённой игрой Орванделя (something new).";
    QTest::newRow("transport, no acknowledgement")
        << "Acknowledgement Timed Out" << "Acknowledgement Timed Out." << "Истекло время ожидания подтверждения.";
    QTest::newRow("transport, closed early") << "Connection Closed Before Acknowledgement"
                                             << "Connection Closed Before Acknowledgement."
                                             << "Соединение закрыто до подтверждения.";
    // What the runtime, the usual failures of a send and the system say stays.
    QTest::newRow("runtime") << "File access denied" << "File access denied." << "File access denied.";
    QTest::newRow("usual send failure") << "Connection Failed" << "Connection Failed." << "Connection Failed.";
    QTest::newRow("lookup") << "Host Lookup Failed" << "Host Lookup Failed." << "Host Lookup Failed.";
    QTest::newRow("system") << "Network is unreachable" << "Network is unreachable." << "Network is unreachable.";
  }
  void shown() {
    QFETCH(QString, error);
    QFETCH(QString, english);
    QFETCH(QString, russian);
    for (const bool ru : {false, true}) {
      // The language is set straight in the game record, without the menu, because the error texts
      // go by this field.
      GameRecord.RussianUI = ru ? 1 : 0;
      fx->boxes.clear();
      Guarded([&] { throw Exception(error); });
      QCOMPARE(fx->boxes.size(), std::size_t(1));
      QCOMPARE(fx->boxes[0].text, ru ? russian : english);
      QCOMPARE(fx->boxes[0].flags, unsigned(MB_OK | MB_ICONERROR));
    }
  }

  void refusedLoad() {
    // A file that is no saved game, loaded in Russian.
    Form1->Russian1->trigger();
    QTemporaryDir dir;
    const QString path = dir.filePath("bad.ORV");
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The file is a byte image of the record in memory with one byte changed. 255 lies just past
    // the limit of 254, so the load is refused for its columns, and this reason does have a
    // Russian text.
    QByteArray bytes(reinterpret_cast<const char*>(&GameRecord), sizeof GameRecord);
    bytes[65583] = char(255);  // 255 columns
    f.write(bytes);
    f.close();
    fx->fileChoices.push_back(path);
    Form1->N3->trigger();
    QCOMPARE(fx->boxes.size(), std::size_t(1));
    QCOMPARE(fx->boxes[0].text, QStringLiteral("Файл не является сохранённой игрой Орванделя (число столбцов вне пределов 4..254)."));
  }
};
ORV_TEST(TestErrorTexts)

// Every message box is at least as wide as its caption needs, so that the window
// manager does not shorten the caption.
class TestBoxWidth : public QObject {
  Q_OBJECT
  std::unique_ptr<WindowFixture> fx;

 private slots:
  void init() {
    fx = std::make_unique<WindowFixture>();
    SetMessageBoxAnswerer({});
  }
  void cleanup() { fx.reset(); }

  void wideEnough_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("caption");
    QTest::newRow("the refusal of a second copy") << "Program running" << "Orvandel - Error";
    QTest::newRow("a short text, a long caption") << "." << "Орвандель - Ошибка при сохранении игры";
    QTest::newRow("a lost connection") << "Connection falled" << "Orvandel";
  }
  void wideEnough() {
    QFETCH(QString, text);
    QFETCH(QString, caption);
    // The title bar is drawn by the window manager in a font the program does not choose; the
    // application's font in bold serves as the measure.
    QFont bold = QApplication::font();
    bold.setBold(true);
    const int captionWidth = QFontMetrics(bold).horizontalAdvance(caption);
    int width = 0;
    const bool seen = WhileShown<QMessageBox>([&] { MessageBoxCaption(text, caption, MB_OK | MB_ICONERROR); },
                                              [&](QMessageBox* box) {
                                                // The width is read before the click, since the box
                                                // is gone once MessageBoxCaption returns.
                                                width = box->width();
                                                box->button(QMessageBox::Ok)->click();
                                              });
    // If no box appeared, width is still 0; failing here says so more plainly than the comparison
    // below. A caption of 300 pixels, for one, asks for a box of at least 420.
    QVERIFY(seen);
    // The caption, and the icon and buttons of a title bar beside it.
    QVERIFY2(width >= captionWidth + 120, qPrintable(QStringLiteral("%1 < %2 + 120").arg(width).arg(captionWidth)));
  }
};
ORV_TEST(TestBoxWidth)

#include "tst_qttexts.moc"
