#pragma once
// One caption line with its time span and the timing of each of its words.

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "core/Project/CaptionWord.h"
#include "core/Util/JSONCoding.h"
#include "core/Util/TimeRange.h"
#include "core/Util/UUID.h"

namespace vx {

struct CaptionCue {
  static constexpr double kMinimumDuration = 0.1;

  UUID id;
  double start = 0;  // timeline seconds
  double duration = kMinimumDuration;
  std::string text;                // the whole line, as shown in line mode
  std::vector<CaptionWord> words;  // in reading order; may be empty
  // Made by Auto Polish, which replaces only such cues on a later run.
  bool isAutomatic = false;

  // The value a failed read leaves behind; cues are made with every field.
  CaptionCue() = default;
  // Stores the values as given, except that the duration is raised to 0.1 s (not a number: 0.1).
  CaptionCue(UUID id, double start, double duration, std::string text, std::vector<CaptionWord> words);

  // A negative or undefined duration (possible when read) gives an empty range.
  TimeRange range() const { return TimeRange::make(start, duration); }

  // The five keys of the text are required ("words" may be empty); "isAutomatic" is optional and
  // written only when set, so hand-made cues keep their form. The duration is kept as stored.
  static CaptionCue decode(const JSONReader& r);
  void encode(JSONWriter& w) const;
  bool operator==(const CaptionCue&) const = default;
};

}  // namespace vx

template <>
struct std::hash<vx::CaptionCue> {
  std::size_t operator()(const vx::CaptionCue& cue) const noexcept;
};
