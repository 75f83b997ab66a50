#include "core/Director/DirectorReport.h"

#include <fmt/format.h>

#include <string_view>

#include "core/Metadata/Hashing.h"

namespace vx {

namespace {

constexpr std::string_view kNothingChanged = "Applied polish defaults";
constexpr std::string_view kSilenceNeedsMicrophone = "Skipped silence detection: no microphone levels";

// "Added 1 zoom", "Added 2 zooms".
std::string counted(std::string_view verb, std::int64_t n, std::string_view noun) {
  return fmt::format("{} {} {}{}", verb, n, noun, n == 1 ? "" : "s");
}

}  // namespace

std::vector<std::string> DirectorReport::summaryLines() const {
  std::vector<std::string> lines;
  if (zoomsAdded >= 1) lines.push_back(counted("Added", zoomsAdded, "zoom"));
  if (cursorSamplesSmoothed > 0) lines.emplace_back("Smoothed cursor path");
  if (clicksDetected > 0) lines.push_back(counted("Highlighted", clicksDetected, "click"));
  if (silencesFound > 0) lines.push_back(fmt::format("Found {:.1f}s of silence", silenceSecondsRemovable));
  if (silenceSkippedWithoutMicrophone) lines.emplace_back(kSilenceNeedsMicrophone);
  if (overlaysAdded > 0) lines.push_back(counted("Added", overlaysAdded, "overlay"));
  if (captionCues >= 1) lines.push_back(fmt::format("Generated {} caption lines", captionCues));
  if (lines.empty()) lines.emplace_back(kNothingChanged);
  return lines;
}

DirectorReport DirectorReport::decode(const JSONReader& r) {
  DirectorReport report;
  report.zoomsAdded = r.value<std::int64_t>("zoomsAdded", 0);
  report.clicksDetected = r.value<std::int64_t>("clicksDetected", 0);
  report.cursorSamplesSmoothed = r.value<std::int64_t>("cursorSamplesSmoothed", 0);
  report.silencesFound = r.value<std::int64_t>("silencesFound", 0);
  report.silenceSecondsRemovable = r.value<double>("silenceSecondsRemovable", 0);
  report.overlaysAdded = r.value<std::int64_t>("overlaysAdded", 0);
  report.captionCues = r.value<std::int64_t>("captionCues", 0);
  report.silenceSkippedWithoutMicrophone = r.value<bool>("silenceSkippedWithoutMicrophone", false);
  return report;
}

void DirectorReport::encode(JSONWriter& w) const {
  w.set("zoomsAdded", zoomsAdded);
  w.set("clicksDetected", clicksDetected);
  w.set("cursorSamplesSmoothed", cursorSamplesSmoothed);
  w.set("silencesFound", silencesFound);
  w.set("silenceSecondsRemovable", silenceSecondsRemovable);
  w.set("overlaysAdded", overlaysAdded);
  w.set("captionCues", captionCues);
  w.set("silenceSkippedWithoutMicrophone", silenceSkippedWithoutMicrophone);
}

}  // namespace vx

std::size_t std::hash<vx::DirectorReport>::operator()(const vx::DirectorReport& report) const noexcept {
  using namespace vx::Hashing;
  std::size_t seed = std::hash<std::int64_t>{}(report.zoomsAdded);
  combine(seed, std::hash<std::int64_t>{}(report.clicksDetected));
  combine(seed, std::hash<std::int64_t>{}(report.cursorSamplesSmoothed));
  combine(seed, std::hash<std::int64_t>{}(report.silencesFound));
  combine(seed, ofDouble(report.silenceSecondsRemovable));
  combine(seed, std::hash<std::int64_t>{}(report.overlaysAdded));
  combine(seed, std::hash<std::int64_t>{}(report.captionCues));
  combine(seed, report.silenceSkippedWithoutMicrophone);
  return seed;
}
