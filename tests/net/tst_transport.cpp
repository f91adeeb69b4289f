// The message transport against a raw partner on loopback addresses: the bytes on
// the wire, what the listener accepts and refuses, how sends fail, and the order
// in which messages reach the handlers.

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QThread>
#include <QtCore/QTimer>
#include <QtNetwork/QHostInfo>
#include <QtNetwork/QNetworkInterface>
#include <QtTest/QtTest>
#include <QtWidgets/QDialog>

#include <atomic>
#include <deque>
#include <future>
#include <memory>
#include <thread>
#include <vector>

#include "RawPeer.h"
#include "common/TestMain.h"
#include "net/HandlerGuard.h"
#include "net/Transport.h"
#include "platform/Exception.h"
#include "platform/MessageBox.h"

using rawpeer::Listener;

namespace {

const QByteArray Ack = QByteArray("OK").leftJustified(16, ' ');

struct Delivery {
  QObject* sender;
  QByteArray from;
  QByteArray text;
  QHostAddress source;
};

// A listener on a free port whose deliveries are recorded.
struct Receiver {
  explicit Receiver(int timeOut = 300) {
    server.Port = 0;
    server.TimeOut = timeOut;
    server.OnMSG = record();
    listening = server.Listen();
  }
  TMSGEvent record() {
    return [this](QObject* s, const QByteArray& f, const QByteArray& t, const QHostAddress& a) {
      got.push_back({s, f, t, a});
    };
  }
  quint16 port() const { return server.ListeningPort(); }
  QList<QByteArray> texts() const {
    QList<QByteArray> t;
    for (const Delivery& d : got) t << d.text;
    return t;
  }

  TNMMSGServ server;
  std::vector<Delivery> got;
  bool listening = false;
};

// A sender aimed at 127.0.0.1:port.
struct Sender : TNMMsg {
  explicit Sender(quint16 port) {
    Host = QStringLiteral("127.0.0.1");
    Port = port;
  }
};

// The error of one send, empty when it succeeded.
QString sendError(TNMMsg& sender, const QByteArray& text) {
  try {
    sender.SendText(text);
    return {};
  } catch (const ESocketError& e) {
    return e.Message;
  }
}

template <class T>
bool ready(const std::future<T>& f) {
  return f.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

// Whether the hosts file names `host`, so that looking it up stays on this machine.
bool inHostsFile(const QString& host) {
  QFile hosts(QStringLiteral("/etc/hosts"));
  if (!hosts.open(QIODevice::ReadOnly)) return false;
  for (const QByteArray& line : hosts.readAll().split('\n')) {
    const QList<QByteArray> words = line.split('#').front().simplified().split(' ');
    if (words.size() > 1 && words.mid(1).contains(host.toLatin1())) return true;
  }
  return false;
}

int openDescriptors() {
  return QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).size();
}

// Message boxes shown to the user; the transport shows none.
QStringList shownBoxes;

void answerBoxes() {
  SetMessageBoxAnswerer([](const QString& text, const QString&, unsigned) {
    shownBoxes << text;
    return int(IDOK);
  });
}

void checkNoBoxes() {
  QVERIFY2(shownBoxes.isEmpty(), qPrintable(shownBoxes.join(u'|')));
  shownBoxes.clear();
}

QByteArray boardRow() {
  QByteArray row = "i";
  for (int i = 0; i < 128; ++i) row += "0123456789ABCDEF"[i % 16];
  return row;
}

}  // namespace

// ---- The frame and the acknowledgement on the wire ----

class TestTransportWire : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { answerBoxes(); }
  void cleanup() { checkNoBoxes(); }
  void cleanupTestCase() { SetMessageBoxAnswerer({}); }

  void frameOnWire_data() {
    QTest::addColumn<QByteArray>("name");  // null: the sender's own "I"
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("wire");
    const QByteArray cyrillic = "\xC8\xE2\xE0\xED \xCF\xE5\xF2\xF0\xEE\xE2";  // a player's name in code page 1251
    const QByteArray longest(9999, 'x');
    QTest::newRow("one-letter message") << QByteArray() << QByteArray("d") << QByteArray("0001I0001d");
    QTest::newRow("cyrillic text, bytes counted") << QByteArray() << cyrillic << "0001I0011" + cyrillic;
    QTest::newRow("cyrillic sender name") << cyrillic << QByteArray("d") << "0011" + cyrillic + "0001d";
    QTest::newRow("empty sender name") << QByteArray("") << QByteArray("d") << QByteArray("00000001d");
    QTest::newRow("empty text") << QByteArray() << QByteArray("") << QByteArray("0001I0000");
    QTest::newRow("board row") << QByteArray() << boardRow() << "0001I0129" + boardRow();
    QTest::newRow("longest text") << QByteArray() << longest << "0001I9999" + longest;
  }
  // One connection per message carrying exactly the frame, closed by the sender
  // once the acknowledgement has come.
  void frameOnWire() {
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, wire);
    Listener peer;
    auto seen = peer.serveOne(Listener::Ack);
    Sender sender(peer.port());
    if (!name.isNull()) sender.FromName = name;
    QCOMPARE(sendError(sender, text), QString());
    QVERIFY(!sender.Sending());
    const Listener::Seen s = seen.get();
    QCOMPARE(s.connections, 1);
    QCOMPARE(s.frame, wire);
    QCOMPARE(s.after, QByteArray());
    QVERIFY(s.senderClosed);
  }

  void tooLongSendsNothing_data() {
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("error");
    QTest::newRow("text of 10000 bytes") << QByteArray("I") << QByteArray(10000, 'x')
                                         << QStringLiteral("Message Too Long (at most 9999 bytes)");
    QTest::newRow("sender name of 10000 bytes") << QByteArray(10000, 'n') << QByteArray("d")
                                                << QStringLiteral("Sender Name Too Long (at most 9999 bytes)");
  }
  void tooLongSendsNothing() {
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, text);
    QFETCH(QString, error);
    Listener peer;
    Sender sender(peer.port());
    sender.FromName = name;
    QCOMPARE(sendError(sender, text), error);
    QCOMPARE(peer.accept(300), -1);
    QVERIFY(!sender.Sending());
  }

  // The listener answers a frame with the 16 bytes and nothing more, and keeps
  // the connection for the sender to close.
  void acknowledgementOnWire() {
    Receiver r;
    QVERIFY(r.listening);
    auto reply = std::async(std::launch::async, [port = r.port()] {
      const int fd = rawpeer::connectTo(port);
      rawpeer::writeAll(fd, "0001I0001d");
      rawpeer::Read read = rawpeer::readUpTo(fd, 16);
      const rawpeer::Read more = rawpeer::readUpTo(fd, 1, 300);
      read.bytes += more.bytes;
      read.closed = more.closed;
      ::close(fd);
      return read;
    });
    QTRY_VERIFY_WITH_TIMEOUT(ready(reply), 10000);
    const rawpeer::Read got = reply.get();
    QCOMPARE(got.bytes, Ack);
    QVERIFY(!got.closed);
    QTRY_COMPARE(r.texts(), QList<QByteArray>{"d"});
  }
};
ORV_TEST(TestTransportWire)

