#pragma once

// The board model: the one game the program holds, its work variables and the
// mark grids of the floods. Plain data, read and written directly by every room.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>

static_assert(std::endian::native == std::endian::little,
              "the game record is laid out little-endian, byte for byte as saved");

// Cell codes.
enum : std::uint8_t { NoLand = 0, BlueLand = 1, RedLand = 2, FreeLand = 3 };

// The side that plays against `side` (blue or red).
constexpr std::uint8_t otherSide(std::uint8_t side) { return side == BlueLand ? RedLand : BlueLand; }

constexpr int GridSize = 256;     // the cell arrays are 256 x 256, column first
constexpr int MinFieldSize = 4;
constexpr int MaxFieldSize = 254;  // a larger field would put its ring outside the arrays
constexpr int MaxNameLength = 20;

// A player's name: a length byte and 20 single-byte characters of code page 1251.
// Bytes past the length keep whatever was there before.
#pragma pack(push, 1)
struct TShortName {
  std::uint8_t Length;
  char Chars[MaxNameLength];

  std::string str() const;          // the name's bytes (code page 1251)
  void assign(const std::string& bytes);  // keeps at most 20 bytes
};

struct TGameRecord {
  std::uint8_t Cells[GridSize][GridSize];  // Cells[c][r]: column c, row r, offset c*256 + r
  TShortName BlueName;
  TShortName RedName;
  std::uint8_t SoundOn;
  std::uint8_t RussianUI;
  std::uint8_t BlueToMove;
  std::uint8_t LargeCells;
  std::uint8_t GameType;  // 0 player against player, 1 against the computer
  std::uint8_t ColCount;
  std::uint8_t RowCount;
  std::uint8_t Filler;
  std::uint16_t BlueLands;
  std::uint16_t RedLands;
  std::uint16_t FreeLands;
};
#pragma pack(pop)

constexpr std::size_t GameRecordSize = 65592;
static_assert(sizeof(TShortName) == 21);
static_assert(sizeof(TGameRecord) == GameRecordSize);
static_assert(offsetof(TGameRecord, Cells) == 0);
static_assert(offsetof(TGameRecord, BlueName) == 65536);
static_assert(offsetof(TGameRecord, RedName) == 65557);
static_assert(offsetof(TGameRecord, SoundOn) == 65578);
static_assert(offsetof(TGameRecord, RussianUI) == 65579);
static_assert(offsetof(TGameRecord, BlueToMove) == 65580);
static_assert(offsetof(TGameRecord, LargeCells) == 65581);
static_assert(offsetof(TGameRecord, GameType) == 65582);
static_assert(offsetof(TGameRecord, ColCount) == 65583);
static_assert(offsetof(TGameRecord, RowCount) == 65584);
static_assert(offsetof(TGameRecord, Filler) == 65585);
static_assert(offsetof(TGameRecord, BlueLands) == 65586);
static_assert(offsetof(TGameRecord, RedLands) == 65588);
static_assert(offsetof(TGameRecord, FreeLands) == 65590);

// The game in progress.
extern TGameRecord GameRecord;

// Work variables of the rules, never saved.
extern std::uint8_t Mover;
extern std::uint8_t Opponent;
extern std::uint16_t FillCount;
extern std::uint8_t BestCol;
extern std::uint8_t BestRow;
extern std::uint8_t NetActive;
// 1 = untouched by the edge flood; 0 = reached by it, visited by a fill, or a ring cell.
extern std::uint8_t EdgeMarks[GridSize][GridSize];
// 1 = not visited by the capture or counting fill; 0 = visited.
extern std::uint8_t FillMarks[GridSize][GridSize];

// Sets the ring of the current field: EdgeMarks 0, FillMarks 1.
void setring();
// Brings every field cell's marks to 1.
void resmarks();

struct NewGame {
  int Cols = 10;
  int Rows = 10;
  bool BlueFirst = true;
  std::uint8_t GameType = 0;
  int LandsPerSide = 2;  // 1 or 2
};
// Builds a new game's position: sizes, first mover, game type, cells, counts, marks.
void newpos(const NewGame& g);

// Brings every module variable of the rules back to its start-up value (tests).
void resetGameState();

// What the record check finds: nothing (a sound record), or the first fault.
enum class RecordFault {
  None,
  Columns,   // the number of columns is outside 4..254
  Rows,      // the number of rows is outside 4..254
  BlueName,  // the blue player's name is longer than 20 characters
  RedName,   // the red player's name is longer than 20 characters
  Flags,     // an option or the side to move is neither 0 nor 1
  Ring,      // a cell of the ring around the field is not empty
  LandCode,  // a land of the field has an unknown code
  Counts,    // the land counts do not match the field
};

// Checks a record against the invariants and limits of a position: sizes 4..254,
// field codes 1..3, ring codes 0, counts that match the cells, name lengths 0..20,
// the five flags (sound, language, side to move, cell size, game type) 0 or 1.
// Reads nothing outside the 256 x 256 grid.
RecordFault CheckRecord(const TGameRecord& rec);
inline bool SoundRecord(const TGameRecord& rec) { return CheckRecord(rec) == RecordFault::None; }
