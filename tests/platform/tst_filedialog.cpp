// The open and save dialogs as the player meets them: the folder and name they
// start with, and the filter of saved games.

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFileDialog>
#include <QtGui/QFileSystemModel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>

#include "common/ModalWatch.h"
#include "common/TestMain.h"
#include "platform/FileDialog.h"

namespace {

// A failed QVERIFY returns from this helper alone: the failure is recorded, but the caller carries
// on with its next file.
void touch(const QString& path) {
  QFile f(path);
  QVERIFY(f.open(QIODevice::WriteOnly));
}

struct Seen {
  QString folder;
  QString name;
  QString filter;
  QStringList listed;
};

// Shows the dialog, notes what it shows, and cancels it.
Seen look(TFileDialog& d) {
  Seen seen;
  WhileShown<QFileDialog>([&] { d.Execute(nullptr); }, [&](QFileDialog* dlg) {
    seen.folder = dlg->directory().absolutePath();
    // The children are found by the object names Qt gives them in its own widget dialog. Where one
    // is missing, its field stays empty and the comparison in the test fails, rather than a null
    // pointer being used.
    if (auto* name = dlg->findChild<QLineEdit*>("fileNameEdit")) seen.name = name->text();
    if (auto* types = dlg->findChild<QComboBox*>("fileTypeCombo")) seen.filter = types->currentText();
    auto* list = dlg->findChild<QListView*>("listView");
    auto* model = dlg->findChild<QFileSystemModel*>();
    if (list && model) {
      // QFileSystemModel reads a folder in the background, so its rows may come after the dialog
      // is shown. The wait ends at the first row or after three seconds; its result is dropped, so
      // an empty folder gives an empty list.
      const QModelIndex root = list->rootIndex();
      (void)QTest::qWaitFor([&] { return model->rowCount(root) > 0; }, 3000);
      for (int r = 0; r < list->model()->rowCount(root); ++r)
        seen.listed << list->model()->index(r, 0, root).data().toString();
      seen.listed.sort();
    }
    dlg->reject();
  });
  return seen;
}

}  // namespace

class TestFileDialog : public QObject {
  Q_OBJECT
  QTemporaryDir dir;

 private slots:
  void initTestCase() {
    for (const char* folder : {"start", "chosen"}) QVERIFY(QDir(dir.path()).mkpath(folder));
    // The mixed cases of the extension and the text file are there for the filter test. The names
    // gone.ORV and gone/ in the rows below must not be created here.
    for (const char* file : {"chosen/game.ORV", "chosen/other.orv", "chosen/notes.txt", "start/first.ORV"})
      touch(dir.filePath(file));
  }

  void startsWhereTheLastNameLies_data() {
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("name");
    QTest::newRow("never chosen") << "" << "start" << "";
    QTest::newRow("a name with its folder") << "~/chosen/game.ORV" << "chosen" << "game.ORV";
    QTest::newRow("a file that is not there any more") << "~/chosen/gone.ORV" << "chosen" << "gone.ORV";
    QTest::newRow("a folder that is not there any more") << "~/gone/game.ORV" << "start" << "game.ORV";
    QTest::newRow("a bare name") << "game.ORV" << "start" << "game.ORV";
  }
  void startsWhereTheLastNameLies() {
    QFETCH(QString, fileName);
    QFETCH(QString, folder);
    QFETCH(QString, name);
    for (const TFileDialog::Kind kind : {TFileDialog::Open, TFileDialog::Save}) {
      TFileDialog d(kind);
      d.Filter = QStringLiteral("Files of Orvandel (*.orv)|*.ORV");
      d.DefaultExt = QStringLiteral("ORV");
      d.InitialDir = dir.filePath("start");
      // The tilde stands for the temporary folder, whose path is not known when the rows are
      // written. The replacement works on a copy, because it changes its string in place and the
      // second kind needs the tilde again.
      d.FileName = QString(fileName).replace(QLatin1Char('~'), dir.path());
      const Seen seen = look(d);
      QCOMPARE(seen.folder, dir.filePath(folder));
      QCOMPARE(seen.name, name);
    }
  }

  void filterShowsItsDescriptionAndBothCases() {
    TFileDialog d(TFileDialog::Open);
    d.Filter = QStringLiteral("Files of Orvandel (*.orv)|*.ORV");
    d.InitialDir = dir.filePath("chosen");
    const Seen seen = look(d);
    QCOMPARE(seen.filter, QStringLiteral("Files of Orvandel (*.orv)"));
    // The pattern has capitals alone, yet other.orv is expected beside game.ORV, while notes.txt
    // is left out. The order is that of the sort in look().
    QCOMPARE(seen.listed, (QStringList{"game.ORV", "other.orv"}));
  }
};
ORV_TEST(TestFileDialog)

#include "tst_filedialog.moc"