// ---- Receiving ----

class TestTransportReceive : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { answerBoxes(); }
  void cleanup() { checkNoBoxes(); }
  void cleanupTestCase() { SetMessageBoxAnswerer({}); }

  void goodFrame_data() {
    QTest::addColumn<QByteArray>("wire");
    QTest::addColumn<QByteArray>("from");  // the loopback address the partner sends from
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("one-letter message") << QByteArray("0001I0001d") << QByteArray("127.0.0.1") << QByteArray("I")
                                        << QByteArray("d");
    QTest::newRow("from another address") << QByteArray("0001I0001h") << QByteArray("127.0.0.7") << QByteArray("I")
                                          << QByteArray("h");
    QTest::newRow("empty name") << QByteArray("00000002ab") << QByteArray("127.0.0.1") << QByteArray("")
                                << QByteArray("ab");
    QTest::newRow("empty text") << QByteArray("0001I0000") << QByteArray("127.0.0.1") << QByteArray("I")
                                << QByteArray("");
    QTest::newRow("cyrillic bytes") << QByteArray("0002\xC8\xE2" "0003\xE0\xED!") << QByteArray("127.0.0.1")
                                    << QByteArray("\xC8\xE2") << QByteArray("\xE0\xED!");
    QTest::newRow("board row") << "0001I0129" + boardRow() << QByteArray("127.0.0.1") << QByteArray("I") << boardRow();
  }
  // Delivered with the sender name, the text and the address it came from.
  void goodFrame() {
    QFETCH(QByteArray, wire);
    QFETCH(QByteArray, from);
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, text);
    Receiver r;
    QVERIFY(r.listening);
    auto reply = rawpeer::sendAsync(r.port(), wire, false, rawpeer::WaitMs, from.constData());
    QTRY_COMPARE_WITH_TIMEOUT(r.got.size(), size_t(1), 10000);
    QTRY_VERIFY(ready(reply));
    QCOMPARE(reply.get().bytes, Ack);
    const Delivery& d = r.got.front();
    QCOMPARE(d.sender, &r.server);
    QCOMPARE(d.from, name);
    QCOMPARE(d.text, text);
    QCOMPARE(d.source, QHostAddress(QString::fromLatin1(from)));
  }

  void badFrame_data() {
    QTest::addColumn<QByteArray>("wire");
    QTest::addColumn<bool>("halfClose");  // the partner stops sending, else it stalls
    QTest::newRow("closed inside a length") << QByteArray("00") << true;
    QTest::newRow("closed inside the name") << QByteArray("0003I") << true;
    QTest::newRow("closed inside the text") << QByteArray("0001I0005abc") << true;
    QTest::newRow("length beyond what comes") << QByteArray("0001I0050abc") << true;
    QTest::newRow("connected and closed") << QByteArray() << true;
    QTest::newRow("letter in a length") << QByteArray("00x1I0001d") << false;
    QTest::newRow("negative length") << QByteArray("-001I0001d") << false;
    QTest::newRow("blank in a length") << QByteArray(" 001I0001d") << false;
    QTest::newRow("bad text length") << QByteArray("0001I+001d") << false;
    QTest::newRow("never sends") << QByteArray() << false;
    QTest::newRow("stalls mid-frame") << QByteArray("0001I00") << false;
  }
  // Closed without acknowledgement, nothing delivered, and the next good frame
  // is served as usual.
  void badFrame() {
    QFETCH(QByteArray, wire);
    QFETCH(bool, halfClose);
    Receiver r(300);
    QVERIFY(r.listening);
    auto reply = rawpeer::sendAsync(r.port(), wire, halfClose);
    QTRY_VERIFY_WITH_TIMEOUT(ready(reply), 10000);
    const rawpeer::Read got = reply.get();
    QCOMPARE(got.bytes, QByteArray());
    QVERIFY(got.closed);
    auto good = std::async(std::launch::async, [port = r.port()] { return rawpeer::sendFrame(port, "after"); });
    QTRY_VERIFY_WITH_TIMEOUT(ready(good), 10000);
    QVERIFY(good.get());
    QTRY_COMPARE(r.texts(), QList<QByteArray>{"after"});
    QTRY_COMPARE(r.server.Connections(), 0);
  }

  // With no handler a message is still acknowledged, and dropped, not kept for
  // the next handler.
  void noHandlerDrops() {
    Receiver r;
    QVERIFY(r.listening);
    r.server.OnMSG = nullptr;
    auto first = std::async(std::launch::async, [port = r.port()] { return rawpeer::sendFrame(port, "dropped"); });
    QTRY_VERIFY_WITH_TIMEOUT(ready(first), 10000);
    QVERIFY(first.get());
    QTest::qWait(50);
    r.server.OnMSG = r.record();
    auto second = std::async(std::launch::async, [port = r.port()] { return rawpeer::sendFrame(port, "kept"); });
    QTRY_VERIFY_WITH_TIMEOUT(ready(second), 10000);
    QVERIFY(second.get());
    QTRY_COMPARE(r.texts(), QList<QByteArray>{"kept"});
  }

  // The contact handler runs at each connection, before its frame, and the time
  // limit it sets is the one the connection gets.
  void contactHandler() {
    Receiver r(60000);
    QVERIFY(r.listening);
    std::vector<QObject*> contacts;
    r.server.OnClientContact = [&](QObject* s) {
      contacts.push_back(s);
      r.server.TimeOut = 200;
    };
    auto idle = rawpeer::sendAsync(r.port(), {}, false);
    QTRY_VERIFY_WITH_TIMEOUT(ready(idle), 10000);
    QVERIFY(idle.get().closed);
    auto good = std::async(std::launch::async, [port = r.port()] { return rawpeer::sendFrame(port, "d"); });
    QTRY_VERIFY_WITH_TIMEOUT(ready(good), 10000);
    QVERIFY(good.get());
    QCOMPARE(contacts, (std::vector<QObject*>{&r.server, &r.server}));
  }

  // A port taken already: Listen fails quietly, and the one who has it goes on.
  void portTaken() {
    Receiver r;
    QVERIFY(r.listening);
    TNMMSGServ second;
    second.Port = r.port();
    QVERIFY(!second.Listen());
    QVERIFY(!second.Listening());
    auto good = std::async(std::launch::async, [port = r.port()] { return rawpeer::sendFrame(port, "d"); });
    QTRY_VERIFY_WITH_TIMEOUT(ready(good), 10000);
    QVERIFY(good.get());
    QTRY_COMPARE(r.texts(), QList<QByteArray>{"d"});
  }

  // Abandons the connection being read and the message received but not yet
  // delivered; the listening goes on.
  void cancelReceives() {
    Receiver r(10000);
    QVERIFY(r.listening);
    auto partial = rawpeer::sendAsync(r.port(), "0001I00", false);
    QTRY_COMPARE_WITH_TIMEOUT(r.server.Connections(), 1, 10000);
    Sender sender(r.port());
    QString innerError = QStringLiteral("not sent");
    r.server.OnMSG = [&](QObject*, const QByteArray&, const QByteArray& text, const QHostAddress&) {
      r.got.push_back({nullptr, {}, text, {}});
      if (text == "first") {
        innerError = sendError(sender, "queued");  // acknowledged, waits for this handler
        r.server.CancelReceives();
      }
    };
    QCOMPARE(sendError(sender, "first"), QString());
    QTRY_VERIFY_WITH_TIMEOUT(ready(partial), 10000);
    QCOMPARE(innerError, QString());
    const rawpeer::Read got = partial.get();
    QCOMPARE(got.bytes, QByteArray());
    QVERIFY(got.closed);
    QCOMPARE(r.server.Connections(), 0);
    QTest::qWait(50);
    QCOMPARE(r.texts(), QList<QByteArray>{"first"});
    QCOMPARE(sendError(sender, "later"), QString());
    QTRY_COMPARE(r.texts(), (QList<QByteArray>{"first", "later"}));
  }

  // A frame whose sender has closed or reset the connection before the listener
  // came to read it (the sender gave up waiting) is neither acknowledged nor
  // delivered.
  void frameOfASenderGone_data() {
    QTest::addColumn<int>("ending");
    QTest::newRow("closed") << int(rawpeer::Ending::Closes);
    QTest::newRow("reset") << int(rawpeer::Ending::Resets);
  }
  void frameOfASenderGone() {
    QFETCH(int, ending);
    Receiver r;
    QVERIFY(r.listening);
    // The program runs no event meanwhile: the connection waits in the system.
    std::async(std::launch::async, [port = r.port(), ending] {
      return rawpeer::sendEnding(port, "h0101", rawpeer::Ending(ending));
    }).get();
    QTest::qWait(300);
    QVERIFY(r.got.empty());
    QTRY_COMPARE(r.server.Connections(), 0);
    auto good = std::async(std::launch::async, [port = r.port()] { return rawpeer::sendFrame(port, "after"); });
    QTRY_VERIFY_WITH_TIMEOUT(ready(good), 10000);
    QVERIFY(good.get());
    QTRY_COMPARE(r.texts(), QList<QByteArray>{"after"});
  }

  // After the acknowledgement, the sender's end of the connection says whether it
  // took it: the usual close delivers the message, a reset (a send that failed
  // meanwhile) drops it, and a sender that holds the connection open had it.
  void endOfTheExchange_data() {
    QTest::addColumn<int>("ending");
    QTest::addColumn<int>("holdMs");
    QTest::addColumn<bool>("delivered");
    QTest::newRow("closes") << int(rawpeer::Ending::ReadsAndCloses) << 0 << true;
    QTest::newRow("resets") << int(rawpeer::Ending::ReadsAndResets) << 0 << false;
    QTest::newRow("resets later") << int(rawpeer::Ending::ReadsAndResets) << 150 << false;
    QTest::newRow("holds it open longer than the wait for it") << int(rawpeer::Ending::ReadsAndCloses) << 3000
                                                                << true;
  }
  void endOfTheExchange() {
    QFETCH(int, ending);
    QFETCH(int, holdMs);
    QFETCH(bool, delivered);
    Receiver r;
    QVERIFY(r.listening);
    r.server.SenderCloseTimeOut = 400;
    QElapsedTimer clock;
    clock.start();
    auto peer = std::async(std::launch::async, [port = r.port(), ending, holdMs] {
      return rawpeer::sendEnding(port, "h0101", rawpeer::Ending(ending), "127.0.0.1", holdMs);
    });
    QTRY_VERIFY_WITH_TIMEOUT(ready(peer), 10000);
    QCOMPARE(peer.get(), Ack);
    if (delivered) {
      QTRY_COMPARE(r.texts(), QList<QByteArray>{"h0101"});
      // One held open is delivered once the wait for its close has passed, not
      // before, and not when it closes at last.
      if (holdMs > 0) QVERIFY(clock.elapsed() >= holdMs);
    } else {
      QTest::qWait(600);
      QVERIFY(r.got.empty());
    }
    QTRY_COMPARE(r.server.Connections(), 0);
  }

  // A message whose sender has not yet closed holds back the later messages of its
  // source, not those of others.
  void orderOfOneSource() {
    Receiver r;
    QVERIFY(r.listening);
    r.server.SenderCloseTimeOut = 10000;
    auto first = std::async(std::launch::async, [port = r.port()] {
      return rawpeer::sendEnding(port, "first", rawpeer::Ending::ReadsAndCloses, "127.0.0.2", 800);
    });
    QTRY_COMPARE_WITH_TIMEOUT(r.server.Connections(), 1, 10000);
    QTest::qWait(100);  // its frame is acknowledged
    auto later = std::async(std::launch::async, [port = r.port()] {
      return rawpeer::sendFrame(port, "second", "127.0.0.2") && rawpeer::sendFrame(port, "other", "127.0.0.3");
    });
    QTRY_VERIFY_WITH_TIMEOUT(ready(later), 10000);
    QVERIFY(later.get());
    QTRY_COMPARE(r.texts(), QList<QByteArray>{"other"});
    QTRY_VERIFY_WITH_TIMEOUT(ready(first), 10000);
    QCOMPARE(first.get(), Ack);
    QTRY_COMPARE(r.texts(), (QList<QByteArray>{"other", "first", "second"}));
  }
};
ORV_TEST(TestTransportReceive)

