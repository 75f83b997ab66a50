#pragma once
// Small projects for the camera director's tests: a timeline of one clip, words, clicks and keys.

#include <string>
#include <utility>
#include <vector>

#include "core/Project/DemoProject.h"

namespace vx::testing {

// One clip playing the recording from 0 for `duration` seconds.
inline DemoProject projectOf(double duration) {
  DemoProject p;
  p.timeline = Timeline("recording.mov", duration);
  p.metadata.duration = duration;
  return p;
}

inline TimelineWord timelineWord(std::string text, double start, double end) {
  return {TranscriptWord(UUID::random(), std::move(text), start, end, 1), {start, end - start}};
}

struct SpokenWord {
  std::string text;
  double start;
  double end;
};

inline void say(DemoProject& p, const std::vector<SpokenWord>& words) {
  std::vector<TranscriptWord> said;
  for (const SpokenWord& w : words) said.emplace_back(UUID::random(), w.text, w.start, w.end, 1);
  Transcript transcript;
  transcript.words = CowVector<TranscriptWord>(std::move(said));
  p.transcript = std::move(transcript);
}

inline void click(DemoProject& p, double t) {
  p.metadata.clicks.mutate().emplace_back(UUID::random(), t, UnitPoint2{0.5, 0.5}, MouseButton::left);
}

inline void press(DemoProject& p, double t) {
  p.metadata.keystrokes.mutate().emplace_back(UUID::random(), t, std::vector<std::string>{"•"}, false);
}

}  // namespace vx::testing
