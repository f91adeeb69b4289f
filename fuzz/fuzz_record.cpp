// A saved game from outside: any bytes of any length. A record that passes the
// record check is installed and played on, by the rules and the computer's search,
// with moves taken from the rest of the input; nothing may read or write outside
// the grids, and the counts must keep matching the cells.

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "game/GameRecord.h"
#include "game/GameView.h"
#include "game/Rules.h"
#include "game/Search.h"

namespace {
struct Quiet : GameView {
  void RepaintCell(int, int) override {}
  void RefreshPanels() override {}
  void Beep() override {}
  void ShowWinner(const std::string&) override {}
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TGameRecord rec;
  std::memset(&rec, 0, sizeof rec);
  std::memcpy(&rec, data, size < sizeof rec ? size : sizeof rec);
  if (!CheckRecord(rec).empty()) return 0;

  std::memcpy(&GameRecord, &rec, sizeof rec);
  setring();
  resmarks();
  Quiet view;
  const std::uint8_t* moves = size > sizeof rec ? data + sizeof rec : nullptr;
  const std::size_t nmoves = moves ? (size - sizeof rec) / 2 : 0;
  for (std::size_t i = 0; i < nmoves && GameRecord.FreeLands != 0; ++i) {
    const int c = 1 + moves[2 * i] % GameRecord.ColCount;
    const int r = 1 + moves[2 * i + 1] % GameRecord.RowCount;
    if (GameRecord.Cells[c][r] == FreeLand) hod(view, c, r);
    if (GameRecord.FreeLands != 0 && (moves[2 * i] & 1)) {
      poisk();
      resmarks();
      GameRecord.BlueToMove ^= 1;
      if (GameRecord.Cells[BestCol][BestRow] != FreeLand) std::abort();
      hod(view, BestCol, BestRow);
    }
    if (!CheckRecord(GameRecord).empty()) std::abort();
  }
  return 0;
}
