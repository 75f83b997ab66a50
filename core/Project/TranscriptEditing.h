#pragma once
// Editing the video by editing what was said: deleting words cuts the video under them, fillers and
// long pauses go in one command, a typed correction replaces words, and captions are built from the
// words. The transcript stays in source time and never moves; the cuts go through the ripple delete
// in timeline time, and words whose source time no longer plays drop out of the placed words.

#include <cstdint>
#include <span>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "core/Project/CaptionCue.h"
#include "core/Project/TimelineWord.h"
#include "core/Util/TimeRange.h"
#include "core/Util/UUID.h"

namespace vx {
struct DemoProject;
}  // namespace vx

namespace vx::TranscriptEditing {

// The settings the editor and the agent use unless told otherwise.
constexpr std::int64_t kCaptionCharacters = 42;
constexpr double kCaptionBreakOnPause = 0.7;
constexpr double kLongPause = 0.8;
constexpr double kPauseKept = 0.35;

// The same list as DemoProject::timelineWords(): each word that starts where a clip plays, with
// its timeline range (at least 0.02 s), in transcript order. The clips are looked up through an
// index of their source spans, so the cost grows with words + clips, not their product.
std::vector<TimelineWord> timelineWords(const DemoProject& project);

// Cuts out each run of neighbouring placed words whose ids are all in `ids`, with the pause after it
// up to 0.08 s before the next word, each end moved to the quietest moment near it. Ids of words
// that do not play are ignored.
void deleteWords(DemoProject& project, const std::unordered_set<UUID>& ids);

// Cuts out the ranges (timeline time) as one set: joined where they overlap or nearly touch, the
// latest first, so that the others keep their times; cuts of 0.01 s or shorter are skipped.
void removeRanges(DemoProject& project, std::span<const TimeRange> ranges);

// Replaces the words of `ids` by the words of `text` (split at white space), sharing the old words'
// span by their lengths in characters, each with a new id and a confidence of at least 1. The
// timeline is not touched; captions that have cues are rebuilt. Gives the new ids in order; no
// transcript, no matching word or a blank text change nothing and give none.
std::vector<UUID> replaceTranscriptText(DemoProject& project, const std::unordered_set<UUID>& ids,
                                        std::string_view text);

// Caption cues of the placed words without fillers: a cue closes before a pause longer than
// `breakOnPause`, before it would pass `maxCharacters`, and after a sentence end once it holds more
// than a third of that. Each cue lasts at least 0.4 s and reaches up to 1 s towards the next.
std::vector<CaptionCue> captionCuesFromTranscript(const DemoProject& project, std::int64_t maxCharacters,
                                                  double breakOnPause);

// The timeline ranges of the filler words and of the sounds that were not words, by start.
std::vector<TimeRange> fillerRanges(const DemoProject& project);
// Only the words the transcript holds as fillers, by start: what the editor offers to remove. A
// sound the recogniser could not read is as often a mumbled word inside speech as an "um", so
// cutting it would cut speech.
std::vector<TimeRange> fillerWordRanges(const DemoProject& project);
void removeFillers(DemoProject& project);

// The gaps between neighbouring placed words longer than `threshold`, in word order.
std::vector<TimeRange> longPauses(const DemoProject& project, double threshold);
// Shortens each long pause to `keep` seconds, half on each side, unless that saves 0.05 s or less.
void tightenPauses(DemoProject& project, double threshold, double keep);

}  // namespace vx::TranscriptEditing
