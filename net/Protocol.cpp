// The control hand-over: two copies play one game by passing its control back and
// forth. The whole game travels once, from the copy that hands over to the copy
// that takes over; then every move travels as one message and passes the control.
// The messages themselves are built and read in net/HandOverMessages.
//
// The current message handler of the listener says which stage this copy is in;
// NetActive says whether the awaited message has come (during a wait) or whether
// this copy holds the control (outside a wait).

#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QComboBox>

#include <QtCore/QElapsedTimer>

#include <cstring>
#include <map>

#include "app/Unit1.h"
#include "game/GameRecord.h"
#include "lang/Language.h"
#include "net/HandOverMessages.h"
#include "net/HandlerGuard.h"
#include "net/Transport.h"
#include "net/Unit5.h"
#include "net/Unit6.h"
#include "platform/Application.h"
#include "platform/Beep.h"
#include "platform/Exception.h"
#include "platform/MessageBox.h"

namespace {

// The game as it arrives during a take-over. It is installed only when it is
// complete and passes the record check, so a broken or hostile game state never
// reaches the board.
TGameRecord Incoming;

// ---- attaching handlers ------------------------------------------------------------

using Handler = void (TForm1::*)(QObject*, const QByteArray&, const QByteArray&, const QHostAddress&);

void attach(TForm1* form, Handler h) {
  form->NMMSGServ1->OnMSG = GuardedHandler([form, h](QObject* s, const QByteArray& from, const QByteArray& msg,
                                                     const QHostAddress& source) { (form->*h)(s, from, msg, source); });
}

void detach(TForm1* form) { form->NMMSGServ1->OnMSG = nullptr; }

// The partner of this network game: the only address its later messages are taken
// from, and one the listener serves whatever strangers send.
void setPartner(TForm1* form, const QHostAddress& address) {
  form->PartnerAddress = address;
  form->NMMSGServ1->Partner = address;
}

// The network game has ended on this copy: its partner is a stranger like any other.
void endPartnership(TForm1* form) { setPartner(form, QHostAddress()); }

void takeControl(TForm1* form) { attach(form, &TForm1::NMMSGServ1MSG5); }

// A requester whose reply failed is answered again only after this many ms,
// whatever it sends meanwhile. (One whose reply went through is the partner.)
constexpr qint64 ReplyIntervalMs = 3000;

class FailedReplies {
 public:
  bool Recent(const QHostAddress& source) {
    forgetOld();
    return when_.count(source.toIPv4Address()) != 0;
  }
  void Add(const QHostAddress& source) {
    forgetOld();
    when_[source.toIPv4Address()] = clock_.elapsed();
  }

 private:
  void forgetOld() {
    if (!clock_.isValid()) clock_.start();
    const qint64 now = clock_.elapsed();
    std::erase_if(when_, [now](const auto& w) { return now - w.second >= ReplyIntervalMs; });
  }
  QElapsedTimer clock_;
  std::map<quint32, qint64> when_;
};
FailedReplies failedReplies;

// Whether a hand-over request names the address it came from, as every copy of
// the program does: any other address is no partner's, and this copy connects to
// nothing that a stranger names.
bool namesItsSource(const QByteArray& named, const QHostAddress& source) {
  return source.protocol() == QAbstractSocket::IPv4Protocol && source.toString().toLatin1() == named;
}

// Whether the partner can be reminded during a wait. It cannot while the game is
// handed over or taken over: the wait dialog's reminder button is withheld then,
// and given back (with the board's count panel repainted) when the wait ends.
enum class ReminderButton { Offered, Withheld };

// Waits in the wait dialog with `handler` attached until the handler has taken the
// message awaited (NetActive 1) and closed the dialog, or the user presses
// "Disconnect" (NetActive stays 0); the handler is detached afterwards.
void waitWith(TForm1* form, Handler handler, ReminderButton reminder) {
  if (reminder == ReminderButton::Withheld) Form6->Button2->setEnabled(false);
  NetActive = 0;
  attach(form, handler);
  Form6->exec();
  detach(form);
  if (reminder == ReminderButton::Withheld) {
    Form6->Button2->setEnabled(true);
    form->Panel7->repaint();
  }
}

// Ends the wait dialog's modal loop; the outcome is read from NetActive.
void closeWait() { Form6->done(QDialog::Accepted); }

// Network play needs this copy's listener. One that could not take the port at the
// start (another program, or another user's copy on this computer, held it) tries
// again; when it still cannot, the player is told which port and why, instead of a
// wait for a message that could never arrive.
bool listening(TForm1* form) {
  TNMMSGServ* server = form->NMMSGServ1;
  if (server->Listen()) return true;
  const QString text = Language::Pick("Эта копия не может принимать сообщения по сети: порт TCP %1 не удаётся "
                                      "занять (%2).\nЕго может держать другая программа или копия игры "
                                      "другого пользователя этого компьютера.",
                                      "This copy cannot receive messages from the network: it cannot listen on "
                                      "TCP port %1 (%2).\nAnother program, or a copy of the game of another "
                                      "user of this computer, may hold the port.");
  MessageBox(text.arg(server->Port).arg(server->ListenError()), MB_OK | MB_ICONERROR);
  return false;
}
}  // namespace

