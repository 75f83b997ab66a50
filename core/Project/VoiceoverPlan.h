#pragma once
// Narration over the video: its lines in speaking order, the voice that speaks them and how much
// the other audio is lowered under them. Times are timeline seconds.

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/Metadata/ClickEvent.h"
#include "core/Project/VoiceSettings.h"
#include "core/Project/VoiceoverSegment.h"
#include "core/Util/JSONCoding.h"

namespace vx {

struct VoiceoverPlan {
  static constexpr double kWordsPerSecond = 2.7;
  static constexpr double kMinimumEstimate = 0.4;
  static constexpr double kDefaultDuckAmount = 0.75;
  // Clicks closer together than this share one line of narration.
  static constexpr double kActionMinimumGap = 1.2;

  std::vector<VoiceoverSegment> segments;
  VoiceSettings voice;
  bool ducksOtherAudio = true;
  // Fraction of the level taken from the lowered audio.
  double duckAmount = kDefaultDuckAmount;
  // Kept for the file's sake; nothing reads it.
  bool stretchesVideoToFit = false;

  // Speaking time of a text: its words (pieces between spaces and line feeds) at 2.7 a second,
  // never less than 0.4 s.
  static double estimateDuration(std::string_view text);

  // Places the segments in order from 0, each at its anchor but never before the previous one's
  // end and pause; with a limit, a segment that would end past it is pulled earlier as far as
  // that rule allows. Writes `start` only.
  void layout(std::optional<double> limit);

  // The click times in time order, skipping any less than `minGap` after the last one taken.
  static std::vector<double> actionMoments(std::span<const ClickEvent> clicks, double minGap);

  // Anchors segment i, when it has no anchor, `leadIn` before click moment i (never before 0).
  // Anchored segments keep theirs and use up their moment; the plan is not laid out.
  void alignToActions(std::span<const ClickEvent> clicks, double leadIn);

  // A new segment for each line of the script that is not blank, trimmed of spaces and tabs.
  static std::vector<VoiceoverSegment> segmentsFromScript(std::string_view script);

  // The segments' texts, separated by a blank line.
  std::string script() const;
  // The latest end of the segments, pause included; 0 without segments.
  double totalDuration() const;
  // Some segment with text has no current audio.
  bool needsGeneration() const;

  // Every key is required.
  static VoiceoverPlan decode(const JSONReader& r);
  void encode(JSONWriter& w) const;
  bool operator==(const VoiceoverPlan&) const = default;
};

}  // namespace vx

template <>
struct std::hash<vx::VoiceoverPlan> {
  std::size_t operator()(const vx::VoiceoverPlan& plan) const noexcept;
};
