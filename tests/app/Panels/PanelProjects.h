#pragma once
// Projects the panel tests work on: words placed on a plain timeline, typing, and an intro card.

#include <string>
#include <vector>

#include "core/Project/DemoProject.h"

namespace vx::testing {

struct PanelWord {
  std::string text;
  double start;
  double end;
  float confidence = 0.9f;
};

// A project of `length` seconds of one clip at normal speed, with the words as its transcript.
inline DemoProject wordsProject(const std::vector<PanelWord>& words, double length = 60) {
  DemoProject p;
  p.id = UUID::random();
  p.name = "Words";
  p.timeline.clips = {VideoClip(UUID::random(), "recording.mov", 0, 0, length, 1, 0, false)};
  p.assetDurations = {{"recording.mov", length}};
  p.metadata.duration = length;
  Transcript t;
  std::vector<TranscriptWord> list;
  for (const auto& w : words) list.emplace_back(UUID::random(), w.text, w.start, w.end, w.confidence);
  t.words = list;
  p.transcript = t;
  return p;
}

// Typed keys every `step` seconds from `from` to `to`.
inline void addTyping(DemoProject& p, double from, double to, double step = 0.2) {
  std::vector<KeystrokeEvent> keys = p.metadata.keystrokes;
  for (double t = from; t <= to + 1e-9; t += step)
    keys.emplace_back(UUID::random(), t, std::vector<std::string>{"a"}, false);
  p.metadata.keystrokes = keys;
}

inline void addIntro(DemoProject& p, double seconds) {
  TitleCard card;
  card.text = "Welcome";
  card.duration = seconds;
  p.intro = card;
}

}  // namespace vx::testing