// ---- Failing sends ----

class TestTransportSendFailure : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { answerBoxes(); }
  void cleanup() { checkNoBoxes(); }
  void cleanupTestCase() { SetMessageBoxAnswerer({}); }

  void noListener() {
    Sender sender(rawpeer::freePort());
    const int before = openDescriptors();
    QCOMPARE(sendError(sender, "d"), QStringLiteral("Connection Failed"));
    QCOMPARE(openDescriptors(), before);
    QVERIFY(!sender.Sending());
  }

  // None of these reaches the network: the names are refused before any lookup.
  void noAddress_data() {
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("error");
    QTest::newRow("not a host name") << QStringLiteral("no such host") << QStringLiteral("Host Lookup Failed");
    QTest::newRow("empty host") << QString() << QStringLiteral("Host Lookup Failed");
    QTest::newRow("IPv6 address") << QStringLiteral("::1") << QStringLiteral("Null Remote Address");
  }
  void noAddress() {
    QFETCH(QString, host);
    QFETCH(QString, error);
    TNMMsg sender;
    sender.Host = host;
    QCOMPARE(sendError(sender, "d"), error);
  }

  // A host name is looked up (this one in the hosts file).
  void hostName() {
    if (!inHostsFile(QStringLiteral("localhost"))) QSKIP("localhost is not in the hosts file");
    Listener peer;
    auto seen = peer.serveOne(Listener::Ack);
    TNMMsg sender;
    sender.Host = QStringLiteral("localhost");
    sender.Port = peer.port();
    QCOMPARE(sendError(sender, "d"), QString());
    QCOMPARE(seen.get().frame, QByteArray("0001I0001d"));
  }

  void peerFails_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("ackTimeoutMs");
    QTest::addColumn<QString>("error");
    // A long bound: failing with the closing's own error shows it did not wait for it.
    QTest::newRow("closes before the acknowledgement")
        << int(Listener::CloseEarly) << 30000 << QStringLiteral("Connection Closed Before Acknowledgement");
    QTest::newRow("closes inside the acknowledgement")
        << int(Listener::PartialAck) << 30000 << QStringLiteral("Connection Closed Before Acknowledgement");
    QTest::newRow("never acknowledges") << int(Listener::Silent) << 300 << QStringLiteral("Acknowledgement Timed Out");
  }
  void peerFails() {
    QFETCH(int, answer);
    QFETCH(int, ackTimeoutMs);
    QFETCH(QString, error);
    Listener peer;
    auto seen = peer.serveOne(Listener::Answer(answer));
    Sender sender(peer.port());
    sender.AckTimeoutMs = ackTimeoutMs;
    QCOMPARE(sendError(sender, "d"), error);
    QVERIFY(!sender.Sending());
    const Listener::Seen s = seen.get();
    QCOMPARE(s.frame, QByteArray("0001I0001d"));
    // Closed on failure too, with a reset: a listener that has the frame and has
    // not seen the sender take its acknowledgement drops it.
    if (answer == Listener::Silent) QVERIFY(s.senderReset);
  }

  // The bound of the acknowledgement runs out while the program does not run (it
  // was stopped, say), but the acknowledgement came in time: the send succeeds,
  // and ends its connection in the usual way, so the partner keeps the message.
  void acknowledgementReadLate() {
    Listener peer;
    auto seen = peer.serveOne(Listener::Ack, [] { std::this_thread::sleep_for(std::chrono::milliseconds(100)); });
    Sender sender(peer.port());
    sender.AckTimeoutMs = 300;
    // Inside the send's own loop, the program stops running for a while.
    QTimer::singleShot(30, [] { std::this_thread::sleep_for(std::chrono::milliseconds(800)); });
    QCOMPARE(sendError(sender, "h0101"), QString());
    const Listener::Seen s = seen.get();
    QVERIFY(s.senderClosed);
    QVERIFY(!s.senderReset);
  }

  // A second send while one is under way fails and leaves the first alone;
  // CancelSend then ends the first and closes its connection.
  // A connection attempt that the other end swallows fails within its bound, the
  // default one included, and leaves nothing open.
  void connectionAttemptBounded_data() {
    QTest::addColumn<int>("timeOut");
    QTest::addColumn<int>("atLeastMs");
    QTest::addColumn<int>("atMostMs");
    QTest::newRow("a bound of its own") << 300 << 250 << 2500;
    QTest::newRow("the default bound") << 0 << 4500 << 8000;
  }
  void connectionAttemptBounded() {
    QFETCH(int, timeOut);
    QFETCH(int, atLeastMs);
    QFETCH(int, atMostMs);
    rawpeer::BlackHole hole;
    Sender sender(hole.port());
    sender.TimeOut = timeOut;
    const int before = openDescriptors();
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(sendError(sender, "d"), QStringLiteral("Connection Failed"));
    const qint64 took = clock.elapsed();
    QVERIFY2(took >= atLeastMs && took <= atMostMs, qPrintable(QString::number(took)));
    QCOMPARE(openDescriptors(), before);
    QVERIFY(!sender.Sending());
  }

  // A name is looked up once, asynchronously; the sends and this computer's own
  // address then use the address found.
  void lookupOnce() {
    if (!inHostsFile(QStringLiteral("localhost"))) QSKIP("localhost is not in the hosts file");
    Receiver r;
    QVERIFY(r.listening);
    TNMMsg sender;
    sender.Port = r.port();
    sender.Host = QStringLiteral("localhost");
    // The events of the window go on while the system looks the name up.
    bool eventsRan = false;
    QTimer::singleShot(0, [&] { eventsRan = true; });
    QCOMPARE(sender.LookupHost(), QHostAddress(QStringLiteral("127.0.0.1")));
    QVERIFY(eventsRan);
    QCOMPARE(sender.LocalAddress(), QByteArray("127.0.0.1"));
    QCOMPARE(sendError(sender, "d"), QString());
    QTRY_COMPARE(r.texts(), QList<QByteArray>{"d"});
    sender.Host = QStringLiteral("no such host");
    QVERIFY_THROWS_EXCEPTION(ESocketError, sender.LookupHost());
  }

  void overlapAndCancel() {
    Listener peer;
    auto seen = peer.serveOne(Listener::Silent);
    Sender sender(peer.port());
    QString overlapError = QStringLiteral("not tried");
    QTimer::singleShot(100, [&] {
      overlapError = sendError(sender, "second");
      QTimer::singleShot(100, [&] { sender.CancelSend(); });
    });
    QCOMPARE(sendError(sender, "first"), QStringLiteral("Send Cancelled"));
    QCOMPARE(overlapError, QStringLiteral("Send Already In Progress"));
    QVERIFY(!sender.Sending());
    const Listener::Seen s = seen.get();
    QCOMPARE(s.frame, QByteArray("0001I0005first"));
    QCOMPARE(s.after, QByteArray());
    QVERIFY(s.senderReset);
    QCOMPARE(s.connections, 1);
    sender.CancelSend();  // nothing under way: nothing happens
  }
};
ORV_TEST(TestTransportSendFailure)

