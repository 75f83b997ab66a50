#pragma once
// What was said in the recording: the recognised words, the sounds between them that were not
// words, the language, and a loudness envelope of the whole recording. Times are source seconds.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "core/Project/TranscriptWord.h"
#include "core/Util/CowVector.h"
#include "core/Util/Date.h"
#include "core/Util/JSONCoding.h"
#include "core/Util/TimeRange.h"

namespace vx {

struct Transcript {
  // Envelope bytes per second of source time: byte k covers k/100 to (k+1)/100 s.
  static constexpr int envelopeRate = 100;

  // In ascending order of start.
  CowVector<TranscriptWord> words;
  std::vector<TimeRange> unrecognisedSounds;
  std::string localeIdentifier;
  Date createdAt{};
  // One byte per 1/100 s from source time 0, louder bytes larger (packEnvelope); may be empty.
  CowVector<std::uint8_t> envelope;

  Transcript() = default;
  // The words are sorted by start, keeping the given order of equal starts.
  Transcript(std::vector<TranscriptWord> words, std::vector<TimeRange> unrecognisedSounds,
             std::string localeIdentifier, Date createdAt, std::vector<std::uint8_t> envelope);

  // The lower-case words that count as filler ("um", "uh", "hmm", ...).
  static const std::unordered_set<std::string>& fillerWords();
  // Identifier of the user's locale ("en_US"), which a transcript made or read without one takes.
  static std::string currentLocaleIdentifier();

  // Linear levels (1 = full scale), one per 1/100 s, as envelope bytes: −72 dB and below is 0,
  // full scale and above 255, linear in decibels between.
  static std::vector<std::uint8_t> packEnvelope(std::span<const float> levels);

  // The middle of the quietest envelope byte within lower…upper (source seconds), the one nearest
  // the range's centre among equals; nothing when the range covers less than two bytes.
  std::optional<double> quietest(double lower, double upper) const;

  // The words' texts joined by single spaces.
  std::string plainText() const;

  // Stretches between neighbouring words, at least `minimum` seconds apart, in which at least
  // half of the `bucket`-long levels reach `threshold`: sound the recogniser made no word of.
  static std::vector<TimeRange> unrecognisedSoundsBetween(std::span<const TranscriptWord> words,
                                                          std::span<const float> levels, double bucket,
                                                          float threshold, double minimum);

  static Transcript decode(const JSONReader& r);
  void encode(JSONWriter& w) const;
  bool operator==(const Transcript&) const = default;
};

}  // namespace vx

template <>
struct std::hash<vx::Transcript> {
  std::size_t operator()(const vx::Transcript& transcript) const noexcept;
};
