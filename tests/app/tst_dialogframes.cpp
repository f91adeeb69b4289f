// The frames of the dialogs: a title, a close box where the dialog has one, and
// never a minimise or maximise box; a fixed size.

#include <QtTest/QtTest>
#include <QtWidgets/QLayout>

#include <memory>

#include "WindowFixture.h"
#include "app/Unit1.h"
#include "common/ModalWatch.h"
#include "common/TestMain.h"
#include "platform/MessageBox.h"
#include "lang/Unit3.h"
#include "net/Unit5.h"
#include "net/Unit6.h"
#include "setup/Unit2.h"

class TestDialogFrames : public QObject {
  Q_OBJECT
  std::unique_ptr<WindowFixture> fx;

 private slots:
  void initTestCase() { fx = std::make_unique<WindowFixture>(); }
  void cleanupTestCase() { fx.reset(); }

  void frame_data() {
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<bool>("closeBox");
    QTest::newRow("options") << "Form2" << true;
    QTest::newRow("about") << "AboutBox" << true;
    QTest::newRow("remote computer") << "Form5" << true;
    QTest::newRow("wait") << "Form6" << false;
  }
  void frame() {
    QFETCH(QString, dialog);
    QFETCH(bool, closeBox);
    QWidget* w = dialog == "Form2" ? static_cast<QWidget*>(Form2)
                 : dialog == "AboutBox" ? static_cast<QWidget*>(AboutBox)
                 : dialog == "Form5" ? static_cast<QWidget*>(Form5)
                                     : static_cast<QWidget*>(Form6);
    const Qt::WindowFlags f = w->windowFlags();
    QCOMPARE(f & Qt::WindowType_Mask, Qt::Dialog);
    // Without this the window system adds the buttons of its own choice.
    QVERIFY(f.testFlag(Qt::CustomizeWindowHint));
    QVERIFY(f.testFlag(Qt::WindowTitleHint));
    QVERIFY(!f.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!f.testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(!f.testFlag(Qt::WindowContextHelpButtonHint));
    QCOMPARE(f.testFlag(Qt::WindowCloseButtonHint), closeBox);
    // A fixed size, so that no window manager offers to maximise it (a dialog that
    // fits its texts fixes its size when its layout is set up).
    if (w->layout()) w->layout()->activate();
    QCOMPARE(w->minimumSize(), w->maximumSize());
  }

  // Every dialog and box stands for the main window (transient for it), so that
  // a compositor that places windows itself (Wayland) puts them over it.
  void transientForTheMainWindow_data() {
    QTest::addColumn<QString>("dialog");
    QTest::newRow("options") << "Form2";
    QTest::newRow("about") << "AboutBox";
    QTest::newRow("remote computer") << "Form5";
    QTest::newRow("wait") << "Form6";
    QTest::newRow("a message box") << "box";
  }
  void transientForTheMainWindow() {
    QFETCH(QString, dialog);
    QWindow* main = Form1->windowHandle();
    QVERIFY(main);
    QWindow* parent = nullptr;
    if (dialog == "box") {
      SetMessageBoxAnswerer({});
      AnswerInTurn([] { MessageBox(QStringLiteral("?"), MB_OK); }, {[&](QWidget* w) {
                     parent = w->windowHandle() ? w->windowHandle()->transientParent() : nullptr;
                     w->close();
                   }});
    } else {
      QWidget* w = dialog == "Form2" ? static_cast<QWidget*>(Form2)
                   : dialog == "AboutBox" ? static_cast<QWidget*>(AboutBox)
                   : dialog == "Form5" ? static_cast<QWidget*>(Form5)
                                       : static_cast<QWidget*>(Form6);
      w->show();
      parent = w->windowHandle()->transientParent();
      w->hide();
    }
    QCOMPARE(parent, main);
  }
};
ORV_TEST(TestDialogFrames)

#include "tst_dialogframes.moc"
