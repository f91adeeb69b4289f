// Network play against a scripted partner on loopback: the hand-over and the
// take-over message by message, the orderings that two real copies cannot force,
// messages from a foreign address, and messages that no copy of this program
// sends. The partner is plain blocking sockets on threads of its own; the program
// runs its modal waits on the GUI thread as it does in play.

#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QTimer>
#include <QtTest/QtTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <chrono>

#include "RawPeer.h"
#include "WindowFixture.h"
#include "app/Unit1.h"
#include "board/BoardFixtures.h"
#include "common/TestMain.h"
#include "game/GameRecord.h"
#include "net/HandOverMessages.h"
#include "net/Transport.h"
#include "net/Unit5.h"
#include "net/Unit6.h"
#include "platform/Beep.h"
#include "platform/Exception.h"
#include "platform/MessageBox.h"
#include "platform/NetEnum.h"

namespace {

constexpr int StepMs = 10000;  // the longest any step of a script waits
const char* const Partner = "127.0.0.1";
const char* const Stranger = "127.0.0.2";

// A partner copy played by a script. It listens on 127.0.0.1 at a free port,
// acknowledges every message the program sends and keeps its text; it sends its
// own messages to the program's listener from 127.0.0.1 or another loopback address.
class ScriptedPeer {
 public:
  // beforeAck runs on the partner's thread with each message read, before it is
  // acknowledged: the program is then still inside that send.
  explicit ScriptedPeer(std::function<void(const QByteArray&)> beforeAck = {}) : beforeAck_(std::move(beforeAck)) {
    thread_ = std::thread([this] { serve(); });
  }
  ~ScriptedPeer() {
    stop_ = true;
    thread_.join();
  }

  quint16 port() const { return listener_.port(); }
  quint16 programPort = 0;
  // Moves are read and then refused: the connection closes unacknowledged.
  std::atomic<bool> refuseMoves{false};

  // The texts received so far, once there are at least n of them or the time is up.
  QByteArrayList received(int n, int timeoutMs = StepMs) {
    std::unique_lock lock(m_);
    cv_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return texts_.size() >= n; });
    return texts_;
  }
  QByteArrayList receivedNow() {
    std::lock_guard lock(m_);
    return texts_;
  }

  // Sends one message to the program; true when it was acknowledged.
  bool send(const QByteArray& text, const char* from = Partner) const {
    const int fd = rawpeer::connectTo(programPort, from);
    if (fd < 0) return false;
    const QByteArray frame = "0001I" + QByteArray::number(text.size()).rightJustified(4, '0') + text;
    const bool ok = rawpeer::writeAll(fd, frame) && rawpeer::readUpTo(fd, 16).bytes.size() == 16;
    ::close(fd);
    return ok;
  }
  bool sendAll(const QByteArrayList& texts, const char* from = Partner) const {
    for (const QByteArray& t : texts)
      if (!send(t, from)) return false;
    return true;
  }

 private:
  void serve() {
    while (!stop_) {
      const int fd = listener_.accept(50);
      if (fd < 0) continue;
      QByteArray text;
      bool whole = true;
      for (int field = 0; field < 2 && whole; ++field) {
        const QByteArray length = rawpeer::readUpTo(fd, 4).bytes;
        const int n = length.size() == 4 ? length.toInt(&whole) : (whole = false, 0);
        if (whole && n > 0) {
          text = rawpeer::readUpTo(fd, n).bytes;
          whole = text.size() == n;
        }
      }
      if (whole) {
        {
          std::lock_guard lock(m_);
          texts_.push_back(text);
        }
        cv_.notify_all();
        if (beforeAck_) beforeAck_(text);
        if (refuseMoves && text.startsWith('h')) {  // closes without acknowledging it
          ::close(fd);
          continue;
        }
        rawpeer::writeAll(fd, QByteArray("OK").leftJustified(16, ' '));
        rawpeer::readUpTo(fd, 1, 2000);  // the sender closes
      }
      ::close(fd);
    }
  }

  mutable rawpeer::Listener listener_;
  std::function<void(const QByteArray&)> beforeAck_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  std::mutex m_;
  std::condition_variable cv_;
  QByteArrayList texts_;
};

// Another computer at a loopback address and the partner's port that takes every
// connection and never acknowledges anything; it counts the connections and the
// frames it was sent.
class Sink {
 public:
  Sink(const char* address, quint16 port) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in a = rawpeer::loopback(port, address);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(fd_, 16);
    thread_ = std::thread([this] {
      std::vector<int> held;
      while (!stop_) {
        if (!rawpeer::waitFor(fd_, POLLIN, 50)) continue;
        const int c = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (c < 0) continue;
        held.push_back(c);
        ++connections;
      }
      for (int c : held) ::close(c);
    });
  }
  ~Sink() {
    stop_ = true;
    thread_.join();
    ::close(fd_);
  }
  std::atomic<int> connections{0};

 private:
  int fd_ = -1;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// Runs f on the GUI thread, inside whatever event loop runs there now, and waits for it.
void onGui(const std::function<void()>& f) { QMetaObject::invokeMethod(qApp, f, Qt::BlockingQueuedConnection); }

// From a script: waits until the program shows its wait dialog (the program may
// still be inside the send that comes before it).
bool waitShown() {
  const QDeadlineTimer deadline(StepMs);
  while (!deadline.hasExpired()) {
    bool shown = false;
    onGui([&] { shown = Form6->isVisible(); });
    if (shown) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// Ends every wait dialog and remote computer dialog that is still open once the
// time is up, so that a script gone wrong fails instead of hanging.
class WaitGuard {
 public:
  explicit WaitGuard(int ms = 3 * StepMs) {
    deadline_.setRemainingTime(ms);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      if (!deadline_.hasExpired()) return;
      for (QDialog* d : {static_cast<QDialog*>(Form6), static_cast<QDialog*>(Form5)})
        if (d->isVisible()) {
          fired = true;
          d->done(QDialog::Rejected);
        }
    });
    timer_.start(50);
  }
  bool fired = false;

 private:
  QTimer timer_;
  QDeadlineTimer deadline_;
};

// The outcome of a script: empty when every step went as planned.
using Script = std::future<QString>;

QString finish(Script& s) {
  QDeadlineTimer deadline(3 * StepMs);
  while (s.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready && !deadline.hasExpired())
    QTest::qWait(10);
  if (s.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready) return QStringLiteral("script hangs");
  return s.get();
}