// ---- The order of deliveries ----

class TestTransportOrder : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { answerBoxes(); }
  void cleanup() { checkNoBoxes(); }
  void cleanupTestCase() { SetMessageBoxAnswerer({}); }

  // Messages that arrive while a send is under way are acknowledged at once but
  // delivered only after it, in the order they came.
  void deliveredAfterSend() {
    Receiver r;
    QVERIFY(r.listening);
    Listener peer;
    std::atomic<int> acknowledged = 0;
    auto seen = peer.serveOne(Listener::Ack, [&, port = r.port()] {
      for (const char* text : {"one", "two"}) acknowledged += rawpeer::sendFrame(port, text) ? 1 : 0;
    });
    Sender sender(peer.port());
    QCOMPARE(sendError(sender, "h"), QString());
    QCOMPARE(acknowledged.load(), 2);
    QVERIFY(r.got.empty());
    QTRY_COMPARE(r.texts(), (QList<QByteArray>{"one", "two"}));
    seen.get();
  }

  // A handler that closes the modal dialog whose loop delivered its message ends
  // that loop before anything else is delivered: the message that came meanwhile
  // goes to the handler attached after the dialog has closed.
  void modalDialogHandOver() {
    Receiver r;
    QVERIFY(r.listening);
    Sender sender(r.port());
    QDialog dialog;
    QList<QByteArray> inDialog, after;
    QString error;
    r.server.OnMSG = [&](QObject*, const QByteArray&, const QByteArray& text, const QHostAddress&) {
      inDialog << text;
      error += sendError(sender, "second");  // arrives while this handler runs
      QTest::qWait(50);                      // events run, yet nothing is delivered
      dialog.done(QDialog::Accepted);
    };
    QTimer::singleShot(0, &dialog, [&] { error += sendError(sender, "first"); });
    QTimer::singleShot(10000, &dialog, &QDialog::reject);  // bounds the wait
    QCOMPARE(dialog.exec(), int(QDialog::Accepted));
    QCOMPARE(error, QString());
    QCOMPARE(inDialog, QList<QByteArray>{"first"});
    r.server.OnMSG = [&](QObject*, const QByteArray&, const QByteArray& text, const QHostAddress&) { after << text; };
    QTRY_COMPARE(after, QList<QByteArray>{"second"});
    QCOMPARE(inDialog.size(), 1);
  }

  // The same with two messages that are both in before the dialog's loop runs:
  // the first closes the dialog, the other waits for the next handler.
  void modalDialogTwoWaiting() {
    Receiver r;
    QVERIFY(r.listening);
    std::atomic<bool> written = false;
    auto peer = std::async(std::launch::async, [&, port = r.port()] {
      const int one = rawpeer::connectTo(port);
      const int two = rawpeer::connectTo(port);
      rawpeer::writeAll(one, "0001I0005first");
      rawpeer::writeAll(two, "0001I0006second");
      written = true;
      const bool acked = rawpeer::readUpTo(one, 16).bytes == Ack && rawpeer::readUpTo(two, 16).bytes == Ack;
      ::close(one);
      ::close(two);
      return acked;
    });
    const QDeadlineTimer deadline(10000);
    while (!written && !deadline.hasExpired()) QThread::msleep(5);  // no events meanwhile
    QThread::msleep(50);
    QDialog dialog;
    QList<QByteArray> inDialog, after;
    r.server.OnMSG = [&](QObject*, const QByteArray&, const QByteArray& text, const QHostAddress&) {
      inDialog << text;
      dialog.done(QDialog::Accepted);
    };
    QTimer::singleShot(10000, &dialog, &QDialog::reject);  // bounds the wait
    QCOMPARE(dialog.exec(), int(QDialog::Accepted));
    QCOMPARE(inDialog.size(), 1);
    r.server.OnMSG = [&](QObject*, const QByteArray&, const QByteArray& text, const QHostAddress&) { after << text; };
    QTRY_COMPARE(after.size(), 1);
    QCOMPARE(QSet<QByteArray>({inDialog.front(), after.front()}), QSet<QByteArray>({"first", "second"}));
    QTRY_VERIFY(ready(peer));
    QVERIFY(peer.get());
  }

  // A handler attached as the program attaches its handlers: a send that fails
  // inside it ends it quietly; another error shows in the error box; either way
  // the next message is delivered.
  void handlerErrors() {
    Receiver r;
    QVERIFY(r.listening);
    Sender sender(r.port()), nowhere(rawpeer::freePort());
    r.server.OnMSG = GuardedHandler([&](QObject*, const QByteArray&, const QByteArray& text, const QHostAddress&) {
      r.got.push_back({nullptr, {}, text, {}});
      if (text == "send") nowhere.SendText("lost");
      if (text == "file") throw EInOutError(101, QStringLiteral("Disk write error"));
    });
    for (const char* text : {"send", "file", "next"}) QCOMPARE(sendError(sender, text), QString());
    QTRY_COMPARE(r.texts(), (QList<QByteArray>{"send", "file", "next"}));
    QCOMPARE(shownBoxes, QStringList{"Disk write error."});
    shownBoxes.clear();
  }

  // A handler may answer the sender at once: the sender's send has ended.
  void answerAtOnce() {
    Receiver a, b;
    QVERIFY(a.listening && b.listening);
    Sender fromA(b.port()), fromB(a.port());
    QString answerError = QStringLiteral("not answered");
    b.server.OnMSG = [&](QObject*, const QByteArray&, const QByteArray& text, const QHostAddress&) {
      b.got.push_back({nullptr, {}, text, {}});
      answerError = sendError(fromB, "r");
    };
    QCOMPARE(sendError(fromA, "p"), QString());
    QTRY_COMPARE(a.texts(), QList<QByteArray>{"r"});
    QCOMPARE(answerError, QString());
    QCOMPARE(b.texts(), QList<QByteArray>{"p"});
  }

  // Two copies, each on a thread of its own, sending to each other at the same
  // moment: both sends succeed and each copy gets the other's message.
  void twoCopiesAtOnce() {
    Receiver a;
    QVERIFY(a.listening);
    Sender fromA(0);
    std::promise<quint16> bPort;
    std::promise<void> go;
    std::shared_future<void> started = go.get_future().share();
    QString bError = QStringLiteral("not sent");
    QByteArray bGot;
    std::unique_ptr<QThread> copyB(QThread::create([&, aPort = a.port()] {
      TNMMSGServ server;
      server.Port = 0;
      server.Listen();
      QEventLoop loop;
      server.OnMSG = [&](QObject*, const QByteArray&, const QByteArray& text, const QHostAddress&) {
        bGot = text;
        loop.quit();
      };
      Sender fromB(aPort);
      bPort.set_value(server.ListeningPort());
      started.wait();
      bError = sendError(fromB, "from b");
      QTimer::singleShot(10000, &loop, &QEventLoop::quit);
      if (bGot.isEmpty()) loop.exec();
    }));
    copyB->start();
    fromA.Port = bPort.get_future().get();
    go.set_value();
    QCOMPARE(sendError(fromA, "from a"), QString());
    QTRY_VERIFY_WITH_TIMEOUT(copyB->isFinished(), 15000);
    copyB->wait();
    QCOMPARE(bError, QString());
    QCOMPARE(bGot, QByteArray("from a"));
    QTRY_COMPARE(a.texts(), QList<QByteArray>{"from b"});
  }
};
ORV_TEST(TestTransportOrder)

