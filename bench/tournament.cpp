// The tournament of the computer's levels: every pairing plays on fields from 8 x 8
// to 32 x 32, each setup twice (each player once with each colour), with blue and
// with red moving first, from the plain start and from openings of a few random
// moves; then, on request, games on a 254 x 254 field. Prints a table of wins, draws
// and losses, and the time the levels took per move.
//
//   tournament                       every pairing, the small fields
//   tournament --pair strong,medium  one pairing
//   tournament --openings 6          openings per field (the plain start included)
//   tournament --big                 also one game per pairing on 254 x 254
//   tournament --only-big            only those
//   tournament --games               one line per game

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "search/Tournament.h"

using namespace tournament;

namespace {

Player playerNamed(const std::string& n) {
  if (n == "random") return Player::Random;
  if (n == "onemove" || n == "one-move") return Player::OneMove;
  if (n == "veryeasy" || n == "very-easy") return Player::VeryEasy;
  if (n == "medium") return Player::Medium;
  if (n == "strong") return Player::Strong;
  std::fprintf(stderr, "unknown player %s (random, onemove, veryeasy, medium, strong)\n", n.c_str());
  std::exit(2);
}

std::vector<int> widths(const char* p) {
  std::vector<int> out;
  while (*p) {
    out.push_back(std::atoi(p));
    while (*p && *p != ',') ++p;
    if (*p == ',') ++p;
  }
  return out;
}

struct Timing {
  double seconds = 0;
  int moves = 0;
  std::vector<double> each;
};

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::pair<Player, Player>> pairings = {
      {Player::Strong, Player::VeryEasy}, {Player::Strong, Player::OneMove}, {Player::Strong, Player::Medium},
      {Player::Medium, Player::VeryEasy}, {Player::Medium, Player::OneMove}, {Player::Strong, Player::Random},
      {Player::VeryEasy, Player::OneMove},
  };
  int openings = 4;
  bool big = false, onlyBig = false, perGame = false;
  int showEvery = 0, moveLimit = 0;
  std::vector<int> sizes = {8, 12, 16, 20, 24, 32};
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--pair" && i + 1 < argc) {
      const std::string v = argv[++i];
      const auto comma = v.find(',');
      pairings = {{playerNamed(v.substr(0, comma)), playerNamed(v.substr(comma + 1))}};
    } else if (a == "--openings" && i + 1 < argc) {
      openings = std::atoi(argv[++i]);
    } else if (a == "--sizes" && i + 1 < argc) {
      sizes.clear();
      for (const char* p = argv[++i]; *p;) {
        sizes.push_back(std::atoi(p));
        while (*p && *p != ',') ++p;
        if (*p == ',') ++p;
      }
    } else if (a == "--big") {
      big = true;
    } else if (a == "--only-big") {
      big = onlyBig = true;
    } else if (a == "--show" && i + 1 < argc) {
      showEvery = std::atoi(argv[++i]);
    } else if (a == "--sphere" && i + 1 < argc) {
      Tuning.sphere = std::atof(argv[++i]);
    } else if (a == "--gap" && i + 1 < argc) {
      Tuning.gapWeight = std::atof(argv[++i]);
    } else if (a == "--medium" && i + 1 < argc) {
      Tuning.medium = widths(argv[++i]);
    } else if (a == "--strong" && i + 1 < argc) {
      Tuning.strong = widths(argv[++i]);
    } else if (a == "--mode" && i + 1 < argc) {
      Tuning.mode = std::atoi(argv[++i]);
    } else if (a == "--race" && i + 1 < argc) {
      Tuning.raceScale = std::atof(argv[++i]);
    } else if (a == "--moves" && i + 1 < argc) {
      moveLimit = std::atoi(argv[++i]);
    } else if (a == "--budget" && i + 1 < argc) {
      Tuning.budget = std::atof(argv[++i]);
    } else if (a == "--games") {
      perGame = true;
    } else {
      std::fprintf(stderr, "usage: %s [--pair a,b] [--openings n] [--sizes 8,16,...] [--big|--only-big] [--games]\n",
                   argv[0]);
      return 2;
    }
  }

  std::map<Player, Timing> timing;
  std::printf("%-22s %6s %6s %6s %6s %8s\n", "pairing", "games", "wins", "draws", "losses", "wins %");
  for (const auto& [a, b] : pairings) {
    Score total;
    std::map<int, Score> bySize;
    std::vector<Setup> setups;
    if (!onlyBig)
      for (const int size : sizes)
        for (int o = 0; o < openings; ++o)
          for (const bool blueFirst : {true, false}) {
            Setup s;
            s.cols = s.rows = size;
            s.blueFirst = blueFirst;
            s.landsPerSide = o % 2 == 0 ? 2 : 1;
            s.openingMoves = o == 0 ? 0 : 1 + o % 3;
            s.seed = std::uint64_t(1000 * size + 10 * o + blueFirst);
            setups.push_back(s);
          }
    if (big) {
      Setup s;
      s.cols = s.rows = 254;
      s.seed = 254;
      s.moveLimit = moveLimit;
      setups.push_back(s);
    }
    for (const Setup& s : setups) {
      for (const bool aBlue : {true, false}) {
        auto last = std::chrono::steady_clock::now();
        const Result r = play(s, aBlue ? a : b, aBlue ? b : a, [&](Player p) {
          const auto now = std::chrono::steady_clock::now();
          Timing& t = timing[p];
          const double sec = std::chrono::duration<double>(now - last).count();
          t.seconds += sec;
          t.moves += 1;
          t.each.push_back(sec);
          last = now;
          if (showEvery > 0 && (GameRecord.FreeLands == 0 || (t.moves % showEvery) == 0 && p == a))
            std::printf("%s\n", searchpos::positionText().c_str());
        });
        const int mine = aBlue ? r.blue : r.red, theirs = aBlue ? r.red : r.blue;
        Score& bucket = bySize[s.cols];
        const int outcome = r.moves < 0 ? -1 : (mine > theirs) - (mine < theirs);
        for (Score* sc : {&total, &bucket})
          ++(outcome > 0 ? sc->wins : outcome < 0 ? sc->losses : sc->draws);
        if (perGame)
          std::printf("  %dx%d %s first, %d lands, %d opening: %s %s %d : %d %s\n", s.cols, s.rows,
                      s.blueFirst ? "blue" : "red", s.landsPerSide, s.openingMoves, nameOf(a),
                      aBlue ? "(blue)" : "(red)", mine, theirs, nameOf(b));
        std::fflush(stdout);
      }
    }
    const std::string title = std::string(nameOf(a)) + " - " + nameOf(b);
    std::printf("%-22s %6d %6d %6d %6d %7.0f%%\n", title.c_str(), total.games(), total.wins, total.draws,
                total.losses, 100 * total.winShare());
    for (const auto& [size, sc] : bySize)
      std::printf("  %3d x %-3d            %6d %6d %6d %6d %7.0f%%\n", size, size, sc.games(), sc.wins, sc.draws,
                  sc.losses, 100 * sc.winShare());
    std::fflush(stdout);
  }
  std::printf("\n%-12s %10s %12s %12s\n", "player", "moves", "mean ms", "median ms");
  for (auto& [p, t] : timing) {
    if (t.moves == 0) continue;
    std::sort(t.each.begin(), t.each.end());
    std::printf("%-12s %10d %12.2f %12.2f\n", nameOf(p), t.moves, 1e3 * t.seconds / t.moves, 1e3 * t.each[t.each.size() / 2]);
  }
  return 0;
}
