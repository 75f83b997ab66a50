#pragma once
// A transcript word placed on the timeline; made fresh from the transcript and the clips whenever
// it is asked for, never stored.

#include <cstddef>
#include <functional>

#include "core/Metadata/Hashing.h"
#include "core/Project/TranscriptWord.h"
#include "core/Util/TimeRange.h"

namespace vx {

struct TimelineWord {
  TranscriptWord word;  // with its source times
  TimeRange range;      // timeline seconds; at least 0.02 s long

  bool operator==(const TimelineWord&) const = default;
};

}  // namespace vx

template <>
struct std::hash<vx::TimelineWord> {
  std::size_t operator()(const vx::TimelineWord& w) const noexcept {
    std::size_t seed = std::hash<vx::TranscriptWord>{}(w.word);
    vx::Hashing::combine(seed, std::hash<vx::TimeRange>{}(w.range));
    return seed;
  }
};
