// The two dialogs of network play: the remote computer dialog (its keys, what can
// be typed) and the wait dialog (minimising, the reminder, no way to close it but
// its own buttons).

#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>
#include <QtTest/QtTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QTreeWidget>

#include <functional>
#include <memory>

#include "WindowFixture.h"
#include "app/Unit1.h"
#include "common/TestMain.h"
#include "net/Transport.h"
#include "net/Unit5.h"
#include "net/Unit6.h"
#include "platform/MessageBox.h"
#include "platform/NetEnum.h"

namespace {

// A computer without a network: entering the combo box lists nothing.
struct NoNetwork : NetProvider {
  // The listing is left unset and the error returned at once, so the tests do not depend on the
  // computers around the machine they run on.
  DWORD Open(const TNetResource*, std::unique_ptr<NetListing>&) override { return ERROR_NO_NETWORK; }
};

// Runs the dialog modally; `during` runs once it is the active window. A dialog
// still open after ten seconds is ended with -1.
int runModal(QDialog* d, const std::function<void()>& during) {
  // The zero timer fires once exec() runs its event loop, so during() works on the open dialog. It
  // may be held by reference because exec() does not return before the dialog ends. If the window
  // does not become active, during() is skipped and the guard below ends the dialog.
  QTimer::singleShot(0, d, [d, &during] {
    if (QTest::qWaitForWindowActive(d)) during();
  });
  QTimer guard;
  guard.setSingleShot(true);
  // -1 is neither Rejected (0) nor Accepted (1), so a dialog that had to be ended here fails the
  // caller's comparison. The guard is a local object: it is gone when runModal returns and cannot
  // end a dialog opened later.
  QObject::connect(&guard, &QTimer::timeout, d, [d] { d->done(-1); });
  guard.start(10000);
  return d->exec();
}

// An empty name stands for the dialog itself, which lets the tables name captions and keys on the
// dialog in the same way as controls. An unknown name gives null.
QWidget* child(QWidget* dialog, const QString& name) {
  return name.isEmpty() ? dialog : dialog->findChild<QWidget*>(name);
}

}  // namespace

// ---- What the dialogs show before any language is applied -----------------------------

class TestNetDialogLayouts : public QObject {
  Q_OBJECT
  std::unique_ptr<WindowFixture> fx_;

 private slots:
  void init() { fx_ = std::make_unique<WindowFixture>(false); }
  void cleanup() { fx_.reset(); }

  void texts_data() {
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("property");
    QTest::addColumn<QVariant>("value");
    // Each row names a Qt property, so texts, switches, numbers and alignments share one table and
    // one test. The names go through Latin-1 and have to stay plain; Russian texts travel in the
    // QVariant.
    auto row = [](const char* name, const char* dialog, const char* control, const char* property, QVariant value) {
      QTest::newRow(name) << QString::fromLatin1(dialog) << QString::fromLatin1(control) << QString::fromLatin1(property)
                          << value;
    };
    row("remote: caption", "Form5", "", "windowTitle", QStringLiteral("Передать управление"));
    row("remote: prompt", "Form5", "Label1", "text", QStringLiteral("Введите имя удаленного\r\nкомпьютера или его IP:"));
    row("remote: prompt centred", "Form5", "Label1", "alignment", QVariant::fromValue(Qt::Alignment(Qt::AlignCenter)));
    row("remote: combo box editable", "Form5", "ComboBox1", "editable", true);
    row("remote: 16 lines dropped down", "Form5", "ComboBox1", "maxVisibleItems", 16);
    row("remote: OK", "Form5", "Button1", "text", QStringLiteral("OK"));
    row("remote: OK is the default", "Form5", "Button1", "default", true);
    row("remote: Cancel", "Form5", "Button2", "text", QStringLiteral("Отмена"));
    row("wait: caption", "Form6", "", "windowTitle", QStringLiteral("Ждите"));
    row("wait: what goes on", "Form6", "Label1", "text", QStringLiteral("Ждите (работа в сети)"));
    row("wait: what goes on centred", "Form6", "Label1", "alignment", QVariant::fromValue(Qt::Alignment(Qt::AlignCenter)));
    row("wait: disconnect", "Form6", "Button1", "text", QStringLiteral("Отключиться"));
    row("wait: remind", "Form6", "Button2", "text", QStringLiteral("Напомнить"));
    row("wait: remind is the default", "Form6", "Button2", "default", true);
    row("wait: countdown empty", "Form6", "Label2", "text", QString());
    row("wait: minimise", "Form6", "SpeedButton1", "text", QStringLiteral("-"));
    row("wait: minimise hint", "Form6", "SpeedButton1", "toolTip", QStringLiteral("Esc"));
  }
  void texts() {
    QFETCH(QString, dialog);
    QFETCH(QString, control);
    QFETCH(QString, property);
    QFETCH(QVariant, value);
    QWidget* w = child(dialog == QLatin1String("Form5") ? static_cast<QWidget*>(Form5) : Form6, control);
    QVERIFY(w);
    const QVariant actual = w->property(property.toLatin1());
    // For an alignment both centring bits have to be set and other bits are masked out; the
    // remaining types are compared as they are.
    if (value.metaType() == QMetaType::fromType<Qt::Alignment>())
      QCOMPARE(actual.value<Qt::Alignment>() & Qt::AlignCenter, Qt::Alignment(Qt::AlignCenter));
    else
      QCOMPARE(actual, value);
  }

