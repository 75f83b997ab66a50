#include "core/Director/CameraDirector/IntentClassifier.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include <fmt/format.h>

namespace vx::IntentClassifier {

namespace {

// Typing: more than kLeastKeys keys, at least kKeysPerSecond, and kKeysPerClick keys per click.
constexpr int kLeastKeys = 3;
constexpr double kKeysPerSecond = 0.8;
constexpr int kKeysPerClick = 4;
constexpr int kLockedKeys = 10;
// Demo: more than one click, or a click every four seconds.
constexpr double kClicksPerSecond = 0.25;
constexpr int kLockedClicks = 6;
constexpr double kLookingAtCamera = 0.6;
constexpr double kLookingAway = 0.3;
constexpr double kPointerMoving = 0.12;

// The hook is looked for before this time; the call to action from these shares of the timeline.
constexpr double kHookBefore = 15;
constexpr double kPhraseFrom = 0.6;
constexpr double kClosingFrom = 0.7;

// A label matches a beat starting less than this far from its own start.
constexpr double kLabelMatch = 0.05;
// Label guards: a hook before this time, a demo with this much pointer travel, a call to action
// from this share of the timeline.
constexpr double kLabelHookBefore = 30;
constexpr double kLabelDemoTravel = 0.03;
constexpr double kLabelCallFrom = 0.5;

constexpr std::string_view kClosing = "Closing call to action";

ClassifiedBeat classified(const Beat& beat, ShotIntent intent, std::string reason, bool locked = false) {
  return {beat, intent, std::move(reason), locked, false};
}

bool isScreenWork(ShotIntent intent) { return intent == ShotIntent::demo || intent == ShotIntent::typing; }

std::string lowerASCII(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

std::optional<std::string_view> phraseIn(const std::string& text) {
  const std::string lower = lowerASCII(text);
  for (std::string_view phrase : ctaPhrases)
    if (lower.find(phrase) != std::string::npos) return phrase;
  return std::nullopt;
}

void closeAfter(std::vector<ClassifiedBeat>& beats, std::size_t j) {
  for (std::size_t i = j + 1; i < beats.size(); ++i) {
    if (beats[i].intent != ShotIntent::explain) continue;
    beats[i].intent = ShotIntent::cta;
    beats[i].reason = kClosing;
  }
}

bool guardHolds(ShotIntent intent, const ClassifiedBeat& c, std::size_t j, std::size_t firstScreen,
                double duration) {
  const Beat& b = c.beat;
  switch (intent) {
    case ShotIntent::hook:
      return j <= firstScreen && b.range.start < kLabelHookBefore;
    case ShotIntent::explain:
      return true;
    case ShotIntent::demo:
    case ShotIntent::typing:
      return b.cursorTravel >= kLabelDemoTravel || b.clicks + b.keys > 0 || b.startsWithSceneChange;
    case ShotIntent::idle:
      return false;
    case ShotIntent::cta:
      return b.range.start >= duration * kLabelCallFrom;
  }
  return false;
}

}  // namespace

ClassifiedBeat rule(const Beat& beat) {
  const double d = std::max(beat.range.duration, 0.01);
  const int k = beat.keys;
  const int c = beat.clicks;
  const double travel = beat.cursorTravel;
  const bool screenChange = beat.startsWithSceneChange;
  const std::optional<double>& looking = beat.lookingAtCamera;
  const bool lookingAway = looking && *looking <= kLookingAway;
  const bool pointerMoving = travel >= kPointerMoving;

  if (k > kLeastKeys && k / d >= kKeysPerSecond && k >= kKeysPerClick * c)
    return classified(beat, ShotIntent::typing, fmt::format("Typing: {} keys", k), k >= kLockedKeys);
  if (c > 1 || c / d >= kClicksPerSecond)
    return classified(beat, ShotIntent::demo, fmt::format("Demo: {} click{}", c, c == 1 ? "" : "s"),
                      c >= kLockedClicks);
  if (beat.isSpeaking()) {
    if (looking && *looking >= kLookingAtCamera)
      return classified(beat, ShotIntent::explain, "Explaining to camera");
    if (pointerMoving && lookingAway)
      return classified(beat, ShotIntent::demo, "Demo: talking through the screen");
    if (pointerMoving) return classified(beat, ShotIntent::demo, "Demo: pointer moving");
    if (screenChange && lookingAway)
      return classified(beat, ShotIntent::demo, "Demo: talking through the screen");
    if (screenChange) return classified(beat, ShotIntent::demo, "Demo: new screen");
    if (lookingAway) return classified(beat, ShotIntent::demo, "Demo: talking through the screen");
    return classified(beat, ShotIntent::explain, "Explaining");
  }
  if (screenChange) return classified(beat, ShotIntent::demo, "Demo: new screen");
  if (pointerMoving) return classified(beat, ShotIntent::demo, "Demo: pointer moving");
  return classified(beat, ShotIntent::idle, "Pause");
}

void markHook(std::vector<ClassifiedBeat>& beats) {
  for (ClassifiedBeat& c : beats) {
    if (isScreenWork(c.intent) || c.beat.range.start >= kHookBefore) return;
    if (c.intent != ShotIntent::explain) continue;
    const std::optional<double>& looking = c.beat.lookingAtCamera;
    c.intent = ShotIntent::hook;
    c.reason = fmt::format("Hook: speaking{}, no screen activity",
                           looking && *looking >= kLookingAtCamera ? " to camera" : "");
    return;
  }
}

void markCallToAction(std::vector<ClassifiedBeat>& beats, double duration) {
  std::vector<std::size_t> candidates;
  for (std::size_t i = 0; i < beats.size(); ++i) {
    const ClassifiedBeat& c = beats[i];
    if (c.beat.isSpeaking() && !c.isLocked &&
        (c.intent == ShotIntent::explain || c.intent == ShotIntent::idle))
      candidates.push_back(i);
  }
  if (candidates.empty()) return;

  for (auto it = candidates.rbegin(); it != candidates.rend(); ++it) {
    ClassifiedBeat& c = beats[*it];
    if (!(c.beat.range.start >= kPhraseFrom * duration)) continue;
    const auto phrase = phraseIn(c.beat.text);
    if (!phrase) continue;
    c.intent = ShotIntent::cta;
    c.reason = fmt::format("Call to action: \u201C{}\u201D", *phrase);
    closeAfter(beats, *it);
    return;
  }

  ClassifiedBeat& last = beats[candidates.back()];
  if (!(last.beat.range.start >= kClosingFrom * duration)) return;
  last.intent = ShotIntent::cta;
  last.reason = kClosing;
  closeAfter(beats, candidates.back());
}

void apply(std::span<const BeatLabel> labels, std::vector<ClassifiedBeat>& beats, double duration) {
  if (labels.empty() || beats.empty()) return;
  const auto screen = std::find_if(beats.begin(), beats.end(),
                                   [](const ClassifiedBeat& c) { return isScreenWork(c.intent); });
  const auto firstScreen = static_cast<std::size_t>(screen - beats.begin());

  // The labels by start, so that each beat finds its matches by a search rather than a walk over
  // every label; among the matches the first in list order counts.
  std::vector<std::size_t> byStart(labels.size());
  for (std::size_t i = 0; i < labels.size(); ++i) byStart[i] = i;
  std::stable_sort(byStart.begin(), byStart.end(),
                   [&](std::size_t a, std::size_t b) { return labels[a].start < labels[b].start; });

  for (std::size_t j = 0; j < beats.size(); ++j) {
    ClassifiedBeat& c = beats[j];
    if (c.isLocked || !c.beat.isSpeaking()) continue;
    const double start = c.beat.range.start;
    auto it = std::lower_bound(byStart.begin(), byStart.end(), start - kLabelMatch,
                               [&](std::size_t i, double t) { return labels[i].start < t; });
    std::optional<std::size_t> match;
    for (; it != byStart.end() && labels[*it].start - start < kLabelMatch; ++it)
      if (std::fabs(labels[*it].start - start) < kLabelMatch && (!match || *it < *match)) match = *it;
    if (!match) continue;
    const ShotIntent intent = labels[*match].intent;
    if (intent == c.intent || !guardHolds(intent, c, j, firstScreen, duration)) continue;
    c.intent = intent;
    c.reason = "On-device AI: " + lowerASCII(displayName(intent));
    c.fromModel = true;
  }
}

std::vector<ClassifiedBeat> classify(std::span<const Beat> beats, double duration,
                                     std::span<const BeatLabel> labels) {
  std::vector<ClassifiedBeat> out;
  out.reserve(beats.size());
  for (const Beat& b : beats) out.push_back(rule(b));
  markHook(out);
  markCallToAction(out, duration);
  apply(labels, out, duration);
  return out;
}

}  // namespace vx::IntentClassifier