// ---- This computer's address for the partner ----

class TestTransportAddress : public QObject {
  Q_OBJECT
 private slots:
  void towardsPartner() {
    TNMMsg sender;
    sender.Host = QStringLiteral("127.0.0.1");
    QCOMPARE(sender.LocalAddress(), QByteArray("127.0.0.1"));
  }

  // With no partner known, never the loopback address while the computer has
  // another one.
  void noPartnerYet() {
    if (!inHostsFile(QHostInfo::localHostName())) QSKIP("the host name is not in the hosts file");
    TNMMsg sender;
    const QByteArray address = sender.LocalAddress();
    QVERIFY2(QRegularExpression(QStringLiteral("^\\d{1,3}\\.\\d{1,3}\\.\\d{1,3}\\.\\d{1,3}$"))
                 .match(QString::fromLatin1(address))
                 .hasMatch(),
             address.constData());
    bool other = false;
    for (const QNetworkInterface& iface : QNetworkInterface::allInterfaces())
      if ((iface.flags() & QNetworkInterface::IsUp) && (iface.flags() & QNetworkInterface::IsRunning))
        for (const QNetworkAddressEntry& e : iface.addressEntries())
          other = other || (e.ip().protocol() == QAbstractSocket::IPv4Protocol && !e.ip().isLoopback());
    if (other)
      QVERIFY2(!address.startsWith("127."), address.constData());
    else
      QCOMPARE(address, QByteArray("127.0.0.1"));
  }
};
ORV_TEST(TestTransportAddress)

