// The hand-over messages alone, as a partner (or a stranger) may send them: any
// text is read as every kind of message, and what a game made from the input sends
// arrives as it was sent.
//
// Whatever the text, no reader reads past its end; a reader that takes it sets
// only what that message carries, and exactly what it says (the text built back
// from what was read is the text itself, up to the case of the hexadecimal digits
// and the flag characters that read as 0); a reader that refuses it changes
// nothing.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "game/GameRecord.h"
#include "net/HandOverMessages.h"

namespace {

using namespace handover;

void check(bool ok) {
  if (!ok) std::abort();
}

// The record the readers write into, and what it held before (every byte set, so
// that a stray write shows).
TGameRecord Before, Rec;

// The part of the record after the cells, which the header fills.
constexpr std::size_t TailOffset = offsetof(TGameRecord, BlueName);
bool sameTail(const TGameRecord& a, const TGameRecord& b) {
  return std::memcmp(reinterpret_cast<const char*>(&a) + TailOffset, reinterpret_cast<const char*>(&b) + TailOffset,
                     sizeof a - TailOffset) == 0;
}
bool sameRow(const TGameRecord& a, const TGameRecord& b, int row) {
  for (int c = 0; c < GridSize; ++c)
    if (a.Cells[c][row] != b.Cells[c][row]) return false;
  return true;
}

// The header as this program would have sent it: upper-case digits, and every
// flag character that is not 1 as 0.
QByteArray canonicalHeader(const QByteArray& text) {
  QByteArray out = "i";
  for (int i = 1; i <= 3; ++i) out += text[i] == '1' ? '1' : '0';
  return out + text.mid(4, 12).toUpper();
}

void readHeader(const QByteArray& text) {
  if (!ReadStateHeader(text, Rec)) {
    check(sameTail(Before, Rec));
    return;
  }
  check(Rec.ColCount >= MinFieldSize && Rec.ColCount <= MaxFieldSize);
  check(Rec.RowCount >= MinFieldSize && Rec.RowCount <= MaxFieldSize);
  check(Rec.BlueLands + Rec.RedLands <= Rec.ColCount * Rec.RowCount);
  check(StateHeader(Rec) == canonicalHeader(text));
  // Nothing but the header's fields.
  check(Rec.BlueName.Length == Before.BlueName.Length && Rec.RedName.Length == Before.RedName.Length);
  check(Rec.RussianUI == Before.RussianUI && Rec.GameType == Before.GameType && Rec.Filler == Before.Filler &&
        Rec.FreeLands == Before.FreeLands);
  std::memcpy(reinterpret_cast<char*>(&Rec) + TailOffset, reinterpret_cast<const char*>(&Before) + TailOffset,
              sizeof Rec - TailOffset);
}

void readRow(const QByteArray& text, int row) {
  if (!ReadBoardRow(text, row, Rec)) {
    check(sameRow(Before, Rec, row));
    return;
  }
  check(BoardRow(Rec, row) == text);
  for (int c = 0; c < GridSize; ++c) check(Rec.Cells[c][row] <= FreeLand);
  check(sameRow(Before, Rec, row == 0 ? 1 : row - 1) && sameTail(Before, Rec));
  for (int c = 0; c < GridSize; ++c) Rec.Cells[c][row] = Before.Cells[c][row];
}

void readOthers(const QByteArray& text) {
  if (const auto move = ReadMove(text)) {
    check(move->col >= 0 && move->col <= 255 && move->row >= 0 && move->row <= 255);
    check(MoveMessage(move->col, move->row) == "h" + text.mid(1, 4).toUpper());
  }
  const QByteArray payload = Payload(text);
  check(payload.size() <= MaxNameLength && payload == text.mid(1, MaxNameLength));
  TShortName name = Before.BlueName;
  ReadName(text, name);
  check(NameMessage(name) == "i" + payload);
  for (int pos : {-1, 0, 1, int(text.size()) - 2, int(text.size()) - 1, int(text.size())})
    for (int len : {0, 1, 2, 4}) (void)HexField(text, pos, len);
}

// What a game made of the input sends arrives as it was: its header (size, flags
// and counts from the first bytes), one board row (all 256 columns, cells from the
// rest), its two names.
void travels(const std::uint8_t* data, std::size_t size) {
  if (size < 9) return;
  static TGameRecord sent, got;
  sent.ColCount = std::uint8_t(MinFieldSize + data[0] % (MaxFieldSize - MinFieldSize + 1));
  sent.RowCount = std::uint8_t(MinFieldSize + data[1] % (MaxFieldSize - MinFieldSize + 1));
  sent.SoundOn = data[2] & 1;
  sent.BlueToMove = (data[2] >> 1) & 1;
  sent.LargeCells = (data[2] >> 2) & 1;
  const unsigned lands = unsigned(sent.ColCount) * sent.RowCount;
  sent.BlueLands = std::uint16_t((data[3] | data[4] << 8) % (lands + 1));
  sent.RedLands = std::uint16_t((data[5] | data[6] << 8) % (lands - sent.BlueLands + 1));
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::size_t split = std::min<std::size_t>(8 + data[7] % 24, size);
  sent.BlueName.assign(bytes.substr(8, split - 8));
  sent.RedName.assign(bytes.substr(split));
  const int row = data[7] % (sent.RowCount + 2);
  for (int c = 0; c < GridSize; ++c) sent.Cells[c][row] = (data[8 + (c / 4) % (size - 8)] >> (2 * (c % 4))) & 3;

  std::memset(reinterpret_cast<char*>(&got) + TailOffset, 0xA5, sizeof got - TailOffset);
  for (int c = 0; c < GridSize; ++c) got.Cells[c][row] = 0xA5;
  check(ReadStateHeader(StateHeader(sent), got));
  check(ReadBoardRow(BoardRow(sent, row), row, got));
  ReadName(NameMessage(sent.BlueName), got.BlueName);
  ReadName(NameMessage(sent.RedName), got.RedName);
  CompleteGame(got, 1);
  check(got.ColCount == sent.ColCount && got.RowCount == sent.RowCount);
  check(got.SoundOn == sent.SoundOn && got.BlueToMove == sent.BlueToMove && got.LargeCells == sent.LargeCells);
  check(got.BlueLands == sent.BlueLands && got.RedLands == sent.RedLands);
  check(got.BlueName.str() == sent.BlueName.str() && got.RedName.str() == sent.RedName.str());
  check(sameRow(sent, got, row));
  check(got.GameType == 0 && got.RussianUI == 1);
  check(got.FreeLands == std::uint16_t(lands - sent.BlueLands - sent.RedLands));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  auto* bytes = reinterpret_cast<std::uint8_t*>(&Before);
  for (std::size_t i = 0; i < sizeof Before; ++i) bytes[i] = std::uint8_t(i * 7 + 3);
  Rec = Before;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArray text(reinterpret_cast<const char*>(data), qsizetype(size));
  readHeader(text);
  readRow(text, size == 0 ? 0 : data[size - 1]);
  readOthers(text);
  travels(data, size);
  return 0;
}