  void handOverCaptionBeforeAnyLanguage() { QCOMPARE(HandOverCaption, QStringLiteral("Передать управление")); }

  // The store of the listing is never shown.
  void listingStoreHidden() {
    // A child of a hidden window is never visible, so the dialog has to be shown first or the
    // check would pass whatever the control's state.
    Form5->show();
    QVERIFY(QTest::qWaitForWindowExposed(Form5));
    QVERIFY(!Form5->TreeView1->isVisible());
    QVERIFY(!Form5->TreeView1->isEnabled());
    Form5->hide();
  }

  // Fixed frames; the countdown stands right of "Отключиться"; a square "-".
  void frames() {
    for (QDialog* d : {static_cast<QDialog*>(Form5), static_cast<QDialog*>(Form6)}) {
      d->show();
      QVERIFY(QTest::qWaitForWindowExposed(d));
      QCOMPARE(d->minimumSize(), d->maximumSize());
    }
    const QRect disconnect = Form6->Button1->geometry();
    const QRect countdown = Form6->Label2->geometry();
    QVERIFY(countdown.left() >= disconnect.right());
    // The two need not be level, but they have to share some rows of pixels: a button from 10 to
    // 34 and a countdown from 14 to 29 pass, since 14 < 34 and 29 > 10.
    QVERIFY(countdown.top() < disconnect.bottom() && countdown.bottom() > disconnect.top());
    QCOMPARE(Form6->SpeedButton1->width(), Form6->SpeedButton1->height());
    Form5->hide();
    Form6->hide();
  }

  void waitDialogHasNoCloseBox() {
    const Qt::WindowFlags f = Form6->windowFlags();
    // CustomizeWindowHint turns off Qt's default title bar buttons; without it, leaving out the
    // hints below would not be enough.
    QVERIFY(f.testFlag(Qt::CustomizeWindowHint));
    QVERIFY(f.testFlag(Qt::WindowTitleHint));
    for (Qt::WindowType button : {Qt::WindowCloseButtonHint, Qt::WindowSystemMenuHint, Qt::WindowMinimizeButtonHint,
                                  Qt::WindowMaximizeButtonHint, Qt::WindowContextHelpButtonHint})
      QVERIFY(!f.testFlag(button));
  }
};
ORV_TEST(TestNetDialogLayouts)

// ---- The remote computer dialog -----------------------------------------------------------

class TestRemoteDialog : public QObject {
  Q_OBJECT
  std::unique_ptr<WindowFixture> fx_;

 private slots:
  void init() {
    fx_ = std::make_unique<WindowFixture>();
    SetNetProvider(std::make_shared<NoNetwork>());
  }
  // The fixture goes first, so its windows are gone before the provider they may ask is taken
  // away.
  void cleanup() {
    fx_.reset();
    SetNetProvider(nullptr);
  }

