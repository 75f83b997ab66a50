#pragma once
// Our figures beside their floor (what the ffmpeg tool or the bare decoder does in the same run),
// kept by the benchmarks of one program and printed as one Markdown table when the program ends,
// so that the ratios of one run can be read and pasted side by side. Each row also goes to its
// benchmark as counters.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

namespace vx::bench {

// The middle value (the upper one of an even count); 0 for none.
inline double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

class FloorTable {
 public:
  struct Row {
    // "polished 1080p30 H.264 export"
    std::string what;
    // "s of export per s of video"
    std::string unit;
    // What the floor is: "ffmpeg decode + libx264 veryfast, same bit rate".
    std::string floorIs;
    // The ratio ours ÷ floor that meets the target, at most; none for a row that only informs.
    std::optional<double> targetRatio;
    std::optional<double> ours;
    std::optional<double> floor;
    // A condition of its own beside the ratio ("0 dropped"), and whether it holds.
    std::string extra;
    std::optional<bool> extraHolds;
    // Every run's figures, for a benchmark repeated (--benchmark_repetitions, best interleaved with
    // its floor's): ours and floor are then their medians, and the table gives each run's ratio.
    std::vector<double> oursRuns;
    std::vector<double> floorRuns;

    void addOurs(double value) {
      oursRuns.push_back(value);
      ours = median(oursRuns);
    }
    void addFloor(double value) {
      floorRuns.push_back(value);
      floor = median(floorRuns);
    }
    // The ratios of the runs taken in turn, the first of ours over the first floor, and so on.
    std::vector<double> runRatios() const {
      std::vector<double> ratios;
      for (std::size_t k = 0; k < std::min(oursRuns.size(), floorRuns.size()); ++k)
        if (floorRuns[k] > 0) ratios.push_back(oursRuns[k] / floorRuns[k]);
      return ratios;
    }
  };

  ~FloorTable() {
    if (rows_.empty() && notes_.empty()) return;
    std::string out;
    if (!rows_.empty())
      out =
          "\n| figure | unit | ours | floor | ours ÷ floor | target | met |\n|---|---|---|---|---|---|---|\n";
    for (const std::string& key : order_) {
      const Row& r = rows_.at(key);
      const auto ratio = this->ratio(r);
      std::string target = r.targetRatio ? fmt::format("≤ {:.2f}×", *r.targetRatio) : "–";
      if (!r.extra.empty()) target = r.targetRatio ? target + ", " + r.extra : r.extra;
      std::string met = "–";
      if (r.targetRatio || r.extraHolds) {
        const bool ratioMet = !r.targetRatio || (ratio && *ratio <= *r.targetRatio);
        const bool extraMet = r.extraHolds.value_or(true);
        met = !ratio && r.targetRatio ? "not measured" : (ratioMet && extraMet ? "yes" : "**no**");
      }
      out +=
          fmt::format("| {} | {} | {} | {} ({}) | {} | {} | {} |\n", r.what, r.unit, figure(r.ours),
                      figure(r.floor), r.floorIs, ratio ? fmt::format("{:.2f}×", *ratio) : "–", target, met);
    }
    for (const std::string& key : order_) {
      const Row& r = rows_.at(key);
      const std::vector<double> ratios = r.runRatios();
      if (ratios.size() < 2) continue;
      std::string each;
      for (double q : ratios) each += fmt::format("{}{:.2f}×", each.empty() ? "" : ", ", q);
      out += fmt::format("\n{}: the medians of {} runs and {} floors; each run over its floor: {}", r.what,
                         r.oursRuns.size(), r.floorRuns.size(), each);
    }
    for (const std::string& note : notes_) out += "\n" + note;
    std::fputs((out + "\n").c_str(), stderr);
  }

  // A line printed under the table (a per-step split of a frame).
  void note(std::string line) { notes_.push_back(std::move(line)); }

  // The row for `key`, made with these texts on first use; rows print in the order first made.
  Row& row(const std::string& key, std::string what, std::string unit, std::string floorIs,
           std::optional<double> targetRatio = std::nullopt) {
    auto [at, made] = rows_.try_emplace(key);
    if (made) {
      order_.push_back(key);
      at->second.what = std::move(what);
      at->second.unit = std::move(unit);
      at->second.floorIs = std::move(floorIs);
      at->second.targetRatio = targetRatio;
    }
    return at->second;
  }

  static std::optional<double> ratio(const Row& r) {
    if (!r.ours || !r.floor || !(*r.floor > 0)) return std::nullopt;
    return *r.ours / *r.floor;
  }

  // The ratio as a counter of `state`, once both sides are known.
  static void count(benchmark::State& state, const Row& r) {
    if (const auto q = ratio(r)) state.counters["over_floor"] = *q;
    if (r.targetRatio) state.counters["target_ratio"] = *r.targetRatio;
  }

 private:
  static std::string figure(const std::optional<double>& v) {
    if (!v) return "–";
    return *v >= 100 ? fmt::format("{:.0f}", *v) : fmt::format("{:.3g}", *v);
  }

  std::map<std::string, Row> rows_;
  std::vector<std::string> order_;
  std::vector<std::string> notes_;
};

// The program's table.
inline FloorTable& floorTable() {
  static FloorTable table;
  return table;
}

}  // namespace vx::bench
