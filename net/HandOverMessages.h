#pragma once

// The messages of the control hand-over, built and read: the texts that carry a
// game from the copy that hands it over to the copy that takes it over, and every
// move after it. No windows and no sockets: the handlers of the stages send and
// receive them.
//
//   p<address>   hand-over request          r<address>  its reply
//   i...         game state: header, RowCount + 2 board rows, blue name, red name
//   h<CC><RR>    a move, column and row in hexadecimal
//   z            reminder                   d           disconnect notice
//
// The kinds p, r, i and h are told by their first character, d and z only as the
// whole text. A reader answers nothing for a text that no copy of this program
// sends; it never reads past the end of a text.

#include <QtCore/QByteArray>
#include <QtCore/QList>

#include <optional>

#include "game/GameRecord.h"

namespace handover {

// ---- fields ----

// The hexadecimal field of `len` characters at `pos` (0-based); either case of digit.
std::optional<unsigned> HexField(const QByteArray& text, int pos, int len);
// `v` as `digits` upper-case hexadecimal digits.
QByteArray Hex(unsigned v, int digits);
// The payload of a request, a reply or a name: the text from its second character
// on, at most 20 bytes.
QByteArray Payload(const QByteArray& text);
// Whether the text is of the kind told by its first character.
bool IsKind(const QByteArray& text, char kind);

// ---- the hand-over ----

QByteArray Request(const QByteArray& ownAddress);
QByteArray Reply(const QByteArray& ownAddress);

// ---- the game state ----

// The messages of the whole game, in the order they travel: the header, the
// board rows 0 to RowCount + 1, the blue name, the red name.
QList<QByteArray> GameState(const TGameRecord& g);
QByteArray StateHeader(const TGameRecord& g);
QByteArray BoardRow(const TGameRecord& g, int row);
QByteArray NameMessage(const TShortName& name);

// Reads a header into `into` (the flags, the size and the counts that travel);
// false, and `into` untouched, for a header that no copy sends: too short, a
// field that is not hexadecimal, a size outside 4..254, counts that do not fit the
// field.
bool ReadStateHeader(const QByteArray& text, TGameRecord& into);
// Reads board row `row` into `into`; false, and `into` untouched, for a row that
// is not 129 characters, each of the first and the cell codes.
bool ReadBoardRow(const QByteArray& text, int row, TGameRecord& into);
// Reads a name.
void ReadName(const QByteArray& text, TShortName& into);
// Completes a received game with what does not travel: the free lands, the game
// type (player against player) and this copy's own language. True when the game
// is sound (the record check), and so may be installed.
bool CompleteGame(TGameRecord& received, std::uint8_t ownLanguage);

// ---- moves ----

struct Move {
  int col;
  int row;
};
QByteArray MoveMessage(int col, int row);
// The column and the row of a move; whether they name a free land of the field is
// for the receiver to check.
std::optional<Move> ReadMove(const QByteArray& text);

inline const QByteArray Reminder = "z";
inline const QByteArray Disconnect = "d";

}  // namespace handover
