#pragma once

// The reporter of our benchmark programs: the runs are shown as Google Benchmark's
// standard flags ask (--benchmark_format=console|json|csv, --benchmark_color, on
// standard output), and the time per iteration of every run is kept for the
// program's own summary table, which goes to standard error so that the standard
// output stays what the format promises.

#include <benchmark/benchmark.h>

#include <cstdarg>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

class TableReporter : public benchmark::BenchmarkReporter {
 public:
  // The reporter that the flags choose (the library keeps it).
  TableReporter() : display_(benchmark::CreateDefaultDisplayReporter()) {}

  bool ReportContext(const Context& context) override { return display_->ReportContext(context); }
  void ReportRuns(const std::vector<Run>& runs) override {
    display_->ReportRuns(runs);
    for (const Run& run : runs)
      if (run.iterations > 0 && run.run_type == Run::RT_Iteration && !run.error_occurred)
        seconds[baseName(run.benchmark_name())] = run.real_accumulated_time / double(run.iterations);
  }
  void Finalize() override { display_->Finalize(); }

  // Seconds per iteration of a run, 0 when it did not run.
  double at(const std::string& name) const {
    const auto it = seconds.find(name);
    return it == seconds.end() ? 0.0 : it->second;
  }
  // The name of a run without the settings that the library adds to it
  // ("/min_time:0.050", "/repeats:3", ...).
  static std::string baseName(std::string name) {
    for (const char* suffix : {"/min_time:", "/repeats:", "/iterations:", "/real_time", "/manual_time"}) {
      const auto at = name.find(suffix);
      if (at != std::string::npos) name.erase(at);
    }
    return name;
  }
  std::map<std::string, double> seconds;

 private:
  benchmark::BenchmarkReporter* display_;
};

// A line of a summary table, on standard error.
[[gnu::format(printf, 1, 2)]] inline void summary(const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  std::vfprintf(stderr, format, args);
  va_end(args);
}
