#pragma once

// The positions of the benchmark of the computer's answer (bench_search), and their
// signature: one number over every trial count of both sides and the land that
// "Very - very easy" chooses on each of them. A change of the search that keeps the
// signature keeps every count and every choice of the benchmark; a change that moves
// it says why in its commit, with the new number. The test of the search checks the
// number (tests/search/tst_signature.cpp), and bench_search prints it.
//
// Positions: random games on 64 x 64, 128 x 128 and 254 x 254 fields, early, in the
// middle and late; a winding corridor and a spiral of one colour with the other
// side's lands inside; and the 254 x 254 shapes on which a walk of the field does
// worst (bench/Shapes.h), the person's walls in blue.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Shapes.h"
#include "game/Search.h"
#include "game/SearchTrials.h"
#include "SearchPositions.h"

namespace searchbench {

using namespace searchpos;

// The signature of the positions as the search gives it today, and that of the
// positions themselves (their fields and sides to move), which the rules and the
// builders of SearchPositions.h make.
constexpr std::uint64_t Signature = 0xf69848fb168abcc2ULL;
constexpr std::uint64_t PositionsSignature = 0x2898348a812fdf11ULL;

struct Position {
  std::string name;
  TGameRecord record;
};

// Makes the positions on the game in progress, which they leave changed.
inline std::vector<Position> positions() {
  std::vector<Position> all;
  const auto keep = [&](const std::string& name) {
    Position p;
    p.name = name;
    std::memcpy(&p.record, &GameRecord, sizeof p.record);
    all.push_back(std::move(p));
  };
  resetGameState();
  // One random game per size, kept at three stages: a tenth, half and 85 % of the
  // field taken.
  for (const int size : {64, 128, 254}) {
    Rng rng(std::uint64_t(1000 + size));
    const int area = size * size;
    const struct {
      const char* stage;
      double taken;
    } stages[] = {{"early", 0.1}, {"middle", 0.5}, {"late", 0.85}};
    int next = 0;
    playGame(rng, size, size, area, Play::Builder, [] {}, [&] {
      if (next < 3 && area - GameRecord.FreeLands >= int(stages[next].taken * area)) {
        keep("game" + std::to_string(size) + "/" + stages[next].stage);
        ++next;
      }
      return next < 3;
    });
  }
  for (const int size : {64, 128, 254}) {
    Rng rng(std::uint64_t(2000 + size));
    serpentine(size, size, BlueLand);
    sprinkle(rng, size, size, RedLand, 0.02);
    finishPosition(size, size, true);
    keep("corridor" + std::to_string(size));
    spiral(size, size, BlueLand);
    sprinkle(rng, size, size, RedLand, 0.02);
    finishPosition(size, size, true);
    keep("spiral" + std::to_string(size));
  }
  for (const auto& shape : benchshapes::shapes()) {
    benchshapes::build(shape, 254, 3000);
    GameRecord.BlueToMove = 0;  // the computer (red) answers the person's walls
    keep(shape.name);
  }
  return all;
}

// Makes a position the game in progress, its marks at rest.
inline void install(const Position& p) {
  std::memcpy(&GameRecord, &p.record, sizeof GameRecord);
  setring();
  resmarks();
}

// 64-bit FNV-1a, a few bytes at a time.
class Hash {
 public:
  void add(const void* data, std::size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (std::size_t k = 0; k < size; ++k) value_ = (value_ ^ bytes[k]) * 0x100000001B3ULL;
  }
  void add(std::uint16_t x) { add(&x, sizeof x); }
  std::uint64_t value() const { return value_; }

 private:
  std::uint64_t value_ = 0xCBF29CE484222325ULL;
};

// The signature of the positions themselves: the size, the side to move and the
// field of each in turn.
inline std::uint64_t positionsSignature(const std::vector<Position>& all) {
  Hash h;
  for (const Position& p : all) {
    h.add(&p.record.ColCount, 1);
    h.add(&p.record.RowCount, 1);
    h.add(&p.record.BlueToMove, 1);
    for (int c = 1; c <= p.record.ColCount; ++c) h.add(&p.record.Cells[c][1], p.record.RowCount);
  }
  return h.value();
}

// The signature of the positions: for each of them in turn, the trial count (or
// NoTrial) of every land of the field for blue, then for red, column by column,
// then the land chosen for the side to move. Leaves the last position installed.
inline std::uint64_t signature(const std::vector<Position>& all) {
  Hash h;
  for (const Position& p : all) {
    install(p);
    const int cols = p.record.ColCount, rows = p.record.RowCount;
    for (const std::uint8_t mover : {BlueLand, RedLand}) {
      const std::uint16_t* counts = trialCounts(mover);
      for (int c = 1; c <= cols; ++c)
        for (int r = 1; r <= rows; ++r) h.add(counts[c * GridSize + r]);
    }
    poisk();
    h.add(std::uint16_t(BestCol * GridSize + BestRow));
  }
  return h.value();
}

}  // namespace searchbench
