// What a partner may send, in any order: the input picks the stage this copy waits
// in, then holds the messages (separated by zero bytes, which no message holds) and
// for each the address it comes from. Whatever arrives, nothing may read past a
// text or write outside the grids, a move may only ever be played on a free land
// inside the field, and no position that fails the record check may be installed.
//
// Two stages run the network menu's commands themselves, take over and hand over,
// with their modal waits: the messages are delivered inside those waits as the
// listener delivers them (one at a time, never during a send or inside a handler),
// a message of one byte 0x02 plays a move on this copy's board when it has the
// control, and once the messages are used up the user presses "Disconnect" in any
// wait still open, or disconnects from the menu while in control.

#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QApplication>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>

#include "app/Unit1.h"
#include "app/Windows.h"
#include "game/GameRecord.h"
#include "net/Transport.h"
#include "net/Unit5.h"
#include "net/Unit6.h"
#include "platform/Application.h"
#include "platform/Exception.h"
#include "platform/MessageBox.h"
#include "platform/NetEnum.h"

namespace {

const QHostAddress Partner(QStringLiteral("127.0.0.1"));
const QHostAddress Stranger(QStringLiteral("127.0.0.2"));

struct NoNetwork : NetProvider {
  DWORD Open(const TNetResource*, std::unique_ptr<NetListing>&) override { return ERROR_NO_NETWORK; }
};

struct Incoming {
  QByteArray text;
  QHostAddress from;
};

// Plays the user and the listener while a command of the network menu runs: in
// the remote computer dialog it names the partner (or cancels), in a wait it hands
// over the next message, and when none is left it presses "Disconnect".
class User {
 public:
  User(std::deque<Incoming> messages, bool cancelDialog) : messages_(std::move(messages)), cancel_(cancelDialog) {
    QObject::connect(&timer_, &QTimer::timeout, [this] { step(); });
    timer_.start(0);
  }
  bool Left() const { return !messages_.empty(); }
  // The next message, if it is the one that asks for a move of this copy's own.
  bool TakeMove() {
    if (messages_.empty() || messages_.front().text != "\x02") return false;
    messages_.pop_front();
    return true;
  }
  int Moves() const { return moves_; }
  void Next() { moves_++; }

 private:
  void step() {
    if (busy_ || Form1->NMMsg1->Sending()) return;  // no delivery during a send
    busy_ = true;
    if (Form5->isVisible()) {
      Form5->ComboBox1->setEditText(QStringLiteral("127.0.0.1"));
      Form5->done(cancel_ ? QDialog::Rejected : QDialog::Accepted);
    } else if (Form6->isVisible()) {
      if (messages_.empty() || messages_.front().text == "\x02") {
        Form6->Button1->click();
      } else {
        const Incoming m = messages_.front();
        messages_.pop_front();
        if (const TMSGEvent handler = Form1->NMMSGServ1->OnMSG) {
          try {
            handler(Form1->NMMSGServ1, "I", m.text, m.from);
          } catch (const Exception&) {
            // A send inside a handler that fails ends it without a word.
          }
        }
      }
    }
    busy_ = false;
  }