// ---- Strangers on the network ----

class TestTransportStrangers : public QObject {
  Q_OBJECT

  // A frame sent from a loopback address one piece at a time, `gapMs` apart; what
  // the listener answered.
  static std::future<rawpeer::Read> drip(quint16 port, const QByteArray& wire, int piece, int gapMs,
                                         const char* from = "127.0.0.2") {
    return std::async(std::launch::async, [=] {
      const int fd = rawpeer::connectTo(port, from);
      if (fd < 0) return rawpeer::Read{"(no connection)", true};
      for (qsizetype at = 0; at < wire.size(); at += piece) {
        if (at > 0) std::this_thread::sleep_for(std::chrono::milliseconds(gapMs));
        if (!rawpeer::writeAll(fd, wire.mid(at, piece))) break;
      }
      rawpeer::Read r = rawpeer::readUpTo(fd, 16);
      ::close(fd);
      return r;
    });
  }

 private slots:
  void initTestCase() { answerBoxes(); }
  void cleanup() { checkNoBoxes(); }
  void cleanupTestCase() { SetMessageBoxAnswerer({}); }

  // A handful of connections at once from one address; one more from it is closed
  // at once, unread, and another computer is served as if nothing were going on.
  void limitPerSource() {
    Receiver r(60000);
    QVERIFY(r.listening);
    r.server.IdleTimeOut = 60000;
    std::vector<std::future<rawpeer::Read>> idle;
    for (int i = 0; i < r.server.MaxConnectionsPerSource; ++i)
      idle.push_back(rawpeer::sendAsync(r.port(), {}, false, rawpeer::WaitMs, "127.0.0.2"));
    QTRY_COMPARE_WITH_TIMEOUT(r.server.Connections(), 4, 10000);
    auto over = rawpeer::sendAsync(r.port(), "0001I0004over", false, rawpeer::WaitMs, "127.0.0.2");
    QTRY_VERIFY_WITH_TIMEOUT(ready(over), 10000);
    QCOMPARE(over.get().bytes, QByteArray());
    QElapsedTimer clock;
    clock.start();
    auto other = std::async(std::launch::async, [port = r.port()] { return rawpeer::sendFrame(port, "d", "127.0.0.3"); });
    QTRY_VERIFY_WITH_TIMEOUT(ready(other), 10000);
    QVERIFY(other.get());
    QTRY_COMPARE(r.texts(), QList<QByteArray>{"d"});
    QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(r.server.Connections(), 4);
    r.server.CancelReceives();
    for (auto& f : idle) QTRY_VERIFY_WITH_TIMEOUT(ready(f), 10000);
  }

