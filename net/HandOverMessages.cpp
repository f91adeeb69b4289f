/*
 * Turns a game and its moves into short texts and back. The receiving side fills one record in
 * steps: the header, the board rows, the two names, and CompleteGame last, since it works out the
 * free lands from the header's numbers and checks the whole record. The header and row readers
 * check everything before their first write, so a refused text leaves the record as it was.
 */
#include "net/HandOverMessages.h"

namespace handover {

namespace {
char flag(std::uint8_t v) { return v == 1 ? '1' : '0'; }
// A flag character: 1 reads as 1, anything else as 0.
std::uint8_t readFlag(char ch) { return ch == '1' ? 1 : 0; }

// The kind, three flags, two sizes of two digits and two counts of four: 1 + 3 + 4 + 8.
constexpr int HeaderBytes = 16;
// The kind and 128 characters of two columns each, which covers columns 0 to 255.
constexpr int RowBytes = 129;
// A board row's character packs two cell codes, column k in its low two bits and
// column k + 128 in the next two, above the blank.
constexpr char RowBase = 32;
constexpr char RowTop = RowBase + 15;
}  // namespace

std::optional<unsigned> HexField(const QByteArray& text, int pos, int len) {
  if (pos < 0 || len < 0 || pos + len > text.size()) return std::nullopt;
  unsigned v = 0;
  for (int i = pos; i < pos + len; ++i) {
    const char ch = text[i];
    unsigned d;
    if (ch >= '0' && ch <= '9') d = unsigned(ch - '0');
    else if (ch >= 'a' && ch <= 'f') d = unsigned(ch - 'a' + 10);
    else if (ch >= 'A' && ch <= 'F') d = unsigned(ch - 'A' + 10);
    else return std::nullopt;
    v = v * 16 + d;
  }
  return v;
}

// Pads but does not cut, so v must fit the digits given, or the fields after it would shift.
QByteArray Hex(unsigned v, int digits) { return QByteArray::number(v, 16).toUpper().rightJustified(digits, '0'); }

QByteArray Payload(const QByteArray& text) { return text.mid(1, MaxNameLength); }

bool IsKind(const QByteArray& text, char kind) { return !text.isEmpty() && text[0] == kind; }

QByteArray Request(const QByteArray& ownAddress) { return "p" + ownAddress; }

QByteArray Reply(const QByteArray& ownAddress) { return "r" + ownAddress; }

QByteArray StateHeader(const TGameRecord& g) {
  QByteArray header = "i";
  header += flag(g.SoundOn);
  header += flag(g.BlueToMove);
  header += flag(g.LargeCells);
  return header + Hex(g.ColCount, 2) + Hex(g.RowCount, 2) + Hex(g.BlueLands, 4) + Hex(g.RedLands, 4);
}

QByteArray BoardRow(const TGameRecord& g, int row) {
  QByteArray text(RowBytes, ' ');
  text[0] = 'i';
  // Codes must lie in 0..3, or one would spill into the other's bits. Code 2 in column k and code
  // 1 in column k + 128 give 32 + 2 + 4 = 38, the character '&'.
  for (int k = 0; k < 128; ++k) text[k + 1] = char(RowBase + g.Cells[k][row] + 4 * g.Cells[k + 128][row]);
  return text;
}

QByteArray NameMessage(const TShortName& name) { return "i" + QByteArray::fromStdString(name.str()); }

QList<QByteArray> GameState(const TGameRecord& g) {
  QList<QByteArray> out;
  // One header, RowCount + 2 rows and two names.
  out.reserve(g.RowCount + 5);
  out << StateHeader(g);
  for (int j = 0; j <= g.RowCount + 1; ++j) out << BoardRow(g, j);
  out << NameMessage(g.BlueName) << NameMessage(g.RedName);
  return out;
}

bool ReadStateHeader(const QByteArray& text, TGameRecord& into) {
  if (!IsKind(text, 'i') || text.size() < HeaderBytes) return false;
  const auto cols = HexField(text, 4, 2), rows = HexField(text, 6, 2);
  const auto blue = HexField(text, 8, 4), red = HexField(text, 12, 4);
  if (!cols || !rows || !blue || !red) return false;
  if (*cols < MinFieldSize || *cols > MaxFieldSize || *rows < MinFieldSize || *rows > MaxFieldSize) return false;
  // Keeps the free lands that CompleteGame computes from falling below zero: a field of 10 by 10
  // with 30 blue and 20 red leaves 50.
  if (*blue + *red > *cols * *rows) return false;
  into.SoundOn = readFlag(text[1]);
  into.BlueToMove = readFlag(text[2]);
  into.LargeCells = readFlag(text[3]);
  into.ColCount = std::uint8_t(*cols);
  into.RowCount = std::uint8_t(*rows);
  into.BlueLands = std::uint16_t(*blue);
  into.RedLands = std::uint16_t(*red);
  return true;
}

bool ReadBoardRow(const QByteArray& text, int row, TGameRecord& into) {
  if (!IsKind(text, 'i') || text.size() != RowBytes || row < 0 || row >= GridSize) return false;
  for (int k = 1; k < RowBytes; ++k)
    if (text[k] < RowBase || text[k] > RowTop) return false;
  for (int k = 0; k < 128; ++k) {
    const int v = text[k + 1] - RowBase;
    // Undoes the packing of BoardRow: character 38 gives v = 6, whose low two bits are 2 and next
    // two 1.
    into.Cells[k][row] = std::uint8_t(v & 3);
    into.Cells[k + 128][row] = std::uint8_t((v & 12) >> 2);
  }
  return true;
}

void ReadName(const QByteArray& text, TShortName& into) { into.assign(Payload(text).toStdString()); }

bool CompleteGame(TGameRecord& received, std::uint8_t ownLanguage) {
  TGameRecord& R = received;
  R.GameType = 0;
  R.FreeLands = std::uint16_t(R.ColCount * R.RowCount - R.BlueLands - R.RedLands);
  R.RussianUI = ownLanguage;
  return SoundRecord(R);
}

// Column 10, row 3 gives h0A03.
QByteArray MoveMessage(int col, int row) { return "h" + Hex(unsigned(col), 2) + Hex(unsigned(row), 2); }

std::optional<Move> ReadMove(const QByteArray& text) {
  if (!IsKind(text, 'h')) return std::nullopt;
  // Reads the first five characters: a shorter text fails in HexField, and anything after them is
  // ignored.
  const auto c = HexField(text, 1, 2), r = HexField(text, 3, 2);
  if (!c || !r) return std::nullopt;
  return Move{int(*c), int(*r)};
}

}  // namespace handover