  std::deque<Incoming> messages_;
  bool cancel_;
  bool busy_ = false;
  int moves_ = 0;
  QTimer timer_;
};

void newTestGame() {
  NewGame g;
  g.Cols = 6;
  g.Rows = 5;
  newpos(g);
  GameRecord.BlueName.assign("Ann");
  GameRecord.RedName.assign("Bob");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // Never destroyed: the windows live until the process ends, as in the program.
  new QApplication(*argc, *argv);
  static QTemporaryDir dir;
  Application::SetProgramFolder(dir.path() + QLatin1Char('/'));
  SetMessageBoxAnswerer([](const QString&, const QString&, unsigned) { return int(IDOK); });
  SetNetProvider(std::make_shared<NoNetwork>());
  CreateWindows();
  // What the handlers send goes to a listener of this process that drops it.
  // (Like the windows, it lives until the process ends.)
  auto* sink = new TNMMSGServ;
  sink->Port = 0;
  sink->Listen();
  Form1->NMMsg1->Port = sink->ListeningPort();
  Form1->NMMsg1->Host = QStringLiteral("127.0.0.1");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  newTestGame();
  Form1->PartnerAddress = Partner;
  FillCount = 0;
  NetActive = 0;
  const int stage = data[0] % 7;

  std::deque<Incoming> messages;
  const char* p = reinterpret_cast<const char*>(data + 1);
  const char* end = reinterpret_cast<const char*>(data + size);
  while (p < end) {
    const char* z = static_cast<const char*>(std::memchr(p, 0, std::size_t(end - p)));
    const char* stop = z ? z : end;
    QByteArray msg(p, stop - p);
    p = z ? z + 1 : end;
    // A message's last byte, when it is a control character, says where it comes from.
    QHostAddress from = Partner;
    if (!msg.isEmpty() && msg.back() == '\x01') {
      from = Stranger;
      msg.chop(1);
    }
    // A request or reply names the address the answer goes to; here it is always
    // this machine, so that no lookup or connection ever leaves it.
    // The second byte says whether it names the address it comes from or the other.
    if (stage != 2 && stage != 3 && stage != 4 && !msg.isEmpty() && (msg[0] == 'r' || msg[0] == 'p')) {
      const bool own = msg.size() < 2 || !(msg[1] & 1);
      msg = msg.left(1) + ((from == Partner) == own ? "127.0.0.1" : "127.0.0.2");
    }
    messages.push_back({msg, from});
  }

  if (stage >= 5) {
    // The commands of the network menu, with their waits.
    User user(std::move(messages), (data[0] / 7) % 8 == 7);
    try {
      if (stage == 5)
        Form1->N10Click();
      else
        Form1->N9Click();
      // While this copy has the control, moves of its own, each followed by the wait
      // for the partner's answer.
      while (NetActive == 1 && Form1->NMMSGServ1->OnMSG && user.TakeMove() && GameRecord.FreeLands != 0) {
        int c = 1, r = 1;
        const int n = user.Moves();
        for (int k = 0; k < GameRecord.ColCount * GameRecord.RowCount; ++k) {
          c = 1 + (k + n * 7) % GameRecord.ColCount;
          r = 1 + ((k + n * 7) / GameRecord.ColCount) % GameRecord.RowCount;
          if (GameRecord.Cells[c][r] == FreeLand) break;
        }
        user.Next();
        Form1->StringGrid1->SetCurrent(c - 1, r - 1);
        Form1->DrawGrid1Click();
        if (!SoundRecord(GameRecord)) std::abort();
      }
      if (NetActive == 1) Form1->N17Click();
    } catch (const Exception&) {
      // A send the user made that fails: its error would be shown.
    }
    if (Form5->isVisible() || Form6->isVisible()) std::abort();
    if (NetActive != 0 && Form1->NMMSGServ1->OnMSG == nullptr) std::abort();
    if (!SoundRecord(GameRecord)) std::abort();
    Form1->NMMSGServ1->OnMSG = nullptr;
    NetActive = 0;
    return 0;
  }

  for (const Incoming& m : messages) {
    const QByteArray& msg = m.text;
    const QHostAddress& from = m.from;
    switch (stage) {
      case 0: Form1->NMMSGServ1MSG1(nullptr, "I", msg, from); break;
      case 1: Form1->NMMSGServ1MSG2(nullptr, "I", msg, from); break;
      case 2: Form1->NMMSGServ1MSG4(nullptr, "I", msg, from); break;
      case 3: {
        NetActive = 0;
        Form1->NMMSGServ1MSG3(nullptr, "I", msg, from);
        if (NetActive == 1) {
          // The partner's move is played exactly as the wait would play it.
          if (BestCol < 1 || BestCol > GameRecord.ColCount || BestRow < 1 || BestRow > GameRecord.RowCount ||
              GameRecord.Cells[BestCol][BestRow] != FreeLand)
            std::abort();
          Form1->hod(BestCol, BestRow);
          if (GameRecord.FreeLands == 0) newTestGame();
        }
        break;
      }
      default: Form1->NMMSGServ1MSG5(nullptr, "I", msg, from); break;
    }
    if (!SoundRecord(GameRecord)) std::abort();
    if (Form1->NMMSGServ1->OnMSG == nullptr) Form1->PartnerAddress = Partner;
  }
  Form1->NMMSGServ1->OnMSG = nullptr;
  return 0;
}
