#pragma once
// The captions of a project: the cues and the look they share, the three functions of time the
// renderer asks of them on every frame, and the builder that times a narration script as cues.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Project/CaptionAnimation.h"
#include "core/Project/CaptionCue.h"
#include "core/Project/CaptionFont.h"
#include "core/Project/CaptionReveal.h"
#include "core/Project/CaptionStyle.h"
#include "core/Project/RGBAColor.h"
#include "core/Util/CowVector.h"
#include "core/Util/JSONCoding.h"
#include "core/Util/UnitPoint2.h"

namespace vx {

struct CaptionTrack {
  // "#FFD166".
  static constexpr RGBAColor kDefaultHighlightColor{1, 209 / 255.0, 102 / 255.0, 1};
  // Black at 60 %.
  static constexpr RGBAColor kDefaultPlateColor{0, 0, 0, 0.6};
  // A cue eases in over its first 0.22 s.
  static constexpr double kEntranceDuration = 0.22;

  // The member values are the default track.
  bool isEnabled = false;
  CaptionStyle style = CaptionStyle::minimal;
  CowVector<CaptionCue> cues;      // in no required order; shared between copies until changed
  UnitPoint2 position{0.5, 0.88};  // centre of the caption, canvas unit coordinates
  double fontSize = 0.042;         // fraction of the canvas height
  RGBAColor color = RGBAColor::white();
  RGBAColor highlightColor = kDefaultHighlightColor;
  std::optional<RGBAColor> backgroundColor = kDefaultPlateColor;  // absent: no plate
  CaptionReveal reveal = CaptionReveal::line;
  CaptionAnimation animation = CaptionAnimation::appear;
  CaptionFont font = CaptionFont::system;

  // The first cue in list order whose range holds `at` (start included, end excluded), whatever
  // its start, or nothing. `isEnabled` is the caller's business.
  const CaptionCue* cue(double at) const;
  // In word mode, the words that have started by `at` (every one of them, in list order, not only
  // a leading run), or the first word when none has; otherwise the cue's text.
  std::string visibleText(const CaptionCue& cue, double at) const;
  // 0…1 over the cue's first 0.22 s, easing out; always 1 with `appear`.
  double entrance(const CaptionCue& cue, double at) const;

  // Cues with word timings for a script spoken from `start` for `duration` seconds: lines of at
  // most `maxCharacters` characters (a longer word stands alone), closed early at a sentence end
  // past half the limit; the lines share the duration by their number of words, and the words of
  // a line share its time equally. Words are separated by spaces and line feeds only.
  static std::vector<CaptionCue> cuesFromScript(std::string_view script, double start, double duration,
                                                std::int64_t maxCharacters);

  // Every key is optional and takes the default track's value when missing or null, except that a
  // null "backgroundColor" means no plate. Written with every key, a missing plate as null.
  static CaptionTrack decode(const JSONReader& r);
  void encode(JSONWriter& w) const;
  bool operator==(const CaptionTrack&) const = default;
};

}  // namespace vx

template <>
struct std::hash<vx::CaptionTrack> {
  std::size_t operator()(const vx::CaptionTrack& track) const noexcept;
};