// A game as the test writes it: one line per row, 'B' blue, 'R' red, '.' free.
std::shared_ptr<TGameRecord> gameOf(const QString& text, bool blueToMove = true) {
  auto g = std::make_shared<TGameRecord>();
  std::memset(g.get(), 0, sizeof *g);
  const QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  g->RowCount = std::uint8_t(lines.size());
  g->ColCount = std::uint8_t(lines.first().size());
  for (int r = 1; r <= g->RowCount; ++r)
    for (int c = 1; c <= g->ColCount; ++c) {
      const char ch = lines[r - 1][c - 1].toLatin1();
      g->Cells[c][r] = ch == 'B' ? BlueLand : ch == 'R' ? RedLand : FreeLand;
      (ch == 'B' ? g->BlueLands : ch == 'R' ? g->RedLands : g->FreeLands)++;
    }
  g->BlueToMove = blueToMove ? 1 : 0;
  g->SoundOn = 0;
  g->LargeCells = 1;
  g->BlueName.assign("Anna");
  g->RedName.assign("Boris");
  return g;
}

int hexDigit(QChar ch) { return QString(ch).toInt(nullptr, 16); }

// An empty field of cols x rows with lands given as "Bcr" (column and row as one
// hexadecimal digit each).
QString field(int cols, int rows, const QString& lands = {}) {
  QString out;
  for (int r = 0; r < rows; ++r) out += QString(cols, QLatin1Char('.')) + QLatin1Char('\n');
  for (int i = 0; i < lands.size(); i += 3)
    out[(hexDigit(lands[i + 2]) - 1) * (cols + 1) + hexDigit(lands[i + 1]) - 1] = lands[i];
  return out;
}

// The 10 x 8 game of most tests: two lands each in the middle.
std::shared_ptr<TGameRecord> middleGame() { return gameOf(field(10, 8, QStringLiteral("B54R64R55B65"))); }

// The game state as a partner copy sends it.
QByteArrayList stateMessages(const TGameRecord& g, bool lowerCase = false) {
  auto hx = [&](unsigned v, int digits) {
    const QByteArray s = QByteArray::number(v, 16).rightJustified(digits, '0');
    return lowerCase ? s.toLower() : s.toUpper();
  };
  auto flag = [](std::uint8_t v) { return v == 1 ? '1' : '0'; };
  QByteArrayList out;
  out << QByteArray("i") + flag(g.SoundOn) + flag(g.BlueToMove) + flag(g.LargeCells) + hx(g.ColCount, 2) +
             hx(g.RowCount, 2) + hx(g.BlueLands, 4) + hx(g.RedLands, 4);
  for (int j = 0; j <= g.RowCount + 1; ++j) {
    QByteArray row("i");
    for (int k = 0; k < 128; ++k) row += char(32 + g.Cells[k][j] + 4 * g.Cells[k + 128][j]);
    out << row;
  }
  out << "i" + QByteArray::fromStdString(g.BlueName.str()) << "i" + QByteArray::fromStdString(g.RedName.str());
  return out;
}

// Where the game on the board differs from the one sent, in what travels; empty when equal.
QString differences(const TGameRecord& want, const TGameRecord& got = GameRecord) {
  if (want.ColCount != got.ColCount || want.RowCount != got.RowCount)
    return QStringLiteral("size %1 x %2, not %3 x %4").arg(got.ColCount).arg(got.RowCount).arg(want.ColCount).arg(want.RowCount);
  for (int c = 0; c < GridSize; ++c)
    for (int r = 0; r <= want.RowCount + 1; ++r)
      if (want.Cells[c][r] != got.Cells[c][r]) return QStringLiteral("cell %1,%2").arg(c).arg(r);
  if (want.BlueLands != got.BlueLands || want.RedLands != got.RedLands || want.FreeLands != got.FreeLands)
    return QStringLiteral("counts %1/%2/%3").arg(got.BlueLands).arg(got.RedLands).arg(got.FreeLands);
  if (want.BlueToMove != got.BlueToMove || want.SoundOn != got.SoundOn || want.LargeCells != got.LargeCells)
    return QStringLiteral("flags");
  if (want.BlueName.str() != got.BlueName.str() || want.RedName.str() != got.RedName.str()) return QStringLiteral("names");
  return {};
}

struct NoNetwork : NetProvider {
  DWORD Open(const TNetResource*, std::unique_ptr<NetListing>&) override { return ERROR_NO_NETWORK; }
};

// The program's windows with a listener at a free port and a scripted partner.
struct NetGame {
  std::unique_ptr<WindowFixture> fx{new WindowFixture};
  std::unique_ptr<ScriptedPeer> peer;

  explicit NetGame(std::function<void(const QByteArray&)> beforeAck = {}) {
    // A listener at a port of the test's own instead of the game's port.
    delete Form1->NMMSGServ1;
    Form1->NMMSGServ1 = new TNMMSGServ(Form1);
    Form1->NMMSGServ1->Port = 0;
    Form1->NMMSGServ1->OnClientContact = [](QObject* s) { Form1->NMMSGServ1ClientContact(s); };
    Form1->NMMSGServ1->Listen();
    peer = std::make_unique<ScriptedPeer>(std::move(beforeAck));
    peer->programPort = Form1->NMMSGServ1->ListeningPort();
    Form1->NMMsg1->Port = peer->port();
    Form1->NMMsg1->AckTimeoutMs = StepMs;
    SetNetProvider(std::make_shared<NoNetwork>());
    boardtest::setPosition(QStringLiteral("....\n.BR.\n.RB.\n...."));
    GameRecord.RussianUI = 0;
    Form1->endDefaultGameFit();
    Form1->repnt();
  }
  ~NetGame() {
    peer.reset();
    fx.reset();
    SetNetProvider(nullptr);
  }

  // Takes the game over from the partner, which sends the request and then `state`.
  QString takeOver(const QByteArrayList& state) {
    Script s = std::async(std::launch::async, [this, state] {
      if (!peer->send("p127.0.0.1")) return QStringLiteral("request not acknowledged");
      if (peer->received(1).value(0) != "r127.0.0.1") return QStringLiteral("no reply");
      return peer->sendAll(state) ? QString() : QStringLiteral("state not acknowledged");
    });
    WaitGuard guard;
    Form1->N10Click();
    const QString r = finish(s);
    return guard.fired ? QStringLiteral("the wait had to be broken off; ") + r : r;
  }

  // Plays the land (c, r) on this copy's board, as a press on it does.
  static void play(int c, int r) {
    Form1->StringGrid1->SetCurrent(c - 1, r - 1);
    Form1->DrawGrid1Click();
  }

  bool inControl() const { return NetActive == 1 && bool(Form1->NMMSGServ1->OnMSG); }
  bool idle() const { return NetActive == 0 && !Form1->NMMSGServ1->OnMSG; }
};

}  // namespace

