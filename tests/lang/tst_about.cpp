// The about box: what closes it, its links, that its texts fit in both languages,
// and that the about command shows it modally.

#include <QtTest/QtTest>

#include <memory>

#include "WindowFixture.h"
#include "app/Unit1.h"
#include "common/TestMain.h"
#include "lang/Unit3.h"
#include "platform/Shell.h"

class TestAboutBox : public QObject {
  Q_OBJECT
  std::unique_ptr<WindowFixture> fx;
  QList<QUrl> opened;

 private slots:
  void init() {
    fx = std::make_unique<WindowFixture>();
    opened.clear();
    SetShellOpener([this](const QUrl& url) {
      opened.append(url);
      return true;
    });
  }
  void cleanup() {
    if (AboutBox) AboutBox->close();
    SetShellOpener({});
    fx.reset();
  }

  void keys_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("closes");
    QTest::newRow("Enter") << int(Qt::Key_Return) << true;
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << true;
    QTest::newRow("Esc") << int(Qt::Key_Escape) << true;
    QTest::newRow("space") << int(Qt::Key_Space) << true;
    QTest::newRow("letter") << int(Qt::Key_Q) << true;
    QTest::newRow("digit") << int(Qt::Key_7) << true;
    QTest::newRow("arrow left") << int(Qt::Key_Left) << false;
    QTest::newRow("arrow down") << int(Qt::Key_Down) << false;
    QTest::newRow("Shift") << int(Qt::Key_Shift) << false;
    QTest::newRow("F1") << int(Qt::Key_F1) << false;
  }
  void keys() {
    QFETCH(int, key);
    QFETCH(bool, closes);
    AboutBox->open();
    QVERIFY(AboutBox->isVisible());
    // No control of the box takes the keyboard: the keys reach the box itself.
    for (QWidget* w : AboutBox->findChildren<QWidget*>()) QCOMPARE(w->focusPolicy(), Qt::NoFocus);
    QTest::keyClick(AboutBox, Qt::Key(key));
    QCOMPARE(AboutBox->isVisible(), !closes);
  }

  void okPanelCloses() {
    AboutBox->open();
    QTest::mouseClick(AboutBox->Panel2, Qt::LeftButton);
    QVERIFY(!AboutBox->isVisible());
  }

  // The links hand their addresses to the desktop; the mail's subject is the
  // English product name in both languages.
  void links_data() {
    QTest::addColumn<bool>("russian");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("address");
    const QString mail = QStringLiteral("mailto:orvandel@example.org?Subject=Orvandel");
    const QString web = QStringLiteral("https://orvandel.example.org/");
    QTest::newRow("e-mail, Russian") << true << "Label5" << mail;
    QTest::newRow("e-mail, English") << false << "Label5" << mail;
    QTest::newRow("web, Russian") << true << "Label7" << web;
    QTest::newRow("web, English") << false << "Label7" << web;
  }
  void links() {
    QFETCH(bool, russian);
    QFETCH(QString, label);
    QFETCH(QString, address);
    (russian ? Form1->Russian1 : Form1->English1)->trigger();
    AboutBox->open();
    QTest::mouseClick(AboutBox->findChild<QLabel*>(label), Qt::LeftButton);
    QCOMPARE(opened.size(), 1);
    QCOMPARE(opened.first().toString(), address);
    // A link leaves the box open.
    QVERIFY(AboutBox->isVisible());
  }

  // Every text shows whole inside the frame, in both languages.
  void textsFit_data() {
    QTest::addColumn<bool>("russian");
    QTest::newRow("Russian") << true;
    QTest::newRow("English") << false;
  }
  void textsFit() {
    QFETCH(bool, russian);
    (russian ? Form1->Russian1 : Form1->English1)->trigger();
    AboutBox->open();
    const QRect inside = AboutBox->Panel1->contentsRect();
    for (QLabel* l : AboutBox->Panel1->findChildren<QLabel*>()) {
      if (l == AboutBox->ProgramIcon) continue;
      QVERIFY2(inside.contains(l->geometry()), qPrintable(l->objectName()));
      QVERIFY2(l->width() >= l->sizeHint().width(), qPrintable(l->objectName()));
    }
    QVERIFY(!AboutBox->ProductName->geometry().intersects(AboutBox->ProgramIcon->geometry()));
    QCOMPARE(AboutBox->size(), QSize(367, 251));
  }

  // The about command waits until the box is closed.
  void aboutCommandIsModal() {
    bool shownModal = false;
    QTimer::singleShot(0, AboutBox, [&] {
      shownModal = AboutBox->isVisible() && AboutBox->isModal();
      AboutBox->Panel2Click();
    });
    Form1->N14->trigger();
    QVERIFY(shownModal);
    QVERIFY(!AboutBox->isVisible());
    QVERIFY(fx->boxes.empty());
  }
};
ORV_TEST(TestAboutBox)

#include "tst_about.moc"