  // A connection that goes silent before its frame is whole is closed after the
  // bound of a silence, long before the bound of the whole frame; one whose bytes
  // keep coming is served.
  void silence_data() {
    QTest::addColumn<QByteArray>("wire");
    QTest::addColumn<int>("piece");
    QTest::addColumn<int>("gapMs");
    QTest::addColumn<bool>("served");
    QTest::newRow("connects and says nothing") << QByteArray() << 1 << 0 << false;
    QTest::newRow("stops inside the frame") << QByteArray("0001I00") << 7 << 0 << false;
    QTest::newRow("a byte now and then, slower than the bound") << QByteArray("0001I0001d") << 1 << 700 << false;
    QTest::newRow("a byte now and then, within the bound") << QByteArray("0001I0001d") << 1 << 60 << true;
  }
  void silence() {
    QFETCH(QByteArray, wire);
    QFETCH(int, piece);
    QFETCH(int, gapMs);
    QFETCH(bool, served);
    Receiver r(60000);
    QVERIFY(r.listening);
    r.server.IdleTimeOut = 400;
    QElapsedTimer clock;
    clock.start();
    auto reply = drip(r.port(), wire, piece, gapMs);
    QTRY_VERIFY_WITH_TIMEOUT(ready(reply), 10000);
    const rawpeer::Read got = reply.get();
    if (served) {
      QCOMPARE(got.bytes, Ack);
      QTRY_COMPARE(r.texts(), QList<QByteArray>{"d"});
    } else {
      QCOMPARE(got.bytes, QByteArray());
      QVERIFY(got.closed);
      QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
      QVERIFY(r.got.empty());
    }
    QTRY_COMPARE(r.server.Connections(), 0);
  }

  // When every place is taken, a newcomer is served all the same: the stranger's
  // connection that has made the least progress goes, the oldest among equals,
  // and one that has only just come is spared while older ones are there.
  void newcomerTakesAPlace_data() {
    QTest::addColumn<QByteArrayList>("held");  // what each held connection has sent, oldest first
    QTest::addColumn<int>("young");             // from this one on they have only just come
    QTest::addColumn<int>("closed");            // the one closed to make room
    QTest::newRow("all silent: the oldest") << QByteArrayList{"", "", ""} << 3 << 0;
    QTest::newRow("the one with the fewest bytes") << QByteArrayList{"0001I00", "00", "0001"} << 3 << 1;
    QTest::newRow("among equals the oldest") << QByteArrayList{"0001", "00", "00"} << 3 << 1;
    QTest::newRow("one that has only just come is spared") << QByteArrayList{"0001I00", "0001I", ""} << 2 << 1;
    QTest::newRow("all have only just come: the fewest bytes") << QByteArrayList{"0001", "", "00"} << 0 << 1;
  }
  void newcomerTakesAPlace() {
    QFETCH(QByteArrayList, held);
    QFETCH(int, young);
    QFETCH(int, closed);
    Receiver r(60000);
    QVERIFY(r.listening);
    r.server.IdleTimeOut = 60000;
    r.server.MaxConnections = int(held.size());
    r.server.NewcomerGraceMs = 1500;
    const char* const from[] = {"127.0.0.2", "127.0.0.3", "127.0.0.4"};
    std::vector<std::future<rawpeer::Read>> holders;
    for (int i = 0; i < held.size(); ++i) {
      if (i == young && i > 0) QTest::qWait(1700);  // the ones before are no newcomers now
      holders.push_back(rawpeer::sendAsync(r.port(), held[i], false, 20000, from[i]));
      QTRY_COMPARE_WITH_TIMEOUT(r.server.Connections(), i + 1, 10000);
      QTest::qWait(50);  // its bytes are read
    }
    if (young == int(held.size())) QTest::qWait(1700);
    auto newcomer = std::async(std::launch::async, [port = r.port()] { return rawpeer::sendFrame(port, "d", "127.0.0.9"); });
    QTRY_VERIFY_WITH_TIMEOUT(ready(newcomer), 10000);
    QVERIFY(newcomer.get());
    QTRY_COMPARE(r.texts(), QList<QByteArray>{"d"});
    QTRY_VERIFY_WITH_TIMEOUT(ready(holders[closed]), 10000);
    QVERIFY(holders[closed].get().closed);
    QTest::qWait(100);
    for (int i = 0; i < held.size(); ++i)
      if (i != closed) QVERIFY2(!ready(holders[i]), qPrintable(QString::number(i)));
    r.server.CancelReceives();
    for (auto& f : holders)
      if (f.valid()) QTRY_VERIFY_WITH_TIMEOUT(ready(f), 10000);
  }

