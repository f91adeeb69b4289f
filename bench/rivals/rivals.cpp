// The rivals against the computer's levels: every rival plays every opponent on
// every field, from the plain start and from random openings, with each colour, in
// several processes at once, and the won-drawn-lost of each rival and field and the
// time per move of each side are printed as tables. Run `rivals --help`.

#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <tuple>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "bench/rivals/Match.h"
#include "bench/rivals/Players.h"

using namespace rivals;

namespace {

// A square field is labelled by one number, any other by both: 8 by 8 gives "8", 50 by 37 gives
// "50x37". The label serves the tables, the progress lines and the record file names.
struct Field {
  int cols, rows;
  std::string label() const { return cols == rows ? std::to_string(cols) : std::to_string(cols) + "x" + std::to_string(rows); }
};

// The rival, opponent and field are indices into main's lists, which must not change once the
// games are listed. The opening is a number handed on to opening(), so it may start above 0 with
// --first.
struct Game {
  int rival, opponent, field, opening;
  bool rivalBlue;
};

// One game's outcome, written by the worker that played it into memory the parent
// shares.
struct Outcome {
  // Stored last by the worker, so a nonzero value means that the rest of the outcome is complete.
  // It stays 0 for a game whose worker died before the end.
  std::atomic<int> done;
  int rivalLands, opponentLands;
  int fault;
  double rivalTotal, rivalLongest, opponentTotal, opponentLongest;
  int rivalMoves, opponentMoves;
};

// Empty items are dropped: "a,,b" gives two names, and an empty text gives none, which main then
// turns away with the usage.
std::vector<std::string> split(const std::string& text) {
  std::vector<std::string> out;
  std::stringstream in(text);
  std::string item;
  while (std::getline(in, item, ','))
    if (!item.empty()) out.push_back(item);
  return out;
}

bool parseField(const std::string& text, Field& f) {
  int c = 0, r = 0;
  char x = 0;
  // All three parts must match for a CxR field; "19" stops after the first number and falls to the
  // next branch, which makes it 19 by 19.
  if (std::sscanf(text.c_str(), "%d%c%d", &c, &x, &r) == 3 && (x == 'x' || x == 'X')) {
  } else if (std::sscanf(text.c_str(), "%d", &c) == 1) {
    r = c;
  } else {
    return false;
  }
  // The upper bound also keeps both sides within the single bytes that toRecord narrows them to.
  // The caller's field is written only after this check.
  if (c < 4 || r < 4 || c > 254 || r > 254) return false;
  f = {c, r};
  return true;
}

// The position of a recorded game named as FILE[:N] (after its first N moves, or all
// of them), into `out`; false, said on standard error, when there is none.
bool recordedStart(std::string path, Board& out) {
  int moves = 1 << 30;
  // The last colon is taken as the separator, so a path that itself holds a colon needs an
  // explicit :N after it.
  if (const std::size_t colon = path.rfind(':'); colon != std::string::npos) {
    moves = std::atoi(path.c_str() + colon + 1);
    path.resize(colon);
  }
  // A file that cannot be opened leaves the text empty and goes through the same check as one that
  // was read.
  std::string text;
  if (FILE* f = std::fopen(path.c_str(), "r")) {
    char chunk[65536];
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;) text.append(chunk, n);
    std::fclose(f);
  }
  if (fromGameText(text, moves, out)) return true;
  std::fprintf(stderr, "rivals: %s is no game record\n", path.c_str());
  return false;
}