// ---- the network menu --------------------------------------------------------------

void TForm1::N8Click() {
  N9->setEnabled(NetActive == 0 && GameRecord.GameType == 0);
  N10->setEnabled(N9->isEnabled());
  N17->setEnabled(NetActive == 1);
}

void TForm1::N17Click() { disconn(); }

// ---- handing over ------------------------------------------------------------------

void TForm1::N9Click() {
  if (!listening(this)) return;
  if (Form5->exec() != QDialog::Accepted || Form5->ComboBox1->currentText().isEmpty()) return;
  NMMsg1->Host = Form5->ComboBox1->currentText();
  // The name is looked up once, without blocking the window, and bounded: the
  // request goes to that address, names this copy's address towards it, and only
  // the computer found there may answer.
  const QHostAddress partner = NMMsg1->LookupHost();
  NMMsg1->SendText(handover::Request(NMMsg1->LocalAddress()));
  setPartner(this, partner);

  waitWith(this, &TForm1::NMMSGServ1MSG1, ReminderButton::Withheld);
  // The game is the partner's as much as this copy's now: as on the copy that
  // received it, nothing played before goes back.
  if (NetActive == 1) History.Clear();
  if (NetActive == 1 && GameRecord.FreeLands != 0) {
    gethod();
  } else {
    NetActive = 0;
    NMMsg1->CancelSend();
    NMMSGServ1->CancelReceives();
    endPartnership(this);
  }
}

// The reply to the hand-over request: send the whole game.
void TForm1::NMMSGServ1MSG1(QObject*, const QByteArray&, const QByteArray& sMsg, const QHostAddress& source) {
  if (!handover::IsKind(sMsg, 'r')) return;
  // The reply names the address the whole game is sent to: take it only from the
  // computer that the request went to.
  if (source != PartnerAddress) return;
  setPartner(this, source);
  RemoteHost = handover::Payload(sMsg);
  NMMsg1->Host = QString::fromLatin1(RemoteHost);

  try {
    for (const QByteArray& message : handover::GameState(GameRecord)) NMMsg1->SendText(message);
  } catch (const Exception&) {
    // The partner receives nothing more; both users end their waits themselves.
    return;
  }
  NetActive = 1;
  closeWait();
}

// ---- taking over -------------------------------------------------------------------

void TForm1::N10Click() {
  if (!listening(this)) return;
  if (!CheckFS()) return;
  waitWith(this, &TForm1::NMMSGServ1MSG2, ReminderButton::Withheld);
  FillCount = 0;
  if (NetActive == 1) waitWith(this, &TForm1::NMMSGServ1MSG4, ReminderButton::Withheld);

  if (NetActive == 1 && GameRecord.FreeLands != 0) {
    takeControl(this);
  } else {
    NMMsg1->CancelSend();
    NMMSGServ1->CancelReceives();
    NetActive = 0;
    endPartnership(this);
  }
}

// The hand-over request: reply with this copy's own address. The reply never
// holds the window: "Disconnect" ends the wait and the reply with it. Its sender
// becomes the partner only once the reply has gone.
void TForm1::NMMSGServ1MSG2(QObject*, const QByteArray&, const QByteArray& sMsg, const QHostAddress& source) {
  if (!handover::IsKind(sMsg, 'p')) return;
  if (!namesItsSource(handover::Payload(sMsg), source)) return;
  if (failedReplies.Recent(source)) return;
  RemoteHost = handover::Payload(sMsg);
  NMMsg1->Host = QString::fromLatin1(RemoteHost);
  bool ended = false;
  const auto cancel = connect(Form6, &QDialog::rejected, this, [this, &ended] {
    ended = true;
    NMMsg1->CancelSend();
  });
  bool sent = true;
  try {
    NMMsg1->SendText(handover::Reply(NMMsg1->LocalAddress()), TNMMsg::Input::Passed);
  } catch (const Exception&) {
    sent = false;
  }
  disconnect(cancel);
  if (ended) return;  // the user has ended the wait
  if (!sent) {
    // Requests that came while the reply was under way are dropped, not answered
    // one after another; the wait goes on, for the user to end.
    NMMSGServ1->DropQueued();
    failedReplies.Add(source);
    return;
  }
  setPartner(this, source);
  NetActive = 1;
  closeWait();
}