  // The partner's connections take no stranger's place and are never closed to
  // make room; its messages go through whatever the strangers hold.
  void partnerAlwaysServed() {
    Receiver r(60000);
    QVERIFY(r.listening);
    r.server.IdleTimeOut = 60000;
    r.server.MaxConnections = 8;
    r.server.Partner = QHostAddress(QStringLiteral("127.0.0.1"));
    std::vector<std::future<rawpeer::Read>> idle;
    for (int i = 0; i < 2; ++i) idle.push_back(rawpeer::sendAsync(r.port(), {}, false, 20000, "127.0.0.1"));
    QTRY_COMPARE_WITH_TIMEOUT(r.server.Connections(), 2, 10000);
    for (const char* from : {"127.0.0.2", "127.0.0.3"})
      for (int i = 0; i < 4; ++i) idle.push_back(rawpeer::sendAsync(r.port(), {}, false, 20000, from));
    QTRY_COMPARE_WITH_TIMEOUT(r.server.Connections(), 10, 10000);
    for (int i = 0; i < 3; ++i) {
      auto newcomer = std::async(std::launch::async, [port = r.port()] { return rawpeer::sendFrame(port, "x", "127.0.0.4"); });
      QTRY_VERIFY_WITH_TIMEOUT(ready(newcomer), 10000);
      QVERIFY(newcomer.get());
    }
    auto partner = std::async(std::launch::async, [port = r.port()] {
      return rawpeer::sendFrame(port, "h0101") && rawpeer::sendFrame(port, "h0202");
    });
    QTRY_VERIFY_WITH_TIMEOUT(ready(partner), 10000);
    QVERIFY(partner.get());
    QTRY_COMPARE(r.texts(), (QList<QByteArray>{"x", "x", "x", "h0101", "h0202"}));
    QTest::qWait(100);
    QVERIFY(!ready(idle[0]) && !ready(idle[1]));
    r.server.CancelReceives();
    for (auto& f : idle) QTRY_VERIFY_WITH_TIMEOUT(ready(f), 10000);
  }

  // During a send that waits for its acknowledgement, what is received waits for
  // its delivery: a bounded queue. A frame beyond the bound of its share is not
  // acknowledged; the partner's share is its own.
  void queueBound_data() {
    QTest::addColumn<int>("messages");
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<int>("strangerTaken");
    QTest::newRow("bound by count") << 3 << qint64(1 << 20) << 3;
    QTest::newRow("bound by bytes") << 100 << qint64(2 * 10000 + 500) << 2;
  }
  void queueBound() {
    QFETCH(int, messages);
    QFETCH(qint64, bytes);
    QFETCH(int, strangerTaken);
    Receiver r;
    QVERIFY(r.listening);
    r.server.MaxQueuedMessages = messages;
    r.server.MaxQueuedBytes = bytes;
    r.server.Partner = QHostAddress(QStringLiteral("127.0.0.1"));
    const QByteArray large(9999, 'x');
    std::vector<bool> strangerAcks, partnerAcks;
    Listener peer;
    // The peer holds the send up while the flood comes, then acknowledges it.
    auto seen = peer.serveOne(Listener::Ack, [&, port = r.port()] {
      for (int i = 0; i < 6; ++i) {
        strangerAcks.push_back(rawpeer::sendFrame(port, large, "127.0.0.2"));
        if (i < 2) partnerAcks.push_back(rawpeer::sendFrame(port, "h0" + QByteArray::number(i + 1) + "01"));
      }
    });
    Sender sender(peer.port());
    sender.AckTimeoutMs = 30000;
    QCOMPARE(sendError(sender, "h0404"), QString());
    QTRY_VERIFY_WITH_TIMEOUT(ready(seen), 10000);
    std::vector<bool> want(6, false);
    std::fill(want.begin(), want.begin() + strangerTaken, true);
    QCOMPARE(strangerAcks, want);
    QCOMPARE(partnerAcks, (std::vector<bool>{true, true}));
    // Delivered once the send is over, in the order they came; the refused never.
    QTRY_COMPARE(int(r.got.size()), strangerTaken + 2);
    int fromStranger = 0;
    for (const Delivery& d : r.got) fromStranger += d.text == large;
    QCOMPARE(fromStranger, strangerTaken);
    QTest::qWait(100);
    QCOMPARE(int(r.got.size()), strangerTaken + 2);
    // Room again once delivered.
    auto again = std::async(std::launch::async, [port = r.port()] { return rawpeer::sendFrame(port, "z", "127.0.0.2"); });
    QTRY_VERIFY_WITH_TIMEOUT(ready(again), 10000);
    QVERIFY(again.get());
  }
};
ORV_TEST(TestTransportStrangers)

// ---- A flood of bad connections ----

class TestTransportFlood : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { answerBoxes(); }
  void cleanup() { checkNoBoxes(); }
  void cleanupTestCase() { SetMessageBoxAnswerer({}); }

  // Thousands of malformed, cut-off and idle connections: the program keeps
  // running its events, delivers none of them, lets none pile up, and serves the
  // next good frame.
  void floodOfBadConnections() {
    Receiver r(200);
    QVERIFY(r.listening);
    std::atomic<bool> done = false;
    std::atomic<int> made = 0;
    std::thread attacker([&, port = r.port()] {
      const QDeadlineTimer deadline(30000);
      std::deque<int> idle;
      for (int i = 0; i < 2000 && !deadline.hasExpired(); ++i) {
        const int fd = rawpeer::connectTo(port, "127.0.0.1", 2000);
        if (fd < 0) continue;
        ++made;
        const int kind = i % 16;
        if (kind == 0) {  // connects and goes
          ::close(fd);
        } else if (kind < 12) {  // malformed, or shorter than it says
          rawpeer::writeAll(fd, kind < 4 ? "x#!?0001d" : kind < 8 ? "0001I9999abc" : "-001I0001d");
          ::close(fd);
        } else {  // silent, or stalled mid-frame, and kept open
          rawpeer::writeAll(fd, kind == 12 ? QByteArray() : QByteArray("0001I00"));
          idle.push_back(fd);
          if (idle.size() > 100) {
            ::close(idle.front());
            idle.pop_front();
          }
        }
      }
      for (int fd : idle) ::close(fd);
      done = true;
    });
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0, longestGap = 0;
    // The event loop as the program runs it, until the flood is over.
    QEventLoop loop;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
      longestGap = std::max(longestGap, clock.elapsed() - last);
      last = clock.elapsed();
      if (done) loop.quit();
    });
    tick.start(10);
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    loop.exec();
    tick.stop();
    attacker.join();
    QVERIFY2(made.load() >= 1000, qPrintable(QString::number(made.load())));
    QVERIFY2(longestGap < 2000, qPrintable(QString::number(longestGap)));  // never frozen
    QTRY_COMPARE_WITH_TIMEOUT(r.server.Connections(), 0, 10000);
    QVERIFY(r.got.empty());
    Sender sender(r.port());
    QCOMPARE(sendError(sender, "still here"), QString());
    QTRY_COMPARE(r.texts(), QList<QByteArray>{"still here"});
  }
};
ORV_TEST(TestTransportFlood)

#include "tst_transport.moc"