void usage(FILE* to) {
  std::fprintf(to,
               "rivals: the independent players against the computer's levels.\n"
               "  --rivals LIST     players that are measured (default: greedy,alphabeta,uct)\n"
               "  --opponents LIST  whom they play (default: strong,medium); any player name\n"
               "  --fields LIST     fields, N or CxR (default: 8,10,13,19,25,50x37)\n"
               "  --big             also 254x254\n"
               "  --openings N      starts per pairing and field: the plain one and N-1 random\n"
               "                    openings, each played with both colours (default 3)\n"
               "  --first N         the first opening's number (default 0, the plain start)\n"
               "  --jobs N          games played at once, each in a process (default 4)\n"
               "  --seed N          the players' chances (default 1)\n"
               "  --moves N         stops each game after N moves and counts the lands held\n"
               "                    and the free lands walled in (default 0: to the end)\n"
               "  --spread N        every start a middle position: N moves at random near the\n"
               "                    lands taken (default 0)\n"
               "  --quiet           no line per game on standard error\n"
               "  --from FILE[:N]   every game starts from the position of a recorded game\n"
               "                    after its first N moves (default: all of them)\n"
               "  --record DIR      writes each game's moves and end into DIR, one file a game\n"
               "                    named rival-colour-opponent-field-opening.txt\n"
               "players: random, onemove (baselines), greedy, alphabeta, uct, tactician (rivals),\n"
               "         strong, medium (the computer's levels); settings may follow a name,\n"
               "         as in uct/budget=2 or greedy/influence=0.3\n"
               "The levels are those of the source tree the program was built with, or of the\n"
               "tree named at configuration by -DORV_LEVELS_FROM=/path/to/tree.\n");
}

}  // namespace

