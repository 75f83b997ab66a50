#include "core/Project/TranscriptWord.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>
#include <utility>

#include <fmt/format.h>
#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include "core/Metadata/Hashing.h"
#include "core/Project/Transcript.h"
#include "core/Util/FloatText.h"

namespace vx {

namespace {

// Blanks are spaces and tabs of every script; line breaks are kept.
bool isTrimmed(UChar32 c) { return u_isblank(c) || u_ispunct(c); }

}  // namespace

TranscriptWord::TranscriptWord(UUID id, std::string text, double start, double end, float confidence)
    : id(id), text(std::move(text)), start(start), end(end >= start ? end : start), confidence(confidence) {}

std::string TranscriptWord::bare() const {
  icu::UnicodeString lower = icu::UnicodeString::fromUTF8(text);
  lower.toLower(icu::Locale::getRoot());
  int32_t first = 0;
  int32_t last = lower.length();
  while (first < last && isTrimmed(lower.char32At(first))) first = lower.moveIndex32(first, 1);
  while (last > first) {
    const int32_t previous = lower.moveIndex32(last, -1);
    if (!isTrimmed(lower.char32At(previous))) break;
    last = previous;
  }
  std::string result;
  lower.tempSubStringBetween(first, last).toUTF8String(result);
  return result;
}

bool TranscriptWord::isFiller() const { return Transcript::fillerWords().contains(bare()); }

TranscriptWord TranscriptWord::decode(const JSONReader& r) {
  TranscriptWord word;
  word.id = r.required<UUID>("id");
  word.text = r.required<std::string>("text");
  word.start = r.required<double>("start");
  word.end = r.required<double>("end");
  const double confidence = r.required<double>("confidence");
  // A number beyond the float's range is an error, not a cast.
  if (!r.failed() && std::fabs(confidence) > std::numeric_limits<float>::max()) {
    r["confidence"].failDataCorrupted(
        fmt::format("Parsed JSON number <{}> does not fit in Float.", confidence));
  }
  word.confidence = r.failed() ? 0 : static_cast<float>(confidence);
  return word;
}

void TranscriptWord::encode(JSONWriter& w) const {
  // Keys in the document's order, so that the writer has nothing to sort.
  w.set("confidence", FloatText::widened(confidence));
  w.set("end", end);
  w.set("id", id);
  w.set("start", start);
  w.set("text", text);
}

}  // namespace vx

std::size_t std::hash<vx::TranscriptWord>::operator()(const vx::TranscriptWord& word) const noexcept {
  using namespace vx::Hashing;
  std::size_t seed = std::hash<vx::UUID>{}(word.id);
  combine(seed, ofText(word.text));
  combine(seed, ofDouble(word.start));
  combine(seed, ofDouble(word.end));
  combine(seed, std::hash<float>{}(word.confidence == 0 ? 0.0f : word.confidence));
  return seed;
}