// The game state, message by message; FillCount counts the messages taken.
void TForm1::NMMSGServ1MSG4(QObject*, const QByteArray&, const QByteArray& sMsg, const QHostAddress& source) {
  if (!handover::IsKind(sMsg, 'i') || source != PartnerAddress) return;
  TGameRecord& R = Incoming;
  const int c = FillCount;

  if (c == 0) {
    // The rows that do not travel keep what this copy had.
    std::memcpy(&R, &GameRecord, sizeof R);
    if (!handover::ReadStateHeader(sMsg, R)) return;
  } else if (c <= R.RowCount + 2) {
    const int j = c - 1;
    if (!handover::ReadBoardRow(sMsg, j, R)) return;
    Form6->Label2->setText(QString::number(R.RowCount - j + 2));
  } else if (c == R.RowCount + 3) {
    handover::ReadName(sMsg, R.BlueName);
  } else {
    handover::ReadName(sMsg, R.RedName);
    // Each copy keeps its own language. A game that no copy of this program sends
    // is not installed: the wait goes on.
    if (!handover::CompleteGame(R, GameRecord.RussianUI)) return;

    Form6->Label2->setText(QString());
    ReplaceGame({.network = GameChange::Network::GoesOn}, [&] { std::memcpy(&GameRecord, &R, sizeof GameRecord); });
    NetActive = 1;
    ++FillCount;
    closeWait();
    Panel7->repaint();
    return;
  }
  ++FillCount;
}

// ---- the moves ---------------------------------------------------------------------

// The move just played here goes to the partner. When it cannot be sent, the
// partner never has it (its listener drops a message whose send failed), so the
// move is taken back and this copy keeps the control: both still hold one game.
void TForm1::SendMove(int c, int r) {
  try {
    NMMsg1->SendText(handover::MoveMessage(c, r));
  } catch (const Exception&) {
    TakeBackLastMove();
    NetActive = 1;  // also after a move that would have ended the game
    throw;
  }
  if (GameRecord.FreeLands == 0) endPartnership(this);
}

void TForm1::gethod() {
  waitWith(this, &TForm1::NMMSGServ1MSG3, ReminderButton::Offered);
  if (NetActive == 1) {
    hod(BestCol, BestRow);
    if (GameRecord.FreeLands != 0) {
      takeControl(this);
    } else {
      NetActive = 0;
      endPartnership(this);
    }
  } else {
    disconn();
    NMMsg1->CancelSend();
    NMMSGServ1->CancelReceives();
  }
}

// The partner's move, or its disconnect notice, while this copy waits.
void TForm1::NMMSGServ1MSG3(QObject*, const QByteArray&, const QByteArray& sMsg, const QHostAddress& source) {
  if (sMsg.isEmpty() || source != PartnerAddress) return;
  if (handover::IsKind(sMsg, 'h')) {
    const auto move = handover::ReadMove(sMsg);
    if (!move || move->col < 1 || move->col > GameRecord.ColCount || move->row < 1 || move->row > GameRecord.RowCount)
      return;
    if (GameRecord.Cells[move->col][move->row] != FreeLand) return;  // a move is only ever made on a free land
    BestCol = std::uint8_t(move->col);
    BestRow = std::uint8_t(move->row);
    NetActive = 1;
    closeWait();
    Panel7->repaint();
    if (QApplication::applicationState() != Qt::ApplicationActive) FlashWindow(true);
  } else if (sMsg == handover::Disconnect) {
    mesdisc();
    closeWait();
    Panel7->repaint();
  }
}

// While this copy holds the control: the partner's disconnect notice or reminder.
void TForm1::NMMSGServ1MSG5(QObject*, const QByteArray&, const QByteArray& sMsg, const QHostAddress& source) {
  if (source != PartnerAddress) return;
  if (sMsg == handover::Disconnect) {
    mesdisc();
  } else if (sMsg == handover::Reminder) {
    for (int i = 0; i < 256; ++i) MessageBeep();
  }
}

// ---- ending a network game ---------------------------------------------------------

void TForm1::disconn() {
  // The network game ends here even when the notice cannot be delivered, so that a
  // new game, a load and exit stay possible; the error is shown once.
  QString error;
  try {
    NMMsg1->SendText(handover::Disconnect);
  } catch (const Exception& e) {
    error = e.Message;
  }
  detach(this);
  NetActive = 0;
  endPartnership(this);
  if (!error.isEmpty() && !NoQuestions) ShowErrorBox(error);
}

void TForm1::mesdisc() {
  MessageBox(Language::Pick("Соединение прервано", "Connection falled"), MB_OK | MB_ICONERROR);
  detach(this);
  NetActive = 0;
  endPartnership(this);
}

void TForm1::NMMSGServ1ClientContact(QObject*) {
  NMMSGServ1->ReportLevel = 2;
  NMMSGServ1->TimeOut = 90000;
}
