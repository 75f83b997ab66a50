#include "core/Director/CameraDirector/BeatSegmenter.h"

#include <algorithm>
#include <cmath>

#include "core/Director/TimelineMapping.h"
#include "core/Project/DemoProject.h"
#include "core/Project/DocumentTime.h"
#include "core/Project/TranscriptEditing.h"
#include "core/Util/CheckedMath.h"

namespace vx::BeatSegmenter {

namespace {

constexpr double kSlotsPerSecond = 1 / slot;
// A word's end is taken this much early, so a word ending on a slot edge does not voice the next.
constexpr double kWordEndLead = 0.000001;
// Microphone levels: one per this many seconds of source time; this loud or louder is voice.
constexpr double kMicBucket = 0.1;
constexpr float kVoiceLevel = 0.018f;
// A slot is active with a click, a key, or the pointer moving further than this.
constexpr double kActiveTravel = 0.02;
// Active slots at most this many apart form one run, and a run of kLeastRun slots counts.
constexpr std::size_t kRunJoin = 4;
constexpr std::size_t kLeastRun = 4;
// Speech resumes after a pause of this many unvoiced slots, or a word gap longer than kWordGap.
constexpr int kPauseSlots = 3;
constexpr double kWordGap = 0.6;
// A speech boundary sits this long before the next word starts.
constexpr double kLeadIn = 0.35;
// A face sample this close to a slot's centre counts for the slot; a yaw and pitch below
// kFacingAngle look into the lens.
constexpr double kFaceWithin = 0.35;
constexpr double kFacingAngle = 0.35;
// A beat opens on a screen change that lies this far before or after its start.
constexpr double kSceneChangeBefore = 0.3;
constexpr double kSceneChangeAfter = 0.75;
// The slots of a day, the longest a recording lasts: a longer timeline is not cut into beats.
constexpr auto kMostSlots = static_cast<std::int64_t>(DocumentTime::kLongest * kSlotsPerSecond);

// The slots that cover `d` seconds: at least one, nothing for a timeline longer than a day.
std::optional<std::size_t> slotCount(double d) {
  const auto count = CheckedMath::stepsCovering(d, slot, kMostSlots);
  if (!count) return std::nullopt;
  return static_cast<std::size_t>(std::max<std::int64_t>(*count, 1));
}

std::size_t slotIndex(double t, std::size_t n) {
  const double index = std::floor(t * kSlotsPerSecond);
  if (!(index > 0)) return 0;
  return std::min(n - 1, static_cast<std::size_t>(std::min(index, static_cast<double>(n - 1))));
}

bool endsSentence(const std::string& text) {
  return !text.empty() && (text.back() == '.' || text.back() == '?' || text.back() == '!');
}

void voiceFromWords(std::vector<Slot>& slots, std::span<const TimelineWord> words, double d) {
  // Each word marks a run of slots; the runs are summed once, whatever the words' lengths.
  std::vector<int> starts(slots.size() + 1, 0);
  for (const TimelineWord& w : words) {
    const double a = w.range.start;
    const double e = std::max(a, a + w.range.duration - kWordEndLead);
    if (!(a >= 0 && a <= d && e >= 0 && e <= d)) continue;
    starts[slotIndex(a, slots.size())] += 1;
    starts[slotIndex(e, slots.size()) + 1] -= 1;
  }
  int open = 0;
  for (std::size_t i = 0; i < slots.size(); ++i) {
    open += starts[i];
    if (open > 0) slots[i].voiced = true;
  }
}

void voiceFromMicrophone(std::vector<Slot>& slots, std::span<const std::optional<double>> centres,
                         std::span<const float> levels) {
  for (std::size_t i = 0; i < slots.size(); ++i) {
    if (!centres[i]) continue;
    const double k = std::floor(*centres[i] / kMicBucket);
    if (k >= 0 && k < static_cast<double>(levels.size()) &&
        levels[static_cast<std::size_t>(k)] >= kVoiceLevel)
      slots[i].voiced = true;
  }
}

void countEvents(std::vector<Slot>& slots, const DemoProject& project, double d) {
  const RecordingMetadata moved = TimelineMapping::onTimeline(project.metadata, project.timeline);
  for (const ClickEvent& click : moved.clicks)
    if (click.t >= 0 && click.t <= d) slots[slotIndex(click.t, slots.size())].clicks += 1;
  for (const KeystrokeEvent& key : moved.keystrokes)
    if (key.t >= 0 && key.t <= d) slots[slotIndex(key.t, slots.size())].keys += 1;
}

void measureTravel(std::vector<Slot>& slots, const DemoProject& project, double d) {
  const RecordingMetadata& metadata = project.metadata;
  for (std::size_t i = 0; i < slots.size(); ++i) {
    const double a = static_cast<double>(i) * slot;
    const double b = std::min(a + slot, d) - kWordEndLead;
    const auto sa = project.timeline.sourceTime(a);
    const auto sb = project.timeline.sourceTime(b);
    if (!sa || !sb) continue;
    const auto pa = metadata.cursorPosition(*sa);
    const auto pb = metadata.cursorPosition(*sb);
    if (pa && pb) slots[i].travel = pa->distance(*pb);
  }
}

void measureFaces(std::vector<Slot>& slots, const DemoProject& project,
                  std::span<const std::optional<double>> centres) {
  const std::span<const FaceSample> faces(project.cameraFaces.get());
  for (std::size_t i = 0; i < slots.size(); ++i) {
    if (!centres[i]) continue;
    const auto sample = nearest(faces, project.cameraTime(*centres[i]), kFaceWithin);
    slots[i].face = sample.has_value();
    if (sample && sample->yaw)
      slots[i].facing = std::fabs(*sample->yaw) < kFacingAngle &&
                        (!sample->pitch || std::fabs(*sample->pitch) < kFacingAngle);
  }
}

}  // namespace

WordIndex::WordIndex(std::span<const TimelineWord> words) : words_(words) {
  byMidpoint_.reserve(words.size());
  for (std::size_t i = 0; i < words.size(); ++i)
    byMidpoint_.emplace_back(words[i].range.start + words[i].range.duration / 2, i);
  std::sort(byMidpoint_.begin(), byMidpoint_.end());
}

std::string WordIndex::textBetween(double start, double end) const {
  const auto first = std::lower_bound(byMidpoint_.begin(), byMidpoint_.end(), start,
                                      [](const auto& entry, double t) { return entry.first < t; });
  std::vector<std::size_t> said;
  for (auto it = first; it != byMidpoint_.end() && it->first < end; ++it) said.push_back(it->second);
  // Words of clips played out of recorded order are said in list order all the same.
  std::sort(said.begin(), said.end());
  std::string text;
  for (std::size_t i : said) {
    if (!text.empty()) text += ' ';
    text += words_[i].word.text;
  }
  return text;
}

std::vector<Slot> measure(const DemoProject& project, std::span<const TimelineWord> words) {
  const double d = project.timeline.duration();
  const std::size_t n = slotCount(d).value_or(1);
  std::vector<Slot> slots(n);

  // The source time shown at each slot's centre, for the microphone and the faces.
  std::vector<std::optional<double>> centres(n);
  for (std::size_t i = 0; i < n; ++i)
    centres[i] = project.timeline.sourceTime((static_cast<double>(i) + 0.5) * slot);

  if (!words.empty()) {
    voiceFromWords(slots, words, d);
  } else {
    voiceFromMicrophone(slots, centres, project.metadata.micLevels.get());
  }
  countEvents(slots, project, d);
  if (!project.metadata.cursorSamples.empty()) measureTravel(slots, project, d);
  if (!project.cameraFaces.empty()) measureFaces(slots, project, centres);
  return slots;
}

std::vector<double> speechBoundaries(std::span<const TimelineWord> words, std::span<const Slot> slots) {
  std::vector<double> boundaries;
  if (!words.empty()) {
    for (std::size_t i = 0; i + 1 < words.size(); ++i) {
      const double end = words[i].range.end();
      const double next = words[i + 1].range.start;
      if (endsSentence(words[i].word.text) || next - end > kWordGap)
        boundaries.push_back(std::max(end, next - kLeadIn));
    }
    return boundaries;
  }
  bool heardVoice = false;
  int silent = 0;
  for (std::size_t i = 0; i < slots.size(); ++i) {
    if (!slots[i].voiced) {
      ++silent;
      continue;
    }
    if (heardVoice && silent >= kPauseSlots)
      boundaries.push_back(std::max(0.0, static_cast<double>(i) * slot - kLeadIn));
    heardVoice = true;
    silent = 0;
  }
  return boundaries;
}

std::vector<double> activityBoundaries(std::span<const Slot> slots) {
  struct Run {
    std::size_t first;
    std::size_t last;
  };
  std::vector<Run> runs;
  for (std::size_t i = 0; i < slots.size(); ++i) {
    const Slot& s = slots[i];
    if (!(s.clicks > 0 || s.keys > 0 || s.travel > kActiveTravel)) continue;
    if (!runs.empty() && i - runs.back().last <= kRunJoin) {
      runs.back().last = i;
    } else {
      runs.push_back({i, i});
    }
  }
  std::vector<double> boundaries;
  for (const Run& run : runs) {
    if (run.last - run.first + 1 < kLeastRun) continue;
    boundaries.push_back(static_cast<double>(run.first) * slot);
    boundaries.push_back(static_cast<double>(run.last + 1) * slot);
  }
  return boundaries;
}

Beat beat(const TimeRange& range, std::span<const Slot> slots, const WordIndex& words,
          std::span<const double> sceneChanges) {
  const double s = range.start;
  const double e = range.end();
  Beat result;
  result.range = range;
  result.text = words.textBetween(s, e);
  const auto change = std::lower_bound(sceneChanges.begin(), sceneChanges.end(), s - kSceneChangeBefore);
  result.startsWithSceneChange = change != sceneChanges.end() && *change <= s + kSceneChangeAfter;
  if (slots.empty()) return result;

  const std::size_t n = slots.size();
  const std::size_t lo = slotIndex(s, n);
  const double rounded = std::round(e * kSlotsPerSecond);
  const std::size_t endIndex =
      rounded > 0 ? static_cast<std::size_t>(std::min(rounded, static_cast<double>(n))) : 0;
  const std::size_t hi = std::max(lo, endIndex > 0 ? endIndex - 1 : 0);

  int voiced = 0;
  int faceReadings = 0;
  int faces = 0;
  int facingReadings = 0;
  int facing = 0;
  double travel = 0;
  for (std::size_t i = lo; i <= hi; ++i) {
    const Slot& slotHere = slots[i];
    voiced += slotHere.voiced ? 1 : 0;
    result.clicks += slotHere.clicks;
    result.keys += slotHere.keys;
    travel += slotHere.travel;
    if (!slotHere.face) continue;
    ++faceReadings;
    if (!*slotHere.face) continue;
    ++faces;
    if (!slotHere.facing) continue;
    ++facingReadings;
    facing += *slotHere.facing ? 1 : 0;
  }
  const double count = static_cast<double>(hi - lo + 1);
  result.speech = voiced / count;
  result.cursorTravel = travel / std::max(range.duration, 0.01);
  if (faceReadings > 0) result.faceVisible = faces / count;
  if (facingReadings > 0) result.lookingAtCamera = static_cast<double>(facing) / facingReadings;
  return result;
}

std::optional<FaceSample> nearest(std::span<const FaceSample> faces, double to, double within) {
  const auto after =
      std::lower_bound(faces.begin(), faces.end(), to, [](const FaceSample& f, double t) { return f.t < t; });
  const FaceSample* best = nullptr;
  if (after != faces.begin()) best = &*(after - 1);
  if (after != faces.end() && (!best || std::fabs(after->t - to) < std::fabs(best->t - to))) best = &*after;
  if (!best || !(std::fabs(best->t - to) <= within)) return std::nullopt;
  return *best;
}

std::vector<Beat> beats(const DemoProject& project) {
  const double d = project.timeline.duration();
  if (!(d > 0) || !slotCount(d)) return {};
  const std::vector<TimelineWord> words = TranscriptEditing::timelineWords(project);
  const std::vector<Slot> slots = measure(project, words);

  std::vector<double> sceneChanges;
  if (project.screenSceneChanges)
    for (double source : *project.screenSceneChanges)
      if (const auto t = project.timeline.timelineTime(source)) sceneChanges.push_back(*t);
  std::sort(sceneChanges.begin(), sceneChanges.end());

  std::vector<double> boundaries = speechBoundaries(words, slots);
  const std::vector<double> activity = activityBoundaries(slots);
  boundaries.insert(boundaries.end(), activity.begin(), activity.end());
  boundaries.insert(boundaries.end(), sceneChanges.begin(), sceneChanges.end());
  std::sort(boundaries.begin(), boundaries.end());

  std::vector<double> cuts{0};
  for (double b : boundaries)
    if (b > 0 && b < d && d - b >= minBeat && b - cuts.back() >= minBeat) cuts.push_back(b);

  const WordIndex index(words);
  std::vector<Beat> result;
  result.reserve(cuts.size());
  for (std::size_t k = 0; k < cuts.size(); ++k) {
    const double end = k + 1 < cuts.size() ? cuts[k + 1] : d;
    result.push_back(beat({cuts[k], end - cuts[k]}, slots, index, sceneChanges));
  }
  return result;
}

}  // namespace vx::BeatSegmenter
