#include "core/Project/Transcript.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>

#include <unicode/locid.h>

#include "core/Metadata/Hashing.h"
#include "core/Util/CheckedMath.h"
#include "core/Util/Data.h"

namespace vx {

namespace {

// The loudness that envelope byte 0 stands for, in dB relative to full scale.
constexpr double kEnvelopeFloorDecibels = 72;
// Levels below this count as silence (−120 dB), so the logarithm stays finite.
constexpr double kSilentLevel = 0.000001;

// Stable, with undefined starts last so the comparison stays a strict weak order.
void sortByStart(std::vector<TranscriptWord>& words) {
  std::stable_sort(words.begin(), words.end(), [](const TranscriptWord& a, const TranscriptWord& b) {
    return a.start < b.start || (!std::isnan(a.start) && std::isnan(b.start));
  });
}

}  // namespace

Transcript::Transcript(std::vector<TranscriptWord> words, std::vector<TimeRange> unrecognisedSounds,
                       std::string localeIdentifier, Date createdAt, std::vector<std::uint8_t> envelope)
    : unrecognisedSounds(std::move(unrecognisedSounds)),
      localeIdentifier(std::move(localeIdentifier)),
      createdAt(createdAt),
      envelope(std::move(envelope)) {
  sortByStart(words);
  this->words = CowVector<TranscriptWord>(std::move(words));
}

const std::unordered_set<std::string>& Transcript::fillerWords() {
  static const std::unordered_set<std::string> words = {"um", "umm", "ummm", "uh", "uhh", "uhm", "er", "erm",
                                                        "ah", "ahh", "hmm",  "hm", "mm",  "mmm", "mhm"};
  return words;
}

std::string Transcript::currentLocaleIdentifier() { return icu::Locale::getDefault().getName(); }

std::vector<std::uint8_t> Transcript::packEnvelope(std::span<const float> levels) {
  std::vector<std::uint8_t> bytes;
  bytes.reserve(levels.size());
  for (const float level : levels) {
    // Not-a-number counts as silence.
    const double a = level > kSilentLevel ? level : kSilentLevel;
    const double v = (20 * std::log10(a) + kEnvelopeFloorDecibels) / kEnvelopeFloorDecibels * 255;
    bytes.push_back(v <= 0 ? 0 : static_cast<std::uint8_t>(std::round(std::min(v, 255.0))));
  }
  return bytes;
}

std::optional<double> Transcript::quietest(double lower, double upper) const {
  const std::vector<std::uint8_t>& bytes = envelope.get();
  if (bytes.empty()) return std::nullopt;
  const auto size = static_cast<std::int64_t>(bytes.size());
  const std::int64_t first = CheckedMath::clampToInt64(std::floor(lower * envelopeRate), 0, size);
  const std::int64_t last = CheckedMath::clampToInt64(std::ceil(upper * envelopeRate), -1, size - 1);
  if (first >= last) return std::nullopt;
  const double centre = (lower + upper) / 2 * envelopeRate;
  std::int64_t best = first;
  for (std::int64_t i = first; i <= last; ++i) {
    const auto distance = [centre](std::int64_t k) { return std::fabs(static_cast<double>(k) - centre); };
    if (bytes[i] < bytes[best] || (bytes[i] == bytes[best] && distance(best) > distance(i))) best = i;
  }
  return (static_cast<double>(best) + 0.5) / envelopeRate;
}

std::string Transcript::plainText() const {
  std::string text;
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (i > 0) text += ' ';
    text += words[i].text;
  }
  return text;
}

std::vector<TimeRange> Transcript::unrecognisedSoundsBetween(std::span<const TranscriptWord> words,
                                                             std::span<const float> levels, double bucket,
                                                             float threshold, double minimum) {
  std::vector<TimeRange> sounds;
  if (words.size() < 2 || levels.empty()) return sounds;
  const auto count = static_cast<std::int64_t>(levels.size());
  for (std::size_t i = 0; i + 1 < words.size(); ++i) {
    const TranscriptWord& a = words[i];
    const TranscriptWord& b = words[i + 1];
    if (b.start - a.end < minimum) continue;
    const std::int64_t from = CheckedMath::clampToInt64(std::ceil(a.end / bucket), 0, count);
    const std::int64_t to = CheckedMath::clampToInt64(std::floor(b.start / bucket), 0, count);
    if (from >= to) continue;
    std::int64_t loud = 0;
    std::int64_t firstLoud = 0;
    std::int64_t lastLoud = 0;
    for (std::int64_t k = from; k < to; ++k) {
      if (!(levels[k] >= threshold)) continue;
      if (loud++ == 0) firstLoud = k;
      lastLoud = k;
    }
    if (loud >= 2 && static_cast<double>(loud) / static_cast<double>(to - from) >= 0.5) {
      sounds.push_back(
          {static_cast<double>(firstLoud) * bucket, static_cast<double>(lastLoud - firstLoud + 1) * bucket});
    }
  }
  return sounds;
}

Transcript Transcript::decode(const JSONReader& r) {
  Transcript t;
  t.words = r.value<CowVector<TranscriptWord>>("words", {});
  if (!t.words.empty()) sortByStart(t.words.mutate());
  t.unrecognisedSounds = r.value<std::vector<TimeRange>>("unrecognisedSounds", {});
  const std::optional<std::string> locale = r.optional<std::string>("localeIdentifier");
  t.localeIdentifier = locale ? *locale : currentLocaleIdentifier();
  // Milliseconds, as stored, so that the document reads back equal once saved.
  t.createdAt = r.value<Date>(
      "createdAt", std::chrono::floor<std::chrono::milliseconds>(std::chrono::system_clock::now()));
  if (std::optional<Data> bytes = r.optional<Data>("envelope")) t.envelope = std::move(bytes->bytes);
  return t;
}

void Transcript::encode(JSONWriter& w) const {
  w.set("words", words);
  w.set("unrecognisedSounds", unrecognisedSounds);
  w.set("localeIdentifier", localeIdentifier);
  w.set("createdAt", createdAt);
  w.set("envelope", Base64::encode(envelope.get()));
}

}  // namespace vx

std::size_t std::hash<vx::Transcript>::operator()(const vx::Transcript& transcript) const noexcept {
  using namespace vx::Hashing;
  std::size_t seed = transcript.words.size();
  for (const vx::TranscriptWord& word : transcript.words)
    combine(seed, std::hash<vx::TranscriptWord>{}(word));
  for (const vx::TimeRange& sound : transcript.unrecognisedSounds)
    combine(seed, std::hash<vx::TimeRange>{}(sound));
  combine(seed, ofText(transcript.localeIdentifier));
  combine(seed, std::hash<std::int64_t>{}(transcript.createdAt.time_since_epoch().count()));
  const std::vector<std::uint8_t>& bytes = transcript.envelope.get();
  combine(seed, ofText(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())));
  return seed;
}
