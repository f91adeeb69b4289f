// What a partner may send, in any order: the input picks the stage this copy waits
// in, then holds the messages (separated by zero bytes, which no message holds) and
// for each the address it comes from. Whatever arrives, nothing may read past a
// text or write outside the grids, a move may only ever be played on a free land
// inside the field, and no position that fails the record check may be installed.

#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "app/Unit1.h"
#include "game/GameRecord.h"
#include "lang/Unit3.h"
#include "net/Transport.h"
#include "net/Unit5.h"
#include "net/Unit6.h"
#include "platform/Application.h"
#include "platform/MessageBox.h"
#include "setup/Unit2.h"

namespace {

const QHostAddress Partner(QStringLiteral("127.0.0.1"));
const QHostAddress Stranger(QStringLiteral("127.0.0.2"));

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
  static QApplication app(*argc, *argv);
  static QTemporaryDir dir;
  Application::SetProgramFolder(dir.path() + QLatin1Char('/'));
  SetMessageBoxAnswerer([](const QString&, const QString&, unsigned) { return int(IDOK); });
  Form1 = new TForm1;
  Form2 = new TForm2(Form1);
  AboutBox = new TAboutBox(Form1);
  Form5 = new TForm5(Form1);
  Form6 = new TForm6(Form1);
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
  const int stage = data[0] % 5;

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
    if ((stage == 0 || stage == 1) && !msg.isEmpty() && (msg[0] == 'r' || msg[0] == 'p'))
      msg = msg.left(1) + "127.0.0.1";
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
    if (!CheckRecord(GameRecord).empty()) std::abort();
    if (Form1->NMMSGServ1->OnMSG == nullptr) Form1->PartnerAddress = Partner;
  }
  Form1->NMMSGServ1->OnMSG = nullptr;
  return 0;
}
