#include "core/Project/TranscriptEditing.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>
#include <string>

#include "core/Project/DemoProject.h"
#include "core/Project/RippleEditing.h"
#include "core/Project/SourceClipIndex.h"
#include "core/Util/Graphemes.h"

namespace vx::TranscriptEditing {

namespace {

// A word's end is placed from a millisecond before it, so a word that ends on a cut keeps its clip.
constexpr double kWordEndLead = 0.001;
constexpr double kShortestWordRange = 0.02;

// Deleting words: the pause after them goes up to this much before the next word, and each end
// of the cut looks for quiet in a window of source time around it.
constexpr double kPauseLeftBeforeNextWord = 0.08;
constexpr double kStartWindowBefore = 0.12;
constexpr double kStartWindowPreviousOverlap = 0.04;  // how far into the previous word's end
constexpr double kStartWindowAfter = 0.03;
constexpr double kEndWindowBefore = 0.03;
constexpr double kEndWindowAfter = 0.14;
constexpr double kEndWindowNextOverlap = 0.13;  // how far into the next word

constexpr double kShortestRemoval = 0.01;

constexpr double kShortestReplacedSpan = 0.05;
constexpr float kTypedConfidence = 1;

constexpr double kShortestCaption = 0.4;
constexpr double kLongestCaptionReach = 1;

constexpr double kShortestPauseSaving = 0.05;

// Cuts and splits leave a clip's source end a few rounding steps from the time it was cut at. A
// clip that holds a source time for less than this no longer plays what starts there.
constexpr double kPlayedTolerance = 1e-6;

// The clip that plays source time `source` and what follows it, or none.
const VideoClip* clipPlayingFrom(const SourceClipIndex& clips, double source) {
  const VideoClip* clip = clips.clipHolding(source);
  if (clip != nullptr && clip->sourceStart + clip->sourceSpan() - source <= kPlayedTolerance)
    clip = clips.clipHolding(source + kPlayedTolerance);
  return clip;
}

struct PlacedWord {
  TimelineWord placed;
  const VideoClip* clip;  // the clip that plays the word's start
};

std::vector<PlacedWord> placeWords(const DemoProject& project, const SourceClipIndex& clips) {
  std::vector<PlacedWord> placed;
  if (!project.transcript) return placed;
  const std::vector<TranscriptWord>& words = project.transcript->words.get();
  placed.reserve(words.size());
  for (const TranscriptWord& word : words) {
    const VideoClip* clip = clipPlayingFrom(clips, word.start);
    if (clip == nullptr) continue;
    const auto end = clips.timelineTime(std::max(word.start, word.end - kWordEndLead));
    if (!end) continue;
    const double start = clip->start + (word.start - clip->sourceStart) / clip->speed;
    placed.push_back({{word, {start, std::max(kShortestWordRange, *end - start)}}, clip});
  }
  return placed;
}

// The quietest moment of lower…upper (source seconds) that `clip` plays, as the timeline time at
// which the clip plays it. The same material may also play in another clip; the cut belongs to the
// clip it was made in, so no other clip is asked.
std::optional<double> quietestIn(const Transcript& transcript, const VideoClip& clip, double lower,
                                 double upper) {
  lower = std::max(lower, clip.sourceStart);
  upper = std::min(upper, clip.sourceStart + clip.sourceSpan());
  if (!(lower <= upper)) return std::nullopt;
  const auto quiet = transcript.quietest(lower, upper);
  if (!quiet) return std::nullopt;
  // The middle of an envelope byte may lie a few milliseconds outside the window.
  const double at = clip.start + (*quiet - clip.sourceStart) / clip.speed;
  return std::min(std::max(at, clip.start), clip.end());
}

// The cut that removes the run first…last with the pause after it, its ends moved into quiet.
std::optional<TimeRange> cutUnderRun(const DemoProject& project, const PlacedWord& first,
                                     const PlacedWord& last, const PlacedWord* previous,
                                     const PlacedWord* next) {
  const Transcript& transcript = *project.transcript;
  double start = first.placed.range.start;
  const double lastEnd = last.placed.range.end();
  double end = lastEnd;
  if (next) end = std::max(end, next->placed.range.start - kPauseLeftBeforeNextWord);

  const TranscriptWord& firstWord = first.placed.word;
  double lower = firstWord.start - kStartWindowBefore;
  if (previous) lower = std::max(lower, previous->placed.word.end - kStartWindowPreviousOverlap);
  if (const auto quiet = quietestIn(transcript, *first.clip, lower, firstWord.start + kStartWindowAfter)) {
    start = *quiet;
  }

  // The end's source time, through the clip that plays it: the last word's clip, converted at its
  // speed, unless the pause after the words reaches into a later clip.
  const VideoClip* endClip = last.clip;
  std::optional<double> sourceEnd;
  if (end <= endClip->end()) {
    sourceEnd = last.placed.word.end + (end - lastEnd) * endClip->speed;
  } else if ((endClip = project.timeline.clip(end))) {
    sourceEnd = endClip->sourceTime(end);
  }
  if (sourceEnd) {
    double upper = *sourceEnd + kEndWindowAfter;
    if (next) upper = std::min(upper, next->placed.word.start + kEndWindowNextOverlap);
    if (const auto quiet = quietestIn(transcript, *endClip, *sourceEnd - kEndWindowBefore, upper))
      end = *quiet;
  }

  if (!(end > start)) return std::nullopt;
  return TimeRange{start, end - start};
}

// The pieces of `text` between white space (any Unicode white space, line breaks included).
std::vector<std::string> tokens(std::string_view text) {
  std::vector<std::string> pieces;
  std::string current;
  const auto length = static_cast<std::int32_t>(std::min<std::size_t>(text.size(), INT32_MAX));
  for (std::int32_t i = 0; i < length;) {
    const std::int32_t begin = i;
    UChar32 c;
    U8_NEXT(text.data(), i, length, c);
    if (c >= 0 && u_isUWhiteSpace(c)) {
      if (!current.empty()) pieces.push_back(std::move(current));
      current.clear();
    } else {
      current.append(text.substr(static_cast<std::size_t>(begin), static_cast<std::size_t>(i - begin)));
    }
  }
  if (!current.empty()) pieces.push_back(std::move(current));
  return pieces;
}

bool endsSentence(std::string_view text) {
  return text.ends_with('.') || text.ends_with('?') || text.ends_with('!');
}

CaptionCue cueOf(std::span<const TimelineWord> group) {
  const double start = group.front().range.start;
  std::string text;
  std::vector<CaptionWord> words;
  words.reserve(group.size());
  for (const TimelineWord& w : group) {
    if (!text.empty()) text += ' ';
    text += w.word.text;
    words.push_back({w.word.text, w.range.start, w.range.end()});
  }
  return CaptionCue(UUID::random(), start, std::max(kShortestCaption, group.back().range.end() - start),
                    std::move(text), std::move(words));
}

}  // namespace

std::vector<TimelineWord> timelineWords(const DemoProject& project) {
  const SourceClipIndex clips(project.timeline.clips);
  std::vector<TimelineWord> words;
  std::vector<PlacedWord> placed = placeWords(project, clips);
  words.reserve(placed.size());
  for (PlacedWord& p : placed) words.push_back(std::move(p.placed));
  return words;
}

void deleteWords(DemoProject& project, const std::unordered_set<UUID>& ids) {
  if (ids.empty()) return;
  const SourceClipIndex clips(project.timeline.clips);
  const std::vector<PlacedWord> words = placeWords(project, clips);
  const auto chosen = [&](std::size_t i) { return ids.contains(words[i].placed.word.id); };

  std::vector<TimeRange> cuts;
  for (std::size_t i = 0; i < words.size();) {
    if (!chosen(i)) {
      ++i;
      continue;
    }
    std::size_t last = i;
    while (last + 1 < words.size() && chosen(last + 1)) ++last;
    const PlacedWord* previous = i > 0 ? &words[i - 1] : nullptr;
    const PlacedWord* next = last + 1 < words.size() ? &words[last + 1] : nullptr;
    if (const auto cut = cutUnderRun(project, words[i], words[last], previous, next)) cuts.push_back(*cut);
    i = last + 1;
  }
  // The clips the words point into change from here on.
  removeRanges(project, cuts);
}

void removeRanges(DemoProject& project, std::span<const TimeRange> ranges) {
  const std::vector<TimeRange> joined = TimeRange::merged(ranges);
  // The latest first: cutting it leaves the times of the earlier ones as they are.
  for (auto it = joined.rbegin(); it != joined.rend(); ++it) {
    if (it->duration > kShortestRemoval) RippleEditing::removeTimeRange(project, *it);
  }
}

std::vector<UUID> replaceTranscriptText(DemoProject& project, const std::unordered_set<UUID>& ids,
                                        std::string_view text) {
  if (!project.transcript) return {};
  const std::vector<TranscriptWord>& words = project.transcript->words.get();
  std::vector<const TranscriptWord*> selected;
  for (const TranscriptWord& w : words) {
    if (ids.contains(w.id)) selected.push_back(&w);
  }
  if (selected.empty()) return {};
  const std::vector<std::string> pieces = tokens(text);
  if (pieces.empty()) return {};

  const double spanStart = selected.front()->start;
  const double spanEnd = std::max(selected.back()->end, spanStart + kShortestReplacedSpan);
  float confidence = selected.front()->confidence;
  for (const TranscriptWord* w : selected) confidence = std::min(confidence, w->confidence);
  confidence = std::max(kTypedConfidence, confidence);

  std::vector<double> weights;
  double total = 0;
  for (const std::string& piece : pieces) {
    weights.push_back(std::max<double>(1, static_cast<double>(Graphemes::count(piece))));
    total += weights.back();
  }
  std::vector<TranscriptWord> made;
  std::vector<UUID> madeIDs;
  double before = 0;  // weight of the pieces before this one
  for (std::size_t k = 0; k < pieces.size(); ++k) {
    const double start = spanStart + (spanEnd - spanStart) * before / total;
    before += weights[k];
    const double end = k + 1 == pieces.size() ? spanEnd : spanStart + (spanEnd - spanStart) * before / total;
    made.emplace_back(UUID::random(), pieces[k], start, end, confidence);
    madeIDs.push_back(made.back().id);
  }

  std::vector<TranscriptWord> kept;
  kept.reserve(words.size() - selected.size() + made.size());
  for (const TranscriptWord& w : words) {
    if (!ids.contains(w.id)) kept.push_back(w);
  }
  const auto at =
      std::find_if(kept.begin(), kept.end(), [&](const TranscriptWord& w) { return w.start >= spanStart; });
  kept.insert(at, made.begin(), made.end());
  project.transcript->words.assign(std::move(kept));

  if (!project.captions.cues.empty()) {
    project.captions.cues = captionCuesFromTranscript(project, kCaptionCharacters, kCaptionBreakOnPause);
  }
  return madeIDs;
}

std::vector<CaptionCue> captionCuesFromTranscript(const DemoProject& project, std::int64_t maxCharacters,
                                                  double breakOnPause) {
  std::vector<TimelineWord> words = timelineWords(project);
  std::erase_if(words, [](const TimelineWord& w) { return w.word.isFiller(); });
  std::vector<CaptionCue> cues;
  if (words.empty()) return cues;

  const std::int64_t sentenceLimit = maxCharacters / 3;
  std::size_t groupStart = 0;  // the group is words[groupStart, i)
  std::int64_t count = 0;
  const auto close = [&](std::size_t end) {
    if (end > groupStart) cues.push_back(cueOf(std::span(words).subspan(groupStart, end - groupStart)));
    groupStart = end;
    count = 0;
  };
  for (std::size_t i = 0; i < words.size(); ++i) {
    const TimelineWord& w = words[i];
    const auto characters = static_cast<std::int64_t>(Graphemes::count(w.word.text));
    if (i > groupStart) {
      if (w.range.start - words[i - 1].range.end() > breakOnPause || count + 1 + characters > maxCharacters) {
        close(i);
      }
    }
    count += characters + (i > groupStart ? 1 : 0);
    if (endsSentence(w.word.text) && count > sentenceLimit) close(i + 1);
  }
  close(words.size());

  for (std::size_t i = 0; i + 1 < cues.size(); ++i) {
    CaptionCue& cue = cues[i];
    const double gap = cues[i + 1].start - cue.range().end();
    if (gap > 0) cue.duration += std::min(gap, kLongestCaptionReach);
  }
  return cues;
}

std::vector<TimeRange> fillerRanges(const DemoProject& project) {
  std::vector<TimeRange> ranges;
  if (!project.transcript) return ranges;
  for (const TimelineWord& w : timelineWords(project)) {
    if (w.word.isFiller()) ranges.push_back(w.range);
  }
  const SourceClipIndex clips(project.timeline.clips);
  for (const TimeRange& sound : project.transcript->unrecognisedSounds) {
    const VideoClip* clip = clipPlayingFrom(clips, sound.start);
    if (clip == nullptr) continue;
    const double start = clip->start + (sound.start - clip->sourceStart) / clip->speed;
    const auto end = clips.timelineTime(sound.start + sound.duration - kWordEndLead);
    if (end) ranges.push_back(TimeRange::make(start, *end - start));
  }
  std::stable_sort(ranges.begin(), ranges.end(), [](const TimeRange& a, const TimeRange& b) {
    return a.start < b.start || (!std::isnan(a.start) && std::isnan(b.start));
  });
  return ranges;
}

std::vector<TimeRange> fillerWordRanges(const DemoProject& project) {
  std::vector<TimeRange> ranges;
  if (!project.transcript) return ranges;
  for (const TimelineWord& w : timelineWords(project)) {
    if (w.word.isFiller()) ranges.push_back(w.range);
  }
  std::stable_sort(ranges.begin(), ranges.end(), [](const TimeRange& a, const TimeRange& b) {
    return a.start < b.start || (!std::isnan(a.start) && std::isnan(b.start));
  });
  return ranges;
}

void removeFillers(DemoProject& project) { removeRanges(project, fillerRanges(project)); }

std::vector<TimeRange> longPauses(const DemoProject& project, double threshold) {
  const std::vector<TimelineWord> words = timelineWords(project);
  std::vector<TimeRange> pauses;
  for (std::size_t i = 1; i < words.size(); ++i) {
    const double gapStart = words[i - 1].range.end();
    const double gap = words[i].range.start - gapStart;
    if (gap > threshold) pauses.push_back({gapStart, gap});
  }
  return pauses;
}

void tightenPauses(DemoProject& project, double threshold, double keep) {
  std::vector<TimeRange> cuts;
  for (const TimeRange& pause : longPauses(project, threshold)) {
    if (pause.duration - keep > kShortestPauseSaving) {
      cuts.push_back({pause.start + keep / 2, pause.duration - keep});
    }
  }
  removeRanges(project, cuts);
}

}  // namespace vx::TranscriptEditing