  // Esc rejects wherever the focus is, while Enter goes by the focus: on Cancel it presses Cancel,
  // in the other rows it accepts. Return and the keypad's Enter are different key codes in Qt, so
  // both are tried in the combo box.
  void keys_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("result");
    QTest::newRow("Esc in the combo box") << "ComboBox1" << int(Qt::Key_Escape) << int(QDialog::Rejected);
    QTest::newRow("Esc on OK") << "Button1" << int(Qt::Key_Escape) << int(QDialog::Rejected);
    QTest::newRow("Esc on Cancel") << "Button2" << int(Qt::Key_Escape) << int(QDialog::Rejected);
    QTest::newRow("Enter in the combo box") << "ComboBox1" << int(Qt::Key_Return) << int(QDialog::Accepted);
    QTest::newRow("keypad Enter in the combo box") << "ComboBox1" << int(Qt::Key_Enter) << int(QDialog::Accepted);
    QTest::newRow("Enter on OK") << "Button1" << int(Qt::Key_Return) << int(QDialog::Accepted);
    QTest::newRow("Enter on Cancel") << "Button2" << int(Qt::Key_Return) << int(QDialog::Rejected);
  }
  void keys() {
    QFETCH(QString, control);
    QFETCH(int, key);
    QFETCH(int, result);
    const int r = runModal(Form5, [&] {
      // The address is typed in each row before the focus moves to the control under test, so that
      // the checks afterwards can see the text survive a cancelled dialog as well as an accepted
      // one.
      Form5->ComboBox1->setFocus(Qt::TabFocusReason);
      QTest::keyClicks(Form5->ComboBox1, QStringLiteral("10.0.0.7"));
      QWidget* target = child(Form5, control);
      target->setFocus(Qt::TabFocusReason);
      QTest::keyClick(target, Qt::Key(key));
    });
    QCOMPARE(r, result);
    QCOMPARE(Form5->ComboBox1->currentText(), QStringLiteral("10.0.0.7"));
    // An editable QComboBox by default adds the typed text to its list on Return, so the Enter
    // rows are the telling ones. The count can be 0 because NoNetwork lists nothing.
    QCOMPARE(Form5->ComboBox1->count(), 0);  // what is typed does not join the list
    QVERIFY(!Form5->isVisible());
  }

  // Esc in the open drop-down list closes the list, not the dialog.
  void escInTheOpenList() {
    bool openAfter = false;
    const int r = runModal(Form5, [&] {
      // QComboBox does not open an empty list, so one entry is needed.
      Form5->ComboBox1->addItem(QStringLiteral("ALPHA"));
      Form5->ComboBox1->showPopup();
      // A failing QTRY_VERIFY returns from this lambda alone; the dialog then stays open until the
      // guard ends it with -1.
      QTRY_VERIFY(QApplication::activePopupWidget());
      QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
      QTRY_VERIFY(!QApplication::activePopupWidget());
      QTest::qWait(20);
      openAfter = Form5->isVisible();
      Form5->done(QDialog::Accepted);
    });
    QVERIFY(openAfter);
    QCOMPARE(r, int(QDialog::Accepted));
  }

  // At most 20 characters can be typed; a longer name taken from the list stays
  // whole and can be shortened.
  void typedLength() {
    Form5->show();
    QVERIFY(QTest::qWaitForWindowActive(Form5));
    QComboBox* box = Form5->ComboBox1;
    box->setFocus(Qt::TabFocusReason);
    // 25 letters are typed, a to y; the 20 up to t remain and the last five are refused.
    QTest::keyClicks(box, QStringLiteral("abcdefghijklmnopqrstuvwxy"));
    QCOMPARE(box->currentText(), QStringLiteral("abcdefghijklmnopqrst"));

    // A limit set with QLineEdit::maxLength alone would also cut a name put in from the list,
    // which must keep its 27 characters. Backspace makes it 26, still over 20, so the X typed
    // after it is refused.
    const QString longer = QStringLiteral("long-workstation-name.local");  // 27
    box->addItem(longer);
    box->setCurrentIndex(0);
    QCOMPARE(box->currentText(), longer);
    QTest::keyClick(box, Qt::Key_End);
    QTest::keyClick(box, Qt::Key_Backspace);
    QCOMPARE(box->currentText(), longer.chopped(1));
    QTest::keyClick(box, Qt::Key_X);
    QCOMPARE(box->currentText(), longer.chopped(1));
    Form5->hide();
  }
};
ORV_TEST(TestRemoteDialog)

// ---- The wait dialog ----------------------------------------------------------------------

class TestWaitDialog : public QObject {
  Q_OBJECT
  std::unique_ptr<WindowFixture> fx_;

 private slots:
  void init() { fx_ = std::make_unique<WindowFixture>(); }
  void cleanup() { fx_.reset(); }

