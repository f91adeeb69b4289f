// The tournament of the computer's levels. Every pairing plays on fields of 8 x 8,
// 10 x 10, 13 x 13, 19 x 19, 25 x 25 and 50 x 37, with blue and with red moving
// first, from the plain start and from a few random opening moves (fixed seeds),
// each setup twice: each player once with each colour. On request also one setup
// on a 254 x 254 field (two games). Prints a table of wins, draws and losses per
// pairing and field, and the time the pairing's first player took for a move.
//
//   tournament                          every pairing, the smaller fields
//   tournament --pair strong,greedy     one pairing (random, onemove, veryeasy,
//                                       medium, strong, greedy, alpha-beta, uct)
//   tournament --openings 8             setups per field and first mover (4)
//   tournament --sizes 8,13,50x37       the smaller fields
//   tournament --big                    also 254 x 254; --only-big: only that
//   tournament --jobs 4                 games played by 4 processes at once (1)
//   tournament --games                  one line per game

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "Tournament.h"

using namespace tournament;

namespace {

Player playerNamed(const std::string& n) {
  for (const Player p : {Player::Random, Player::OneMove, Player::VeryEasy, Player::Medium, Player::Strong,
                         Player::Greedy, Player::AlphaBeta, Player::Uct}) {
    std::string name = nameOf(p);
    name.erase(std::remove(name.begin(), name.end(), ' '), name.end());
    if (n == name) return p;
  }
  std::fprintf(stderr, "unknown player %s (random, onemove, veryeasy, medium, strong, greedy, alpha-beta, uct)\n",
               n.c_str());
  std::exit(2);
}

// Fields "8,13,50x37": a number alone is a square field.
std::vector<std::pair<int, int>> fields(const char* p) {
  std::vector<std::pair<int, int>> out;
  while (*p) {
    const int cols = std::atoi(p);
    while (*p && *p != ',' && *p != 'x') ++p;
    const int rows = *p == 'x' ? std::atoi(++p) : cols;
    while (*p && *p != ',') ++p;
    if (*p == ',') ++p;
    if (cols >= MinFieldSize && cols <= MaxFieldSize && rows >= MinFieldSize && rows <= MaxFieldSize)
      out.push_back({cols, rows});
  }
  return out;
}

struct Game {
  int pairing;
  Setup setup;
  bool firstBlue;  // the pairing's first player plays blue
};

// What a game gave: the lands of the pairing's first and second player, which of
// them chose a land that is not free (1 or 2, 0 for none; that one loses), and the
// time of every move of each.
struct Outcome {
  int mine = 0, theirs = 0;
  int fault = 0;
  std::vector<double> ms[2];
};

Outcome playGame(const Game& g, Player a, Player b) {
  Outcome out;
  const Result r = play(g.setup, g.firstBlue ? a : b, g.firstBlue ? b : a, [&](bool blue, double seconds) {
    out.ms[blue == g.firstBlue ? 0 : 1].push_back(seconds * 1e3);
  });
  if (r.moves < 0) out.fault = (GameRecord.BlueToMove == 1) == g.firstBlue ? 1 : 2;
  out.mine = g.firstBlue ? r.blue : r.red;
  out.theirs = g.firstBlue ? r.red : r.blue;
  return out;
}

// The games with `jobs` processes; each writes what its games gave to a file.
std::vector<Outcome> playAll(const std::vector<Game>& games, const std::vector<std::pair<Player, Player>>& pairings,
                             int jobs) {
  char folder[] = "/tmp/orvandel-tournament-XXXXXX";
  if (!mkdtemp(folder)) {
    std::perror("mkdtemp");
    std::exit(1);
  }
  const auto fileOf = [&](int job) { return std::string(folder) + "/" + std::to_string(job); };
  std::vector<pid_t> children;
  for (int job = 0; job < jobs; ++job) {
    const pid_t pid = fork();
    if (pid < 0) {
      std::perror("fork");
      std::exit(1);
    }
    if (pid > 0) {
      children.push_back(pid);
      continue;
    }
    FILE* f = std::fopen(fileOf(job).c_str(), "w");
    for (std::size_t i = job; i < games.size(); i += std::size_t(jobs)) {
      const auto& [a, b] = pairings[games[i].pairing];
      const Outcome o = playGame(games[i], a, b);
      std::fprintf(f, "%zu %d %d %d %zu %zu\n", i, o.mine, o.theirs, o.fault, o.ms[0].size(), o.ms[1].size());
      for (const auto& list : o.ms)
        for (const double ms : list) std::fprintf(f, "%.4f\n", ms);
      std::fflush(f);
    }
    std::fclose(f);
    std::_Exit(0);
  }
  for (const pid_t pid : children) waitpid(pid, nullptr, 0);

  std::vector<Outcome> outcomes(games.size());
  std::vector<bool> played(games.size(), false);
  for (int job = 0; job < jobs; ++job) {
    FILE* f = std::fopen(fileOf(job).c_str(), "r");
    if (!f) continue;
    std::size_t i, n0, n1;
    int mine, theirs, fault;
    while (std::fscanf(f, "%zu %d %d %d %zu %zu", &i, &mine, &theirs, &fault, &n0, &n1) == 6 && i < games.size()) {
      Outcome& o = outcomes[i];
      played[i] = true;
      o.mine = mine;
      o.theirs = theirs;
      o.fault = fault;
      for (int k = 0; k < 2; ++k)
        for (std::size_t m = 0; m < (k == 0 ? n0 : n1); ++m) {
          double ms = 0;
          if (std::fscanf(f, "%lf", &ms) == 1) o.ms[k].push_back(ms);
        }
    }
    std::fclose(f);
    std::remove(fileOf(job).c_str());
  }
  rmdir(folder);
  // A game whose process ended before it was written is no draw: the table would
  // be wrong.
  const auto lost = std::count(played.begin(), played.end(), false);
  if (lost > 0) {
    std::fprintf(stderr, "tournament: %td of %zu games were not played to their end (a game's process ended early)\n",
                 lost, games.size());
    std::exit(1);
  }
  return outcomes;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::pair<Player, Player>> pairings = {
      {Player::Strong, Player::Greedy}, {Player::Strong, Player::AlphaBeta}, {Player::Strong, Player::Uct},
      {Player::Strong, Player::Medium}, {Player::Medium, Player::Greedy},   {Player::Medium, Player::VeryEasy},
  };
  int openings = 4, jobs = 1;
  bool big = false, small = true, perGame = false;
  std::vector<std::pair<int, int>> sizes = {{8, 8}, {10, 10}, {13, 13}, {19, 19}, {25, 25}, {50, 37}};
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--pair" && i + 1 < argc) {
      const std::string v = argv[++i];
      const auto comma = v.find(',');
      pairings = {{playerNamed(v.substr(0, comma)), playerNamed(comma == std::string::npos ? "" : v.substr(comma + 1))}};
    } else if (a == "--openings" && i + 1 < argc) {
      openings = std::max(1, std::atoi(argv[++i]));
    } else if (a == "--sizes" && i + 1 < argc) {
      sizes = fields(argv[++i]);
    } else if (a == "--jobs" && i + 1 < argc) {
      jobs = std::max(1, std::atoi(argv[++i]));
    } else if (a == "--big") {
      big = true;
    } else if (a == "--only-big") {
      big = true;
      small = false;
    } else if (a == "--games") {
      perGame = true;
    } else {
      std::fprintf(stderr,
                   "usage: %s [--pair a,b] [--openings n] [--sizes 8,13,50x37,...] [--big|--only-big] [--jobs n] [--games]\n",
                   argv[0]);
      return 2;
    }
  }

  // Setups: per field and first mover, the plain start with two lands each, then
  // openings of one to three random moves a side, with one or two lands each.
  std::vector<Setup> setups;
  if (small)
    for (const auto& [cols, rows] : sizes)
      for (int o = 0; o < openings; ++o)
        for (const bool blueFirst : {true, false}) {
          Setup s;
          s.cols = cols;
          s.rows = rows;
          s.blueFirst = blueFirst;
          s.landsPerSide = o % 2 == 0 ? 2 : 1;
          s.openingMoves = o == 0 ? 0 : 1 + o % 3;
          s.seed = std::uint64_t(1000 * cols + 10 * o + blueFirst + 100000 * (rows != cols ? rows : 0));
          setups.push_back(s);
        }
  if (big) {
    Setup s;
    s.cols = s.rows = 254;
    s.seed = 254;
    setups.push_back(s);
  }
  std::vector<Game> games;
  for (int p = 0; p < int(pairings.size()); ++p)
    for (const Setup& s : setups)
      for (const bool firstBlue : {true, false}) games.push_back({p, s, firstBlue});

  const auto started = std::chrono::steady_clock::now();
  const std::vector<Outcome> outcomes = playAll(games, pairings, jobs);

  std::printf("%-24s %6s %6s %6s %6s %7s\n", "pairing", "games", "wins", "draws", "losses", "wins %");
  std::map<Player, std::vector<double>> times;
  for (int p = 0; p < int(pairings.size()); ++p) {
    const auto& [a, b] = pairings[p];
    Score total;
    std::map<std::pair<int, int>, Score> bySize;
    std::map<std::pair<int, int>, std::vector<double>> timesBySize;
    for (std::size_t i = 0; i < games.size(); ++i) {
      if (games[i].pairing != p) continue;
      const Outcome& o = outcomes[i];
      const Setup& s = games[i].setup;
      auto& t = timesBySize[{s.cols, s.rows}];
      t.insert(t.end(), o.ms[0].begin(), o.ms[0].end());
      for (Score* sc : {&total, &bySize[{s.cols, s.rows}]})
        ++(o.fault == 1 || (!o.fault && o.mine < o.theirs) ? sc->losses
           : o.fault == 2 || o.mine > o.theirs             ? sc->wins
                                                           : sc->draws);
      times[a].insert(times[a].end(), o.ms[0].begin(), o.ms[0].end());
      times[b].insert(times[b].end(), o.ms[1].begin(), o.ms[1].end());
      if (perGame)
        std::printf("  %3d x %-3d %s first, %d lands each, %d opening moves: %s (%s) %d : %d %s%s\n", s.cols, s.rows,
                    s.blueFirst ? "blue" : "red ", s.landsPerSide, s.openingMoves, nameOf(a),
                    games[i].firstBlue ? "blue" : "red", o.mine, o.theirs, nameOf(b),
                    o.fault ? "  (a land that is not free chosen)" : "");
    }
    const std::string title = std::string(nameOf(a)) + " - " + nameOf(b);
    std::printf("%-24s %6d %6d %6d %6d %6.0f%%   %s ms a move: median, most\n", title.c_str(), total.games(),
                total.wins, total.draws, total.losses, 100 * total.winShare(), nameOf(a));
    for (const auto& [size, sc] : bySize) {
      std::vector<double>& t = timesBySize[size];
      std::sort(t.begin(), t.end());
      std::printf("  %3d x %-3d              %6d %6d %6d %6d %6.0f%%   %8.2f %8.2f\n", size.first, size.second,
                  sc.games(), sc.wins, sc.draws, sc.losses, 100 * sc.winShare(), t.empty() ? 0.0 : t[t.size() / 2],
                  t.empty() ? 0.0 : t.back());
    }
  }

  std::printf("\n%-12s %10s %10s %10s %10s\n", "player", "moves", "mean ms", "median ms", "most ms");
  for (auto& [p, list] : times) {
    if (list.empty()) continue;
    std::sort(list.begin(), list.end());
    double sum = 0;
    for (const double ms : list) sum += ms;
    std::printf("%-12s %10zu %10.2f %10.2f %10.2f\n", nameOf(p), list.size(), sum / double(list.size()),
                list[list.size() / 2], list.back());
  }
  std::printf("\n%zu games in %.0f s\n", games.size(),
              std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
  return 0;
}