// Works in phases: read and check the options, list all games, fork the workers, wait for them,
// then add up and print. Returns 2 for options it cannot use and 1 when the shared memory, a fork
// or a worker fails.
int main(int argc, char** argv) {
  std::vector<std::string> rivalList = rivalNames(), opponentList = levelNames();
  std::vector<Field> fields = {{8, 8}, {10, 10}, {13, 13}, {19, 19}, {25, 25}, {50, 37}};
  int openings = 3, firstOpening = 0, jobs = 4, maxMoves = 0, spread = 0;
  std::uint64_t seed = 1;
  bool quiet = false;
  std::string recordDir;
  Board from;
  bool fromRecord = false;
  for (int a = 1; a < argc; ++a) {
    const std::string arg = argv[a];
    // Takes the argument after the option by moving the loop's own index on, so an option must
    // call it just once. At the end of the line it leaves the program with status 2.
    auto value = [&]() -> std::string {
      if (a + 1 >= argc) {
        std::fprintf(stderr, "rivals: %s needs a value\n", arg.c_str());
        std::exit(2);
      }
      return argv[++a];
    };
    if (arg == "--rivals") rivalList = split(value());
    else if (arg == "--opponents") opponentList = split(value());
    else if (arg == "--fields") {
      // The list replaces whatever was gathered before it, so order matters: "--big --fields 8"
      // plays only 8 by 8, while "--fields 8 --big" plays both.
      fields.clear();
      for (const std::string& f : split(value())) {
        Field field{};
        if (!parseField(f, field)) {
          std::fprintf(stderr, "rivals: %s is no field (N or CxR, 4..254)\n", f.c_str());
          return 2;
        }
        fields.push_back(field);
      }
    } else if (arg == "--big") fields.push_back({254, 254});
    else if (arg == "--openings") openings = std::atoi(value().c_str());
    else if (arg == "--first") firstOpening = std::atoi(value().c_str());
    else if (arg == "--jobs") jobs = std::atoi(value().c_str());
    else if (arg == "--seed") seed = std::strtoull(value().c_str(), nullptr, 10);
    else if (arg == "--spread") spread = std::atoi(value().c_str());
    else if (arg == "--moves") maxMoves = std::atoi(value().c_str());
    else if (arg == "--quiet") quiet = true;
    else if (arg == "--record") recordDir = value();
    else if (arg == "--from") {
      if (!recordedStart(value(), from)) return 2;
      fromRecord = true;
    }
    else if (arg == "--help" || arg == "-h") {
      usage(stdout);
      return 0;
    } else {
      std::fprintf(stderr, "rivals: unknown option %s\n", arg.c_str());
      usage(stderr);
      return 2;
    }
  }
  // A recorded position brings its own size and overrides --fields and --big, wherever they stood
  // on the line.
  if (fromRecord) fields = {{from.cols(), from.rows()}};
  for (const auto* list : {&rivalList, &opponentList})
    for (const std::string& name : *list)
      if (!makePlayer(name)) {
        std::fprintf(stderr, "rivals: no player named %s\n", name.c_str());
        return 2;
      }
  // atoi gives 0 for text that is no number, so "--jobs x" ends here as well.
  if (openings < 1 || jobs < 1 || rivalList.empty() || opponentList.empty() || fields.empty()) {
    usage(stderr);
    return 2;
  }

  // The games, the largest fields first so that no long game is left to the end.
  std::vector<Game> games;
  // With the default lists this makes 4 rivals x 2 opponents x 3 openings x 2 colours = 48 games a
  // field, 288 on the six fields.
  for (int f = 0; f < int(fields.size()); ++f)
    for (int r = 0; r < int(rivalList.size()); ++r)
      for (int o = 0; o < int(opponentList.size()); ++o)
        for (int k = 0; k < openings; ++k)
          for (bool blue : {true, false}) games.push_back({r, o, f, firstOpening + k, blue});
  // The order must be final before the fork: a game's index is what the processes share, and it
  // also picks the outcome's slot. Being stable, the sort keeps fields of equal area in the order
  // they were listed.
  std::stable_sort(games.begin(), games.end(), [&](const Game& a, const Game& b) {
    return fields[std::size_t(a.field)].cols * fields[std::size_t(a.field)].rows > fields[std::size_t(b.field)].cols * fields[std::size_t(b.field)].rows;
  });

  // Room for two counters is set aside though one is used: with 4-byte ints the outcomes then
  // begin at offset 8, which suits the doubles in them.
  const std::size_t bytes = sizeof(std::atomic<int>) * 2 + sizeof(Outcome) * games.size();
  void* shared = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (shared == MAP_FAILED) {
    std::perror("rivals: mmap");
    return 1;
  }
  // Lives in the shared mapping, not on the heap, because after the fork each process would count
  // on a heap copy of its own.
  auto* nextGame = new (shared) std::atomic<int>(0);
  auto* outcomes = reinterpret_cast<Outcome*>(static_cast<char*>(shared) + sizeof(std::atomic<int>) * 2);
  // Every slot is built before any worker starts, with done at 0, so the parent can read even
  // those that no worker reaches.
  for (std::size_t g = 0; g < games.size(); ++g) new (&outcomes[g]) Outcome{};

  std::vector<pid_t> workers;
  // Each child inherits its own copy of the lists, the games and the start position. Only what it
  // writes into the mapping comes back to the parent.
  for (int j = 0; j < jobs; ++j) {
    const pid_t pid = fork();
    if (pid < 0) {
      std::perror("rivals: fork");
      return 1;
    }
    if (pid == 0) {
      // The atomic step hands each index to one worker only, and a worker that finishes early
      // simply takes more games. A worker stops at the first index past the end.
      for (int g = nextGame->fetch_add(1); g < int(games.size()); g = nextGame->fetch_add(1)) {
        const Game& game = games[std::size_t(g)];
        const Field& field = fields[std::size_t(game.field)];
        // Both players are made anew for each game, so their chances do not depend on which worker
        // took it or what that worker played before.
        auto rival = makePlayer(rivalList[std::size_t(game.rival)]);
        auto opponent = makePlayer(opponentList[std::size_t(game.opponent)]);
        // Colour and names are left out, so the two games of an opening with colours exchanged use
        // the same seeds. With seed 1 on 8 by 8, opening 0 gives 1000003 + 0 + 2056 = 1002059 and
        // opening 1 gives 1009978.
        const std::uint64_t gameSeed = seed * 1000003ULL + std::uint64_t(game.opening) * 7919ULL + std::uint64_t(field.cols * 256 + field.rows);
        rival->seed(gameSeed);
        opponent->seed(gameSeed + 1);
        // With a recorded start every opening begins from the same position, and its number
        // changes only the seeds.
        const Board start = fromRecord ? from : opening(field.cols, field.rows, game.opening, spread);
        // Blue's player is passed first. The result speaks of blue and red, so it is turned back
        // into rival and opponent further down.
        const GameResult res = game.rivalBlue ? playGame(start, *rival, *opponent, maxMoves)
                                                : playGame(start, *opponent, *rival, maxMoves);
        if (!recordDir.empty()) {
          // The colour in the name is the rival's, as in greedy-blue-strong-8-0.txt.
          const std::string path = recordDir + "/" + rivalList[std::size_t(game.rival)] + "-" + (game.rivalBlue ? "blue" : "red") +
                                   "-" + opponentList[std::size_t(game.opponent)] + "-" + field.label() + "-" +
                                   std::to_string(game.opening) + ".txt";
          if (FILE* f = std::fopen(path.c_str(), "w")) {
            const std::string text = gameText(start, res);
            std::fwrite(text.data(), 1, text.size(), f);
            std::fclose(f);
          } else {
            // A record that cannot be opened for writing is only reported; the game still counts
            // in the tables.
            std::fprintf(stderr, "rivals: cannot write %s\n", path.c_str());
          }
        }
        // No lock is needed, since no other worker holds this index.
        Outcome& out = outcomes[g];
        out.rivalLands = game.rivalBlue ? res.blue : res.red;
        out.opponentLands = game.rivalBlue ? res.red : res.blue;
        out.fault = res.fault;
        const Clock& rc = game.rivalBlue ? res.blueClock : res.redClock;
        const Clock& oc = game.rivalBlue ? res.redClock : res.blueClock;
        out.rivalTotal = rc.total, out.rivalLongest = rc.longest, out.rivalMoves = rc.moves;
        out.opponentTotal = oc.total, out.opponentLongest = oc.longest, out.opponentMoves = oc.moves;
        // Must stay after the plain fields above: the atomic store publishes them, and a parent
        // that reads 1 here also sees them in full.
        out.done.store(1);
        if (!quiet)
          std::fprintf(stderr, "%-10s %s %-9s on %-6s opening %d: %d-%d%s  (%.1f / %.1f ms a move)\n",
                       rivalList[std::size_t(game.rival)].c_str(), game.rivalBlue ? "(blue) vs" : "(red)  vs",
                       opponentList[std::size_t(game.opponent)].c_str(), field.label().c_str(), game.opening,
                       out.rivalLands, out.opponentLands, res.fault ? " FAULT" : "",
                       rc.moves ? 1000 * rc.total / rc.moves : 0.0, oc.moves ? 1000 * oc.total / oc.moves : 0.0);
      }
      // Keeps the child from running on into the parent's part, where it would fork workers and
      // print tables of its own. It also skips the exit handlers and the flushing of buffers
      // inherited from the parent.
      std::_Exit(0);
    }
    workers.push_back(pid);
  }
  int failed = 0;
  // All workers are waited for before an outcome is read. One ended by a signal counts as failed,
  // just like one with a nonzero status.
  for (pid_t pid : workers) {
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) ++failed;
  }

  // The tables: won-drawn-lost of each rival against each opponent per field, then
  // the mean and longest time a move of each side.
  struct Tally {
    int won = 0, drawn = 0, lost = 0, missing = 0, faults = 0;
    // Sum of the land differences from the rival's side, over finished games only; divided by
    // their number for the mean in brackets.
    long diff = 0;
    Clock rival, opponent;
  };
  // Keyed by rival, opponent and field index, so both colours and all openings of a pairing fall
  // into one entry.
  std::map<std::tuple<int, int, int>, Tally> tally;
  for (std::size_t g = 0; g < games.size(); ++g) {
    const Game& game = games[g];
    Tally& t = tally[{game.rival, game.opponent, game.field}];
    const Outcome& out = outcomes[g];
    // Such a game adds neither a result nor any time; it only marks its cell as incomplete.
    if (!out.done.load()) {
      ++t.missing;
      continue;
    }
    if (out.fault) ++t.faults;
    const int d = out.rivalLands - out.opponentLands;
    (d > 0 ? t.won : d < 0 ? t.lost : t.drawn) += 1;
    t.diff += d;
    // Times and moves are summed apart, so the mean is over moves and not over games: 10 moves in
    // 1 s and 30 moves in 1 s give 2 s / 40 = 50 ms, not the 66.7 ms between the two games' own
    // means.
    t.rival.total += out.rivalTotal, t.rival.moves += out.rivalMoves;
    t.rival.longest = std::max(t.rival.longest, out.rivalLongest);
    t.opponent.total += out.opponentTotal, t.opponent.moves += out.opponentMoves;
    t.opponent.longest = std::max(t.opponent.longest, out.opponentLongest);
  }

  std::printf("Levels of %s\n", ORV_LEVELS_FROM[0] ? ORV_LEVELS_FROM : "this source tree");
  std::printf("Won-drawn-lost of each rival (%d starts x 2 colours per field; mean land difference in brackets)\n\n", openings);
  std::printf("| rival vs opponent |");
  for (const Field& f : fields) std::printf(" %s |", f.label().c_str());
  std::printf("\n|---|");
  for (std::size_t k = 0; k < fields.size(); ++k) std::printf("---|");
  std::printf("\n");
  for (int r = 0; r < int(rivalList.size()); ++r)
    for (int o = 0; o < int(opponentList.size()); ++o) {
      std::printf("| %s vs %s |", rivalList[std::size_t(r)].c_str(), opponentList[std::size_t(o)].c_str());
      for (int f = 0; f < int(fields.size()); ++f) {
        const Tally& t = tally[{r, o, f}];
        // Games with a fault are included here and missing ones are not. With none played the mean
        // is shown as 0 instead of dividing by zero.
        const int played = t.won + t.drawn + t.lost;
        // The sign is always printed: three won and one lost, with a summed difference of 10, read
        // "3-0-1 (+2.5)".
        std::printf(" %d-%d-%d (%+.1f)%s%s |", t.won, t.drawn, t.lost, played ? double(t.diff) / played : 0.0,
                    t.missing ? " incomplete" : "", t.faults ? " FAULT" : "");
      }
      std::printf("\n");
    }
  std::printf("\nTime a move in ms, mean / longest: rival | opponent\n\n| rival vs opponent |");
  for (const Field& f : fields) std::printf(" %s |", f.label().c_str());
  std::printf("\n|---|");
  for (std::size_t k = 0; k < fields.size(); ++k) std::printf("---|");
  std::printf("\n");
  for (int r = 0; r < int(rivalList.size()); ++r)
    for (int o = 0; o < int(opponentList.size()); ++o) {
      std::printf("| %s vs %s |", rivalList[std::size_t(r)].c_str(), opponentList[std::size_t(o)].c_str());
      for (int f = 0; f < int(fields.size()); ++f) {
        const Tally& t = tally[{r, o, f}];
        // The clocks hold seconds, hence the factor 1000. The bar between the two sides is escaped
        // so that a Markdown table does not split the cell there.
        std::printf(" %.1f / %.0f \\| %.1f / %.0f |", t.rival.moves ? 1000 * t.rival.total / t.rival.moves : 0.0,
                    1000 * t.rival.longest, t.opponent.moves ? 1000 * t.opponent.total / t.opponent.moves : 0.0,
                    1000 * t.opponent.longest);
      }
      std::printf("\n");
    }
  munmap(shared, bytes);
  // Reported only after the tables, so the finished games are still shown when a worker is lost,
  // while the status tells a calling script that the run was not whole.
  if (failed) {
    std::fprintf(stderr, "rivals: %d worker(s) failed\n", failed);
    return 1;
  }
  return 0;
}
