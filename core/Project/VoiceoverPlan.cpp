#include "core/Project/VoiceoverPlan.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/Metadata/Hashing.h"

namespace vx {

double VoiceoverPlan::estimateDuration(std::string_view text) {
  std::size_t words = 0;
  bool inWord = false;
  for (const char c : text) {
    const bool separator = c == ' ' || c == '\n';
    if (!separator && !inWord) ++words;
    inWord = !separator;
  }
  return std::max(static_cast<double>(words) / kWordsPerSecond, kMinimumEstimate);
}

void VoiceoverPlan::layout(std::optional<double> limit) {
  double cursor = 0;
  for (VoiceoverSegment& segment : segments) {
    const double d = segment.duration();
    double s = std::max(segment.anchor ? *segment.anchor : cursor, cursor);
    if (limit && s + d > *limit) s = std::max(cursor, std::min(s, std::max(0.0, *limit - d)));
    segment.start = s;
    cursor = s + d + segment.trailingPause;
  }
}

std::vector<double> VoiceoverPlan::actionMoments(std::span<const ClickEvent> clicks, double minGap) {
  std::vector<double> times;
  times.reserve(clicks.size());
  for (const ClickEvent& click : clicks) times.push_back(click.t);
  // Undefined times sort last, so the comparison stays a strict weak order.
  std::stable_sort(times.begin(), times.end(),
                   [](double a, double b) { return a < b || (!std::isnan(a) && std::isnan(b)); });
  std::vector<double> moments;
  for (const double t : times) {
    if (moments.empty() || t - moments.back() >= minGap) moments.push_back(t);
  }
  return moments;
}

void VoiceoverPlan::alignToActions(std::span<const ClickEvent> clicks, double leadIn) {
  const std::vector<double> moments = actionMoments(clicks, kActionMinimumGap);
  for (std::size_t i = 0; i < segments.size(); ++i) {
    if (segments[i].anchor) continue;
    if (i >= moments.size()) break;
    segments[i].anchor = std::max(moments[i] - leadIn, 0.0);
  }
}

std::vector<VoiceoverSegment> VoiceoverPlan::segmentsFromScript(std::string_view script) {
  std::vector<VoiceoverSegment> result;
  std::size_t lineStart = 0;
  while (lineStart <= script.size()) {
    std::size_t lineEnd = script.find('\n', lineStart);
    if (lineEnd == std::string_view::npos) lineEnd = script.size();
    std::string_view line = script.substr(lineStart, lineEnd - lineStart);
    const std::size_t first = line.find_first_not_of(" \t");
    if (first != std::string_view::npos) {
      line = line.substr(first, line.find_last_not_of(" \t") - first + 1);
      result.push_back(VoiceoverSegment::line(std::string(line)));
    }
    lineStart = lineEnd + 1;
  }
  return result;
}

std::string VoiceoverPlan::script() const {
  std::string text;
  for (std::size_t i = 0; i < segments.size(); ++i) {
    if (i > 0) text += "\n\n";
    text += segments[i].text;
  }
  return text;
}

double VoiceoverPlan::totalDuration() const {
  if (segments.empty()) return 0;
  double latest = segments.front().end();
  for (const VoiceoverSegment& segment : segments) latest = std::max(latest, segment.end());
  return latest;
}

bool VoiceoverPlan::needsGeneration() const {
  return std::ranges::any_of(
      segments, [](const VoiceoverSegment& s) { return !s.text.empty() && (!s.audioAsset || s.isDirty); });
}

VoiceoverPlan VoiceoverPlan::decode(const JSONReader& r) {
  VoiceoverPlan p;
  p.segments = r.required<std::vector<VoiceoverSegment>>("segments");
  p.voice = r.required<VoiceSettings>("voice");
  p.ducksOtherAudio = r.required<bool>("ducksOtherAudio");
  p.duckAmount = r.required<double>("duckAmount");
  p.stretchesVideoToFit = r.required<bool>("stretchesVideoToFit");
  return p;
}

void VoiceoverPlan::encode(JSONWriter& w) const {
  w.set("segments", segments);
  w.set("voice", voice);
  w.set("ducksOtherAudio", ducksOtherAudio);
  w.set("duckAmount", duckAmount);
  w.set("stretchesVideoToFit", stretchesVideoToFit);
}

}  // namespace vx

std::size_t std::hash<vx::VoiceoverPlan>::operator()(const vx::VoiceoverPlan& plan) const noexcept {
  using namespace vx::Hashing;
  std::size_t seed = plan.segments.size();
  for (const vx::VoiceoverSegment& segment : plan.segments)
    combine(seed, std::hash<vx::VoiceoverSegment>{}(segment));
  combine(seed, std::hash<vx::VoiceSettings>{}(plan.voice));
  combine(seed, plan.ducksOtherAudio);
  combine(seed, ofDouble(plan.duckAmount));
  combine(seed, plan.stretchesVideoToFit);
  return seed;
}