// ---- Taking a game over ----------------------------------------------------------------

class TestTakeOver : public QObject {
  Q_OBJECT
  enum Way { Plain, LowerCase, QueuedWhileFirstWaitCloses, StrangerFirst };

 private slots:
  void init() { resetGameState(); }

  void arrives_data() {
    QTest::addColumn<int>("way");
    QTest::addColumn<int>("at");  // junk goes before this message of the state
    QTest::addColumn<QByteArrayList>("junk");
    auto row = [](const char* name, int way, int at = 0, QByteArrayList junk = {}) {
      QTest::newRow(name) << way << at << junk;
    };
    row("upper-case digits", Plain);
    row("lower-case digits in the header", LowerCase);
    row("state queued while the first wait closes", QueuedWhileFirstWaitCloses);
    row("a whole other game from a foreign address first", StrangerFirst);
    row("headers with sizes outside 4..254", Plain, 0,
        {"i111030800020002", "i111FF0800020002", "i111000800020002", "i1110A0000020002", "i1110AFF00020002"});
    row("headers whose counts do not fit", Plain, 0, {"i1110A0800290028", "i1110A08FFFF0001"});
    row("headers with fields that are not hexadecimal", Plain, 0,
        {"i111G80800020002", "i1110A08000X0002", "i1110A080002000-", "i111 A0800020002"});
    row("short headers", Plain, 0, {"i", "i1110A08", "i1110A080002000"});
    row("an empty text and other kinds", Plain, 0, {"", "h0101", "p127.0.0.1", "d", "z", "r127.0.0.1"});
    row("short board rows", Plain, 3, {"i", QByteArray("i") + QByteArray(127, ' '), QByteArray(129, ' ')});
    row("board rows with characters beyond the cell codes, or too long", Plain, 4,
        {QByteArray("i") + QByteArray(127, ' ') + 'z', QByteArray("i\x1f") + QByteArray(127, ' '),
         QByteArray("i") + QByteArray(128, ' ') + ' '});
    row("moves and reminders among the rows", Plain, 9, {"h0505", "z", "dd"});
  }
  void arrives() {
    QFETCH(int, way);
    QFETCH(int, at);
    QFETCH(QByteArrayList, junk);
    auto sent = middleGame();
    std::string twenty("Aleksandra \xC0\xED\xED\xE0 Petrova", 20);  // a 20-byte name with cp1251 letters
    sent->BlueName.assign(twenty);
    sent->RedName.assign("");  // travels as the lone letter i
    sent->SoundOn = 1;
    sent->LargeCells = 0;
    QByteArrayList state = stateMessages(*sent, way == LowerCase);
    for (int i = 0; i < junk.size(); ++i) state.insert(at + i, junk[i]);

    std::unique_ptr<NetGame> g;
    QByteArrayList queued;
    std::atomic<ScriptedPeer*> partner{nullptr};
    if (way == QueuedWhileFirstWaitCloses) {
      // The whole state comes in while the program is still sending its reply.
      queued = state;
      state.clear();
      g = std::make_unique<NetGame>([&partner, &queued](const QByteArray& text) {
        if (text.startsWith('r')) partner.load()->sendAll(queued);
      });
      partner = g->peer.get();
    } else {
      g = std::make_unique<NetGame>();
    }
    GameRecord.RussianUI = 1;
    // The game on the board had a file: the save question comes first, and the
    // received game has no file.
    Form1->SaveDialog1.FileName = g->fx->programFolder() + QStringLiteral("MINE.ORV");
    Form1->setWindowTitle(QStringLiteral("Orvandel - MINE.ORV"));
    g->fx->answer(IDNO);
    if (way == StrangerFirst) {
      // The foreign copy's state goes from 127.0.0.2 before the partner's.
      auto other = gameOf(field(6, 5, QStringLiteral("B22R33")));
      const QByteArrayList foreign = stateMessages(*other);
      Script s = std::async(std::launch::async, [&] {
        if (!g->peer->send("p127.0.0.1")) return QStringLiteral("request not acknowledged");
        if (g->peer->received(1).value(0) != "r127.0.0.1") return QStringLiteral("no reply");
        if (!g->peer->sendAll(foreign, Stranger)) return QStringLiteral("foreign state not acknowledged");
        return g->peer->sendAll(state) ? QString() : QStringLiteral("state not acknowledged");
      });
      WaitGuard guard;
      Form1->N10Click();
      QCOMPARE(finish(s), QString());
      QVERIFY(!guard.fired);
    } else {
      QCOMPARE(g->takeOver(state), QString());
    }

    QCOMPARE(differences(*sent), QString());
    QCOMPARE(GameRecord.BlueName.str(), twenty);
    QCOMPARE(GameRecord.FreeLands, std::uint16_t(76));
    QCOMPARE(GameRecord.GameType, std::uint8_t(0));
    QCOMPARE(GameRecord.RussianUI, std::uint8_t(1));  // each copy keeps its language
    QVERIFY(g->inControl());
    QVERIFY(!Form6->isVisible());
    QCOMPARE(Form6->Label2->text(), QString());
    QVERIFY(Form6->Button2->isEnabled());
    QCOMPARE(Form1->SaveDialog1.FileName, QString());
    QCOMPARE(Form1->windowTitle(), QStringLiteral("Orvandel"));
    QCOMPARE(g->peer->receivedNow(), QByteArrayList{"r127.0.0.1"});
    QCOMPARE(g->fx->boxes.size(), size_t(1));
    QCOMPARE(g->fx->boxes[0].text, QStringLiteral("Сохранить MINE.ORV ?"));
  }

  // A hand-over request that does not name the address it comes from is nobody's:
  // this copy connects nowhere, the wait goes on, and "Disconnect" ends it at once.
  // (A computer whose address swallows connection attempts stands at 127.0.0.5.)
  void foreignRequest_data() {
    QTest::addColumn<QByteArray>("request");
    QTest::newRow("names an address that swallows connections") << QByteArray("p127.0.0.5");
    QTest::newRow("names the partner's address") << QByteArray("p127.0.0.1");
    QTest::newRow("names a host name") << QByteArray("plocalhost");
    QTest::newRow("names its address with a blank after it") << QByteArray("p127.0.0.2 ");
    QTest::newRow("names nothing") << QByteArray("p");
  }
  void foreignRequest() {
    QFETCH(QByteArray, request);
    NetGame g;
    rawpeer::BlackHole hole("127.0.0.5", g.peer->port());
    QElapsedTimer clock;
    qint64 pressed = -1;
    Script s = std::async(std::launch::async, [&] {
      if (!waitShown()) return QStringLiteral("no wait");
      if (!g.peer->send(request, Stranger)) return QStringLiteral("request not acknowledged");
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      onGui([&] {
        pressed = clock.elapsed();
        Form6->Button1->click();
      });
      return QString();
    });
    WaitGuard guard;
    clock.start();
    Form1->N10Click();
    const qint64 ended = clock.elapsed();
    QCOMPARE(finish(s), QString());
    QVERIFY(!guard.fired);
    QVERIFY(pressed >= 0);
    QVERIFY2(ended - pressed < 500, qPrintable(QString::number(ended - pressed)));
    QVERIFY(g.idle());
    QCOMPARE(g.peer->receivedNow(), QByteArrayList{});
  }

