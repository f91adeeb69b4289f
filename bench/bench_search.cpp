// The computer's search: the fast search against the literal one (every land tried
// with a flood of the field), in the same run, and against one move of the rules on
// the same field, on the positions of bench/SearchBench.h.
//
// At the end a table gives, for each position, both times, the ratio
// reference / fast and the fast search's time in moves (fast / one hod), and the
// positions' signature (every trial count and choice), which a change of the search
// keeps.

#include <benchmark/benchmark.h>

#include "Table.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "SearchBench.h"
#include "game/Search.h"
#include "LiteralSearch.h"

using namespace searchpos;

namespace {

using searchbench::install;
using searchbench::Position;

void fast(benchmark::State& state, const Position* p) {
  install(*p);
  for (auto _ : state) {
    poisk();
    state.PauseTiming();
    GameRecord.BlueToMove ^= 1;
    resmarks();
    state.ResumeTiming();
  }
}

void reference(benchmark::State& state, const Position* p) {
  install(*p);
  for (auto _ : state) {
    literal::poisk();
    state.PauseTiming();
    GameRecord.BlueToMove ^= 1;
    literal::resmarks();
    state.ResumeTiming();
  }
}

// One move of the rules on the same field: the land the search chooses.
void move(benchmark::State& state, const Position* p) {
  install(*p);
  poisk();
  const int c = BestCol, r = BestRow;
  install(*p);
  NullView view;
  for (auto _ : state) {
    hod(view, c, r);
    state.PauseTiming();
    install(*p);
    state.ResumeTiming();
  }
}


}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

  const auto start = std::chrono::steady_clock::now();
  const std::vector<Position> all = searchbench::positions();
  std::fprintf(stderr, "positions built in %.1f s\n",
               std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());

  const std::uint64_t signature = searchbench::signature(all);
  for (const Position& p : all) {
    benchmark::RegisterBenchmark(("search/fast/" + p.name).c_str(), fast, &p)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("search/reference/" + p.name).c_str(), reference, &p)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("search/hod/" + p.name).c_str(), move, &p)->Unit(benchmark::kMillisecond);
  }
  TableReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);

  summary("\n%-20s %12s %14s %12s %14s\n", "position", "fast ms", "reference ms", "ref/fast", "fast/hod");
  for (const Position& p : all) {
    const auto at = [&](const char* kind) {
      return reporter.at(std::string("search/") + kind + "/" + p.name);
    };
    const double f = at("fast"), ref = at("reference"), h = at("hod");
    if (f <= 0) continue;
    summary("%-20s %12.3f %14.3f %12.1f %14.1f\n", p.name.c_str(), f * 1e3, ref * 1e3, ref > 0 ? ref / f : 0.0,
                h > 0 ? f / h : 0.0);
  }
  summary("\nsignature of the positions: %016llx (%s)\n", static_cast<unsigned long long>(signature),
          signature == searchbench::Signature ? "as before" : "changed: every count or choice that moved needs a reason");
  benchmark::Shutdown();
  return 0;
}