  // Esc and the "-" button minimise the program; the wait goes on.
  void minimisesAndWaits_data() {
    QTest::addColumn<QString>("control");
    QTest::newRow("Esc on the dialog") << "";
    QTest::newRow("Esc on Disconnect") << "Button1";
    QTest::newRow("Esc on Remind") << "Button2";
    QTest::newRow("the minus button") << "SpeedButton1";
  }
  void minimisesAndWaits() {
    QFETCH(QString, control);
    // The states are noted while the dialog runs and checked after runModal: a failing QVERIFY
    // inside the lambda would leave it before done(), and after done() the dialog is no longer
    // visible or modal. The starting values are the failing ones, so the test cannot pass if the
    // lambda does not run.
    bool open = false, minimised = false, mainMinimised = false, modal = false;
    const int r = runModal(Form6, [&] {
      QWidget* target = child(Form6, control);
      if (control == QLatin1String("SpeedButton1")) {
        QTest::mouseClick(target, Qt::LeftButton);
      } else {
        if (target != Form6) target->setFocus(Qt::TabFocusReason);
        QTest::keyClick(target, Qt::Key_Escape);
      }
      QTest::qWait(50);
      // To Qt a minimised window still counts as visible; isVisible() turns false when the dialog
      // is hidden or ended.
      open = Form6->isVisible();
      minimised = Form6->isMinimized();
      mainMinimised = Form1->isMinimized();
      modal = QApplication::activeModalWidget() == Form6;
      Form6->done(QDialog::Accepted);  // the awaited message
    });
    QVERIFY(open);
    QVERIFY(modal);
    QVERIFY(minimised);
    QVERIFY(mainMinimised);
    QCOMPARE(r, int(QDialog::Accepted));
  }

  void disconnectEndsTheWait() {
    const int r = runModal(Form6, [] { QTest::mouseClick(Form6->Button1, Qt::LeftButton); });
    QCOMPARE(r, int(QDialog::Rejected));
    QVERIFY(!Form6->isVisible());
  }

  // A close request (the window system's, Alt+F4) does not end the wait; the
  // program's own close does.
  void closeRequestRefused() {
    bool closed = true, openAfter = false;
    const int r = runModal(Form6, [&] {
      // close() sends the dialog a close event, as a request of the window system does, and
      // returns false when the dialog ignores it. done() does not ask, so the program can still
      // end the wait.
      closed = Form6->close();
      QTest::qWait(20);
      openAfter = Form6->isVisible();
      Form6->done(QDialog::Accepted);
    });
    QVERIFY(!closed);
    QVERIFY(openAfter);
    QCOMPARE(r, int(QDialog::Accepted));
    QVERIFY(!Form6->isVisible());
  }

  // "Напомнить" sends z to the partner; the wait goes on.
  void remindsThePartner() {
    QTcpServer peer;
    QVERIFY(peer.listen(QHostAddress::LocalHost));
    QByteArray received;
    connect(&peer, &QTcpServer::newConnection, &peer, [&] {
      QTcpSocket* s = peer.nextPendingConnection();
      auto acked = std::make_shared<bool>(false);
      connect(s, &QTcpSocket::readyRead, s, [&received, s, acked] {
        received += s->readAll();
        // The frame may arrive in pieces, so the answer waits for all 10 bytes: "0001", "I",
        // "0001", "z". The flag keeps the acknowledgement to one.
        if (!*acked && received.size() >= 10) {
          *acked = true;
          s->write("OK" + QByteArray(14, ' '));
        }
      });
      connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
    });
    Form1->NMMsg1->Host = QStringLiteral("127.0.0.1");
    Form1->NMMsg1->Port = peer.serverPort();
    bool openAfter = false;
    const int r = runModal(Form6, [&] {
      QTest::mouseClick(Form6->Button2, Qt::LeftButton);
      QTest::qWait(20);
      openAfter = Form6->isVisible();
      Form6->done(QDialog::Accepted);
    });
    QCOMPARE(received, QByteArray("0001I0001z"));
    QCOMPARE(int(fx_->boxes.size()), 0);
    QVERIFY(openAfter);
    QCOMPARE(r, int(QDialog::Accepted));
  }

  // A reminder that cannot be delivered shows the transport's error; the wait
  // goes on.
  void failedReminderShowsTheError() {
    QTcpServer gone;
    QVERIFY(gone.listen(QHostAddress::LocalHost));
    // The port has to be read while the server listens, since serverPort() gives 0 afterwards.
    // Once the server is closed, the port has no listener and the connection is refused.
    const quint16 port = gone.serverPort();
    gone.close();
    Form1->NMMsg1->Host = QStringLiteral("127.0.0.1");
    Form1->NMMsg1->Port = port;
    bool openAfter = false;
    const int r = runModal(Form6, [&] {
      QTest::mouseClick(Form6->Button2, Qt::LeftButton);
      QTest::qWait(20);
      openAfter = Form6->isVisible();
      Form6->done(QDialog::Accepted);
    });
    QCOMPARE(int(fx_->boxes.size()), 1);
    QCOMPARE(fx_->boxes[0].text, QStringLiteral("Connection Failed."));
    QVERIFY(fx_->boxes[0].flags & MB_ICONERROR);
    QVERIFY(openAfter);
    QCOMPARE(r, int(QDialog::Accepted));
  }
};
ORV_TEST(TestWaitDialog)

#include "tst_dialogs.moc"
