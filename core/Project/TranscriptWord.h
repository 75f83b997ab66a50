#pragma once
// One recognised word of the transcript, timed in source seconds.

#include <cstddef>
#include <functional>
#include <string>

#include "core/Util/JSONCoding.h"
#include "core/Util/UUID.h"

namespace vx {

struct TranscriptWord {
  UUID id;
  // As recognised or corrected, with the punctuation the recogniser attached ("Hello,").
  std::string text;
  double start = 0;  // source seconds
  double end = 0;
  // Normally 0…1; words typed in by the user get at least 1.
  float confidence = 0;

  TranscriptWord() = default;
  // A word made in code never ends before it starts; reading keeps the stored end.
  TranscriptWord(UUID id, std::string text, double start, double end, float confidence);

  double duration() const { return end - start; }
  // Lower-cased, then trimmed of blanks (not line breaks) and punctuation at both ends:
  // "(Hmm…)" gives "hmm", "uh-huh" stays whole.
  std::string bare() const;
  bool isFiller() const;

  static TranscriptWord decode(const JSONReader& r);
  void encode(JSONWriter& w) const;
  bool operator==(const TranscriptWord&) const = default;
};

}  // namespace vx

template <>
struct std::hash<vx::TranscriptWord> {
  std::size_t operator()(const vx::TranscriptWord& word) const noexcept;
};
