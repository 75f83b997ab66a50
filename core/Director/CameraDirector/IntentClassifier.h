#pragma once
// Giving every beat a shot intent with its reason: a rule table over the beat's measures, then the
// story passes (the hook near the start, the call to action near the end), then the labels of an
// on-device labeller where guards keep them plausible.

#include <array>
#include <span>
#include <string_view>
#include <vector>

#include "core/Director/CameraDirector/Beat.h"
#include "core/Director/CameraDirector/BeatLabel.h"
#include "core/Director/CameraDirector/ClassifiedBeat.h"

namespace vx::IntentClassifier {

// Searched in this order, in the lower-cased text of a beat.
inline constexpr std::array<std::string_view, 17> ctaPhrases = {
    "sign up",     "try it",     "try vexmara",  "link below", "link in",   "download",
    "get started", "subscribe",  "check it out", "head to",    "head over", "visit",
    "join",        "free trial", "start your",   "grab it",    "go to"};

// One classified beat per beat, in order. `duration` is the timeline's; `labels` may be empty.
std::vector<ClassifiedBeat> classify(std::span<const Beat> beats, double duration,
                                     std::span<const BeatLabel> labels);

// The first row of the rule table that applies to the beat.
ClassifiedBeat rule(const Beat& beat);

// The first spoken explanation before any screen work and within the first 15 s becomes the hook.
void markHook(std::vector<ClassifiedBeat>& beats);

// A late spoken beat that says a call-to-action phrase, or else the last spoken beat when it is
// late enough, becomes the call to action, and the explanations after it close the ask.
void markCallToAction(std::vector<ClassifiedBeat>& beats, double duration);

// Each unlocked spoken beat takes the intent of the first label within 0.05 s of its start, when
// that intent's guard holds; idle labels never apply.
void apply(std::span<const BeatLabel> labels, std::vector<ClassifiedBeat>& beats, double duration);

}  // namespace vx::IntentClassifier