  // A stranger that names its own address and never takes the reply: the window
  // is not held, and "Disconnect" ends the wait and the reply at once, whether the
  // reply waits for its acknowledgement or for its connection.
  void disconnectWhileAReplyHangs_data() {
    QTest::addColumn<bool>("swallows");
    QTest::newRow("the stranger never acknowledges") << false;
    QTest::newRow("the stranger's address swallows connection attempts") << true;
  }
  void disconnectWhileAReplyHangs() {
    QFETCH(bool, swallows);
    NetGame g;
    Form1->NMMsg1->AckTimeoutMs = 30000;
    std::unique_ptr<Sink> sink;
    std::unique_ptr<rawpeer::BlackHole> hole;
    if (swallows)
      hole = std::make_unique<rawpeer::BlackHole>(Stranger, g.peer->port());
    else
      sink = std::make_unique<Sink>(Stranger, g.peer->port());
    QElapsedTimer clock;
    qint64 pressed = -1;
    Script s = std::async(std::launch::async, [&] {
      if (!waitShown()) return QStringLiteral("no wait");
      if (!g.peer->send("p127.0.0.2", Stranger)) return QStringLiteral("request not acknowledged");
      // The reply is under way: it reaches the stranger, or hangs in its attempt.
      for (int i = 0; i < 300 && sink && sink->connections == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      std::this_thread::sleep_for(std::chrono::milliseconds(swallows ? 1000 : 300));
      bool sending = false;
      onGui([&] { sending = Form1->NMMsg1->Sending(); });
      if (!sending) return QStringLiteral("no reply under way");
      onGui([&] {
        pressed = clock.elapsed();
        Form6->Button1->click();
      });
      return QString();
    });
    WaitGuard guard;
    clock.start();
    Form1->N10Click();
    const qint64 ended = clock.elapsed();
    QCOMPARE(finish(s), QString());
    QVERIFY(!guard.fired);
    QVERIFY(pressed >= 0);
    QVERIFY2(ended - pressed < 500, qPrintable(QString::number(ended - pressed)));
    QVERIFY(g.idle());
    QVERIFY(!Form1->NMMsg1->Sending());
    QVERIFY(Form1->NMMSGServ1->Partner.isNull());
    QVERIFY(g.fx->boxes.empty());
  }

  // Requests that arrive while a reply is under way are dropped, not answered one
  // after another once it has failed; the stranger whose reply failed gains
  // nothing, and is not answered again for a while; the partner's request that
  // comes next is answered, and its game taken over.
  void requestsWhileAReplyFails() {
    NetGame g;
    Form1->NMMsg1->AckTimeoutMs = 800;
    // A stranger of its own: one whose reply failed is not answered for a while.
    const char* const from = "127.0.0.6";
    Sink stranger(from, g.peer->port());
    Sink other("127.0.0.3", g.peer->port());
    auto sent = middleGame();
    const QByteArrayList state = stateMessages(*sent);
    QString partnerAfterFailure = QStringLiteral("not looked at");
    bool waitingAfterFailure = false;
    Script s = std::async(std::launch::async, [&] {
      if (!waitShown()) return QStringLiteral("no wait");
      if (!g.peer->send("p127.0.0.6", from)) return QStringLiteral("request not acknowledged");
      for (int i = 0; i < 300 && stranger.connections == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      if (stranger.connections != 1) return QStringLiteral("no reply to the stranger");
      for (int i = 0; i < 3; ++i)
        if (!g.peer->send("p127.0.0.6", from) || !g.peer->send("p127.0.0.3", "127.0.0.3"))
          return QStringLiteral("later requests not acknowledged");
      bool sending = true;
      for (int i = 0; i < 300 && sending; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        onGui([&] { sending = Form1->NMMsg1->Sending(); });
      }
      if (sending) return QStringLiteral("the reply did not fail");
      // Once more from the stranger, now that its reply has failed.
      if (!g.peer->send("p127.0.0.6", from)) return QStringLiteral("last request not acknowledged");
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      onGui([&] {
        partnerAfterFailure = Form1->NMMSGServ1->Partner.toString();
        waitingAfterFailure = Form6->isVisible() && NetActive == 0;
      });
      if (!g.peer->send("p127.0.0.1")) return QStringLiteral("partner's request not acknowledged");
      if (g.peer->received(1).value(0) != "r127.0.0.1") return QStringLiteral("no reply to the partner");
      return g.peer->sendAll(state) ? QString() : QStringLiteral("state not acknowledged");
    });
    WaitGuard guard;
    Form1->N10Click();
    QCOMPARE(finish(s), QString());
    QVERIFY(!guard.fired);
    QCOMPARE(stranger.connections.load(), 1);
    QCOMPARE(other.connections.load(), 0);
    QCOMPARE(partnerAfterFailure, QString());
    QVERIFY(waitingAfterFailure);
    QCOMPARE(differences(*sent), QString());
    QVERIFY(g.inControl());
    QCOMPARE(Form1->NMMSGServ1->Partner, QHostAddress(QString::fromLatin1(Partner)));
    QVERIFY(g.fx->boxes.empty());
  }

  // A flag character other than 1 reads as 0.
  void oddFlagCharacters() {
    NetGame g;
    auto sent = middleGame();
    sent->SoundOn = sent->LargeCells = 1;
    QByteArrayList state = stateMessages(*sent);
    state[0][1] = '2';  // sound
    state[0][2] = 'Y';  // blue to move
    QCOMPARE(g.takeOver(state), QString());
    QCOMPARE(GameRecord.SoundOn, std::uint8_t(0));
    QCOMPARE(GameRecord.BlueToMove, std::uint8_t(0));
    QCOMPARE(GameRecord.LargeCells, std::uint8_t(1));
    QVERIFY(g.inControl());
  }

  // The countdown shows the rows still to come, this one included.
  void countdown() {
    NetGame g;
    auto sent = middleGame();
    const QByteArrayList state = stateMessages(*sent);
    QStringList shown;
    Script s = std::async(std::launch::async, [&] {
      if (!g.peer->send("p127.0.0.1") || g.peer->received(1).isEmpty()) return QStringLiteral("no reply");
      for (int i = 0; i < state.size(); ++i) {
        if (!g.peer->send(state[i])) return QStringLiteral("state not acknowledged");
        // The acknowledgement comes before the delivery: look once this message
        // has been taken (counted) or the wait has closed.
        bool taken = false;
        for (int tries = 0; tries < 500 && !taken; ++tries) {
          onGui([&] { taken = FillCount > i || !Form6->isVisible(); });
          if (!taken) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        onGui([&] { shown << (Form6->isVisible() ? Form6->Label2->text() : QStringLiteral("(closed)")); });
      }
      return QString();
    });
    WaitGuard guard;
    Form1->N10Click();
    QCOMPARE(finish(s), QString());
    QCOMPARE(shown, (QStringList{"", "10", "9", "8", "7", "6", "5", "4", "3", "2", "1", "1", "(closed)"}));
    QCOMPARE(Form6->Label2->text(), QString());
  }

  // A finished game: both end the network game at once; no handler stays attached.
  void finishedGame() {
    NetGame g;
    auto sent = gameOf(QStringLiteral("BBRR\nBBRR\nRRBB\nBBRR"));
    QCOMPARE(g.takeOver(stateMessages(*sent)), QString());
    QCOMPARE(differences(*sent), QString());
    QCOMPARE(GameRecord.FreeLands, std::uint16_t(0));
    QVERIFY(g.idle());
    QVERIFY(!Form6->isVisible());
    // A disconnect notice now finds no handler.
    Script d = std::async(std::launch::async, [&] { return g.peer->send("d") ? QString() : QStringLiteral("no ack"); });
    QCOMPARE(finish(d), QString());
    QTest::qWait(100);
    QVERIFY(g.fx->boxes.empty());
  }

  // A state that is whole but not a sound position is never installed; the wait
  // goes on until the user ends it, and nothing is sent then.
  void unsoundPosition_data() {
    QTest::addColumn<int>("message");
    QTest::addColumn<QByteArray>("text");
    auto sent = middleGame();
    const QByteArrayList state = stateMessages(*sent);
    QByteArray row = state[5];  // field row 4
    row[3] = char(32 + 0);      // column 2: no land inside the field
    QTest::newRow("a field land that is no land") << 5 << row;
    row = state[5];
    row[1] = char(32 + 3);  // column 0: a free land in the ring
    QTest::newRow("a ring land that is free") << 5 << row;
    QTest::newRow("counts that do not match the lands") << 0 << QByteArray("i1110A0800030002");
  }
  void unsoundPosition() {
    QFETCH(int, message);
    QFETCH(QByteArray, text);
    NetGame g;
    const QString before = boardtest::position();
    QByteArrayList state = stateMessages(*middleGame());
    state[message] = text;
    bool waiting = false;
    Script s = std::async(std::launch::async, [&] {
      if (!g.peer->send("p127.0.0.1") || g.peer->received(1).isEmpty()) return QStringLiteral("no reply");
      if (!g.peer->sendAll(state)) return QStringLiteral("state not acknowledged");
      onGui([&] {
        waiting = Form6->isVisible();
        Form6->Button1->click();  // "Disconnect"
      });
      return QString();
    });
    WaitGuard guard;
    Form1->N10Click();
    QCOMPARE(finish(s), QString());
    QVERIFY(!guard.fired);
    QVERIFY(waiting);
    QCOMPARE(boardtest::position(), before);
    QCOMPARE(GameRecord.ColCount, std::uint8_t(4));
    QVERIFY(g.idle());
    QTest::qWait(100);
    QCOMPARE(g.peer->receivedNow(), QByteArrayList{"r127.0.0.1"});
  }

  // A 254-row game arrives whole.
  void tallestField() {
    NetGame g;
    auto sent = gameOf(field(5, 254, QStringLiteral("B22R32")));
    QByteArrayList state = stateMessages(*sent);
    QCOMPARE(state.size(), 259);
    QCOMPARE(g.takeOver(state), QString());
    QCOMPARE(differences(*sent), QString());
    QVERIFY(g.inControl());
  }
};
ORV_TEST(TestTakeOver)

// ---- Holding the control --------------------------------------------------------------

class TestInControl : public QObject {
  Q_OBJECT
 private slots:
  void init() { resetGameState(); }

  // Only the partner's exact d and z count; a foreign sender is not heard.
  void noticesAndReminders() {
    NetGame g;
    QCOMPARE(g.takeOver(stateMessages(*middleGame())), QString());
    QVERIFY(g.inControl());
    const int beeps = BeepCount();
    Script s = std::async(std::launch::async, [&] {
      const bool ok = g.peer->send("d", Stranger) && g.peer->send("z", Stranger) && g.peer->send("dx") &&
                      g.peer->send("zz") && g.peer->send("") && g.peer->send("h0101") && g.peer->send("z");
      return ok ? QString() : QStringLiteral("not acknowledged");
    });
    QCOMPARE(finish(s), QString());
    QTRY_COMPARE_WITH_TIMEOUT(BeepCount(), beeps + 256, StepMs);
    QVERIFY(g.fx->boxes.empty());
    QVERIFY(g.inControl());
    QCOMPARE(GameRecord.Cells[1][1], FreeLand);

    Script d = std::async(std::launch::async, [&] { return g.peer->send("d") ? QString() : QStringLiteral("no ack"); });
    QCOMPARE(finish(d), QString());
    QTRY_COMPARE_WITH_TIMEOUT(g.fx->boxes.size(), size_t(1), StepMs);
    QCOMPARE(g.fx->boxes[0].text, QStringLiteral("Connection falled"));
    QCOMPARE(g.fx->boxes[0].flags, unsigned(MB_OK | MB_ICONERROR));
    QVERIFY(g.idle());
    QVERIFY(Form1->NMMSGServ1->Partner.isNull());
    QCOMPARE(g.peer->receivedNow().size(), 1);  // nothing is sent back from the control
  }

  // After an own move, only the partner's well-formed move onto a free land inside
  // the field is played; everything else is ignored and the wait goes on.
  void partnerMoves_data() {
    QTest::addColumn<QByteArrayList>("junk");
    QTest::addColumn<QByteArray>("move");
    QTest::addColumn<QString>("from");
    QTest::newRow("a plain move") << QByteArrayList{} << QByteArray("h0A08") << QString();
    QTest::newRow("lower-case digits") << QByteArrayList{} << QByteArray("h0a08") << QString();
    QTest::newRow("outside the field") << QByteArrayList{"h0000", "h0001", "h0100", "h0B01", "h0109", "hFFFF"}
                                       << QByteArray("h0A08") << QString();
    QTest::newRow("not hexadecimal or short") << QByteArrayList{"h", "h0", "h0A0", "hG101", "h0A-8", "h 1 1"}
                                              << QByteArray("h0A08") << QString();
    QTest::newRow("onto lands that are not free") << QByteArrayList{"h0504", "h0604", "h0301"} << QByteArray("h0A08")
                                                  << QString();
    QTest::newRow("other kinds") << QByteArrayList{"", "z", "dx", "d ", "i1110", "p127.0.0.1"} << QByteArray("h0A08")
                                 << QString();
    QTest::newRow("a foreign move first") << QByteArrayList{} << QByteArray("h0A08") << QString::fromLatin1(Stranger);
  }
  void partnerMoves() {
    QFETCH(QByteArrayList, junk);
    QFETCH(QByteArray, move);
    QFETCH(QString, from);
    NetGame g;
    Form1->SetLastMove({2, 2});  // a mark of the game played before
    QCOMPARE(g.takeOver(stateMessages(*middleGame())), QString());
    QCOMPARE(Form1->LastMove, Land{});  // a received game shows no mark
    QCOMPARE(Form1->History.Done(), std::size_t(0));
    bool waiting = false;
    Script s = std::async(std::launch::async, [&] {
      const QByteArrayList got = g.peer->received(2);
      if (got.value(1) != "h0301") return QStringLiteral("own move went as ") + QString::fromLatin1(got.value(1));
      if (!waitShown()) return QStringLiteral("no wait");
      if (!from.isEmpty() && !g.peer->send("h0101", Stranger)) return QStringLiteral("foreign move not acknowledged");
      if (!g.peer->sendAll(junk)) return QStringLiteral("junk not acknowledged");
      onGui([&] { waiting = Form6->isVisible() && NetActive == 0; });
      return g.peer->send(move) ? QString() : QStringLiteral("move not acknowledged");
    });
    WaitGuard guard;
    NetGame::play(3, 1);
    QCOMPARE(finish(s), QString());
    QVERIFY(!guard.fired);
    QVERIFY(waiting);
    QCOMPARE(boardtest::position(), boardtest::normalised(field(10, 8, QStringLiteral("B31B54R64R55B65RA8"))));
    QCOMPARE(GameRecord.BlueLands, std::uint16_t(3));
    QCOMPARE(GameRecord.RedLands, std::uint16_t(3));
    QCOMPARE(GameRecord.FreeLands, std::uint16_t(74));
    QCOMPARE(GameRecord.BlueToMove, std::uint8_t(1));
    QVERIFY(g.inControl());
    QVERIFY(g.fx->boxes.empty());
    // The partner's move is the last move, marked; a network game takes nothing back.
    QCOMPARE(Form1->LastMove, (Land{10, 8}));
    Form1->N1Click();
    QVERIFY(!Form1->Undo1->isEnabled());
    QVERIFY(!Form1->Redo1->isEnabled());
  }

  // A move whose message the partner does not take is taken back: the board, the
  // counts and the side to move are as before it, this copy keeps the control, and
  // the move can be played again. Both copies hold one game.
  void moveThatCannotBeSent_data() {
    QTest::addColumn<QString>("board");
    QTest::addColumn<int>("answer");  // the partner's answer to the move played again; 0: the game ends
    QTest::newRow("a move") << field(10, 8, QStringLiteral("B54R64R55B65")) << 0x0A08;
    QTest::newRow("the move that would end the game") << QStringLiteral("BBRR\nBBRR\nBBBB\n.BRR") << 0;
  }
  void moveThatCannotBeSent() {
    QFETCH(QString, board);
    QFETCH(int, answer);
    NetGame g;
    auto sent = gameOf(board);
    QCOMPARE(g.takeOver(stateMessages(*sent)), QString());
    QVERIFY(g.inControl());
    const int c = answer ? 3 : 1, r = answer ? 1 : 4;
    g.peer->refuseMoves = true;
    QString error;
    try {
      NetGame::play(c, r);
    } catch (const ESocketError& e) {
      error = e.Message;
    }
    QCOMPARE(error, QStringLiteral("Connection Closed Before Acknowledgement"));
    QCOMPARE(differences(*sent), QString());
    QVERIFY(g.inControl());
    QVERIFY(!Form6->isVisible());
    QCOMPARE(Form1->NMMSGServ1->Partner, QHostAddress(QString::fromLatin1(Partner)));
    // Nothing of the move shows or waits: no mark (the game came in unmarked), no Redo.
    QCOMPARE(Form1->LastMove, Land{});
    QVERIFY(!Form1->History.CanRedo(GameRecord));

    g.peer->refuseMoves = false;
    const int before = int(g.fx->boxes.size());  // the winner's message of the move taken back
    Script s = std::async(std::launch::async, [&] {
      const QByteArrayList got = g.peer->received(3);
      if (got.value(2) != handover::MoveMessage(c, r)) return QStringLiteral("the move did not go again");
      if (!answer) return QString();
      if (!waitShown()) return QStringLiteral("no wait");
      return g.peer->send(handover::MoveMessage(answer >> 8, answer & 0xFF)) ? QString()
                                                                             : QStringLiteral("answer not acknowledged");
    });
    WaitGuard guard;
    NetGame::play(c, r);
    QCOMPARE(finish(s), QString());
    QVERIFY(!guard.fired);
    if (answer) {
      QCOMPARE(GameRecord.Cells[answer >> 8][answer & 0xFF], RedLand);
      QVERIFY(g.inControl());
    } else {
      QCOMPARE(GameRecord.FreeLands, std::uint16_t(0));
      QCOMPARE(NetActive, std::uint8_t(0));
      // The game is over: its partner is a stranger again.
      QVERIFY(Form1->NMMSGServ1->Partner.isNull());
      QCOMPARE(int(g.fx->boxes.size()), before + 1);
    }
  }

  // "Disconnect" while waiting for a move sends d; a d that arrives then shows the
  // lost connection and is answered with d.
  void endingTheWait_data() {
    QTest::addColumn<bool>("byPartner");
    QTest::newRow("the user presses Disconnect") << false;
    QTest::newRow("the partner's notice") << true;
  }
  void endingTheWait() {
    QFETCH(bool, byPartner);
    NetGame g;
    QCOMPARE(g.takeOver(stateMessages(*middleGame())), QString());
    Script s = std::async(std::launch::async, [&] {
      if (g.peer->received(2).size() != 2) return QStringLiteral("no move came");
      if (!waitShown()) return QStringLiteral("no wait");
      if (byPartner) return g.peer->send("d") ? QString() : QStringLiteral("not acknowledged");
      onGui([] { Form6->Button1->click(); });
      return QString();
    });
    WaitGuard guard;
    NetGame::play(3, 1);
    QCOMPARE(finish(s), QString());
    QVERIFY(!guard.fired);
    QCOMPARE(g.peer->received(3).value(2), QByteArray("d"));
    QVERIFY(g.idle());
    QCOMPARE(g.fx->boxes.size(), size_t(byPartner ? 1 : 0));
    if (byPartner) QCOMPARE(g.fx->boxes[0].text, QStringLiteral("Connection falled"));
    QCOMPARE(GameRecord.Cells[3][1], BlueLand);
    // The game is over: the old partner is served as any stranger is.
    QVERIFY(Form1->NMMSGServ1->Partner.isNull());
  }
};
ORV_TEST(TestInControl)

// ---- Handing a game over -------------------------------------------------------------------

class TestHandOver : public QObject {
  Q_OBJECT

  // Names the partner in the remote computer dialog once it shows.
  static void answerRemoteDialog(const QString& host) {
    auto* t = new QTimer(Form1);
    QObject::connect(t, &QTimer::timeout, t, [t, host] {
      if (!Form5->isVisible()) return;
      Form5->ComboBox1->setEditText(host);
      Form5->done(QDialog::Accepted);
      t->deleteLater();
    });
    t->start(20);
  }

 private slots:
  void init() { resetGameState(); }

  // The whole state travels in RowCount + 5 messages; the partner's move that comes
  // while the last one is still being sent is played all the same.
  void state_data() {
    QTest::addColumn<QString>("board");
    QTest::addColumn<int>("messages");
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<bool>("moveBeforeLastAck");
    QTest::newRow("4 x 4") << QStringLiteral("....\n.BR.\n.RB.\n....") << 9 << QByteArray("i011040400020002") << false;
    QTest::newRow("10 x 8, move before the last acknowledgement")
        << field(10, 8, QStringLiteral("B54R64R55B65")) << 13 << QByteArray("i0110A0800020002") << true;
    QTest::newRow("254 rows") << field(4, 254).replace(0, 10, QStringLiteral("B...\nR...\n")) << 259
                              << QByteArray("i01104FE00010001") << false;
    QTest::newRow("254 rows, move before the last acknowledgement")
        << field(4, 254).replace(0, 10, QStringLiteral("B...\nR...\n")) << 259 << QByteArray("i01104FE00010001")
        << true;
  }
  void state() {
    QFETCH(QString, board);
    QFETCH(int, messages);
    QFETCH(QByteArray, header);
    QFETCH(bool, moveBeforeLastAck);
    std::atomic<int> count{0};
    std::atomic<ScriptedPeer*> partner{nullptr};
    auto g = std::make_unique<NetGame>([&](const QByteArray&) {
      // The request, then the state; the last message's send is still under way here.
      if (++count == messages + 1 && moveBeforeLastAck) partner.load()->send("h0404");
    });
    partner = g->peer.get();
    auto mine = gameOf(board, true);
    std::memcpy(&GameRecord, mine.get(), sizeof GameRecord);
    setring();
    resmarks();
    Form1->repnt();
    Script s = std::async(std::launch::async, [&] {
      if (g->peer->received(1).value(0) != "p127.0.0.1") return QStringLiteral("no request");
      if (!g->peer->send("r127.0.0.1")) return QStringLiteral("reply not acknowledged");
      if (g->peer->received(messages + 1).size() != messages + 1) return QStringLiteral("state incomplete");
      if (!moveBeforeLastAck && !g->peer->send("h0404")) return QStringLiteral("move not acknowledged");
      return QString();
    });
    WaitGuard guard;
    answerRemoteDialog(QStringLiteral("127.0.0.1"));
    Form1->N9Click();
    QCOMPARE(finish(s), QString());
    QVERIFY(!guard.fired);
    const QByteArrayList got = g->peer->received(messages + 1).mid(1);
    QCOMPARE(got.size(), messages);
    QCOMPARE(got, stateMessages(*mine));
    QCOMPARE(got[0], header);
    // The partner's move is played, and this copy has the control.
    QCOMPARE(GameRecord.Cells[4][4], BlueLand);
    QCOMPARE(GameRecord.BlueLands, std::uint16_t(mine->BlueLands + 1));
    QVERIFY(g->inControl());
    QCOMPARE(Form1->NMMsg1->Host, QStringLiteral("127.0.0.1"));
    QVERIFY(g->fx->boxes.empty());
  }

  // The partner named by its host name: looked up once, without blocking the
  // window; the request names this copy's address towards the address found, and
  // the reply is taken from there.
  void byHostName() {
    QFile hosts(QStringLiteral("/etc/hosts"));
    if (!hosts.open(QIODevice::ReadOnly) || !hosts.readAll().contains("localhost"))
      QSKIP("localhost is not in the hosts file");
    NetGame g;
    Script s = std::async(std::launch::async, [&] {
      if (g.peer->received(1).value(0) != "p127.0.0.1") return QStringLiteral("no request");
      if (!g.peer->send("r127.0.0.1")) return QStringLiteral("reply not acknowledged");
      if (g.peer->received(10).size() != 10) return QStringLiteral("state incomplete");
      return g.peer->send("h0101") ? QString() : QStringLiteral("move not acknowledged");
    });
    WaitGuard guard;
    answerRemoteDialog(QStringLiteral("localhost"));
    Form1->N9Click();
    QCOMPARE(finish(s), QString());
    QVERIFY(!guard.fired);
    QCOMPARE(Form1->PartnerAddress, QHostAddress(QStringLiteral("127.0.0.1")));
    QVERIFY(g.inControl());
  }

  // A name that cannot be found fails as a send would: nothing is sent, no wait opens.
  void unknownHostName() {
    NetGame g;
    answerRemoteDialog(QStringLiteral("no such host"));
    QString error;
    try {
      Form1->N9Click();
    } catch (const ESocketError& e) {
      error = e.Message;
    }
    QCOMPARE(error, QStringLiteral("Host Lookup Failed"));
    QVERIFY(g.idle());
    QVERIFY(!Form6->isVisible());
    QTest::qWait(100);
    QCOMPARE(g.peer->receivedNow(), QByteArrayList{});
  }

  // A reply from a foreign address is not heard: the state goes once, to the partner.
  void foreignReply() {
    NetGame g;
    auto mine = middleGame();
    std::memcpy(&GameRecord, mine.get(), sizeof GameRecord);
    setring();
    resmarks();
    Script s = std::async(std::launch::async, [&] {
      if (g.peer->received(1).isEmpty()) return QStringLiteral("no request");
      if (!g.peer->send("r127.0.0.1", Stranger)) return QStringLiteral("foreign reply not acknowledged");
      if (!g.peer->send("r127.0.0.1")) return QStringLiteral("reply not acknowledged");
      if (g.peer->received(14).size() != 14) return QStringLiteral("state incomplete");
      return g.peer->send("h0101") ? QString() : QStringLiteral("move not acknowledged");
    });
    WaitGuard guard;
    answerRemoteDialog(QStringLiteral("127.0.0.1"));
    Form1->N9Click();
    QCOMPARE(finish(s), QString());
    QVERIFY(!guard.fired);
    QCOMPARE(g.peer->receivedNow().size(), 14);
    QVERIFY(g.inControl());
  }

  // A finished game travels whole; then both are idle at once, with no wait for a move.
  void finishedGame() {
    NetGame g;
    auto mine = gameOf(QStringLiteral("BBRR\nBBRR\nRRBB\nBBRB"));
    std::memcpy(&GameRecord, mine.get(), sizeof GameRecord);
    setring();
    resmarks();
    int waits = 0;
    QTimer count;
    bool wasVisible = false;
    QObject::connect(&count, &QTimer::timeout, [&] {
      if (Form6->isVisible() && !wasVisible) ++waits;
      wasVisible = Form6->isVisible();
    });
    count.start(5);
    Script s = std::async(std::launch::async, [&] {
      if (g.peer->received(1).isEmpty()) return QStringLiteral("no request");
      if (!g.peer->send("r127.0.0.1")) return QStringLiteral("reply not acknowledged");
      return g.peer->received(10).size() == 10 ? QString() : QStringLiteral("state incomplete");
    });
    WaitGuard guard;
    answerRemoteDialog(QStringLiteral("127.0.0.1"));
    Form1->N9Click();
    QCOMPARE(finish(s), QString());
    QVERIFY(!guard.fired);
    QVERIFY(g.idle());
    QVERIFY(!Form6->isVisible());
    QVERIFY(waits <= 1);
    QCOMPARE(differences(*mine), QString());
  }

  // "Disconnect" during a hand-over sends nothing to the partner.
  void disconnectWhileHandingOver() {
    NetGame g;
    Script s = std::async(std::launch::async, [&] {
      if (g.peer->received(1).isEmpty() || !waitShown()) return QStringLiteral("no request");
      onGui([] { Form6->Button1->click(); });
      return QString();
    });
    WaitGuard guard;
    answerRemoteDialog(QStringLiteral("127.0.0.1"));
    Form1->N9Click();
    QCOMPARE(finish(s), QString());
    QVERIFY(!guard.fired);
    QVERIFY(g.idle());
    QTest::qWait(100);
    QCOMPARE(g.peer->receivedNow(), QByteArrayList{"p127.0.0.1"});
    // A late reply now finds no handler and starts nothing.
    Script r = std::async(std::launch::async, [&] { return g.peer->send("r127.0.0.1") ? QString() : QStringLiteral("no ack"); });
    QCOMPARE(finish(r), QString());
    QTest::qWait(100);
    QCOMPARE(g.peer->receivedNow().size(), 1);
  }
};
ORV_TEST(TestHandOver)

// ---- An end without questions during network play -----------------------------------

class TestEndDuringPlay : public QObject {
  Q_OBJECT
  enum Where { InControl, InControlPartnerGone, AwaitingAMove, ReplyHangs };

 private slots:
  void init() { resetGameState(); }

  // A signal or the session's end: the network game ends as at a close (the
  // notice goes to the partner from the control, a wait ends as "Disconnect"
  // ends it), nothing is asked or shown, the game is kept, and the program ends.
  void ends_data() {
    QTest::addColumn<int>("where");
    QTest::addColumn<QByteArrayList>("partnerGets");  // after the game state
    QTest::newRow("in control") << int(InControl) << QByteArrayList{"d"};
    QTest::newRow("in control, the partner gone") << int(InControlPartnerGone) << QByteArrayList{};
    QTest::newRow("awaiting a move") << int(AwaitingAMove) << QByteArrayList{"h0301", "d"};
    QTest::newRow("a reply to a stranger under way") << int(ReplyHangs) << QByteArrayList{};
  }
  void ends() {
    QFETCH(int, where);
    QFETCH(QByteArrayList, partnerGets);
    NetGame g;
    Form1->NMMsg1->AckTimeoutMs = 30000;
    auto sent = middleGame();
    if (where != ReplyHangs) QCOMPARE(g.takeOver(stateMessages(*sent)), QString());
    const int before = int(g.peer->receivedNow().size());
    if (where == InControlPartnerGone) g.peer.reset();
    std::unique_ptr<Sink> sink;
    if (where == ReplyHangs) sink = std::make_unique<Sink>("127.0.0.7", g.peer->port());

    QElapsedTimer clock;
    qint64 asked = -1, ended = -1;
    auto endNow = [&] {
      asked = clock.elapsed();
      Form1->EndWithoutQuestions([&] { ended = clock.elapsed(); });
    };
    clock.start();
    if (where == InControl || where == InControlPartnerGone) {
      endNow();
    } else {
      Script s = std::async(std::launch::async, [&] {
        if (!waitShown()) return QStringLiteral("no wait");
        if (where == ReplyHangs) {
          if (!g.peer->send("p127.0.0.7", "127.0.0.7")) return QStringLiteral("request not acknowledged");
          for (int i = 0; i < 300 && sink->connections == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
          if (sink->connections == 0) return QStringLiteral("no reply under way");
        }
        onGui(endNow);
        return QString();
      });
      WaitGuard guard;
      if (where == ReplyHangs)
        Form1->N10Click();
      else
        NetGame::play(3, 1);
      QCOMPARE(finish(s), QString());
      QVERIFY(!guard.fired);
    }
    QTRY_VERIFY_WITH_TIMEOUT(ended >= 0, StepMs);
    QVERIFY2(ended - asked < 500, qPrintable(QString::number(ended - asked)));
    QVERIFY(g.fx->boxes.empty());
    QVERIFY(!Form6->isVisible());
    QVERIFY(g.idle());
    if (g.peer) {
      QTest::qWait(200);
      QCOMPARE(g.peer->receivedNow().mid(before), partnerGets);
    }
    // The game is kept as the close keeps it.
    QFile kept(Form1->DefaultGamePath());
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray(reinterpret_cast<const char*>(&GameRecord), sizeof GameRecord));
  }
};
ORV_TEST(TestEndDuringPlay)

#include "tst_protocol.moc"
