// A saved game from outside: any bytes of any length, loaded the way the Load
// command loads a file. A file that loads is saved again and must come back byte
// for byte; the game is then played on, by the rules and the computer's search,
// with moves taken from the rest of the input. Nothing may read or write outside
// the grids, a file that fails to load changes nothing, and the counts must keep
// matching the cells.

#include <QtCore/QByteArray>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "game/GameRecord.h"
#include "game/GameView.h"
#include "game/Rules.h"
#include "game/Search.h"
#include "platform/Exception.h"
#include "platform/SavedGame.h"

namespace {
struct Quiet : GameView {
  void RepaintCell(int, int) override {}
  void RefreshPanels() override {}
  void Beep() override {}
  void ShowWinner(std::uint8_t) override {}
};

QTemporaryDir* folder = nullptr;
// The file through which the loads and the saves go, as the program's one.
TGameFile* gameFile = nullptr;

bool writeFile(const QString& path, const std::uint8_t* data, std::size_t size) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
         f.write(reinterpret_cast<const char*>(data), qint64(size)) == qint64(size);
}

QByteArray readFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  folder = new QTemporaryDir;
  gameFile = new TGameFile;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QString path = folder->filePath(QStringLiteral("GAME.ORV"));
  if (!writeFile(path, data, size)) std::abort();
  // What the board held before; a file that fails to load must leave it so.
  NewGame fresh;
  fresh.Cols = 5;
  fresh.Rows = 4;
  newpos(fresh);
  auto before = std::make_unique<TGameRecord>(GameRecord);
  try {
    ReadGameRecord(*gameFile, path, GameRecord);
  } catch (const Exception&) {
    if (std::memcmp(before.get(), &GameRecord, sizeof GameRecord) != 0) std::abort();
    return 0;
  }
  if (size < sizeof(TGameRecord) || std::memcmp(&GameRecord, data, sizeof GameRecord) != 0) std::abort();
  if (!SoundRecord(GameRecord)) std::abort();

  // Saved again over the file it came from, and as a first save of a new file.
  const QString copy = folder->filePath(QStringLiteral("COPY.ORV"));
  QFile::remove(copy);
  for (const QString& to : {path, copy}) {
    WriteGameRecord(*gameFile, to, GameRecord);
    if (readFile(to) != QByteArray(reinterpret_cast<const char*>(&GameRecord), sizeof GameRecord)) std::abort();
  }

  setring();
  resmarks();
  Quiet view;
  const std::uint8_t* moves = size > sizeof(TGameRecord) ? data + sizeof(TGameRecord) : nullptr;
  const std::size_t nmoves = moves ? (size - sizeof(TGameRecord)) / 2 : 0;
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
    if (!SoundRecord(GameRecord)) std::abort();
  }
  return 0;
}
