#include "core/Project/CaptionCue.h"

#include <utility>

#include "core/Metadata/Hashing.h"

namespace vx {

CaptionCue::CaptionCue(UUID id, double start, double duration, std::string text,
                       std::vector<CaptionWord> words)
    : id(id),
      start(start),
      duration(duration > kMinimumDuration ? duration : kMinimumDuration),
      text(std::move(text)),
      words(std::move(words)) {}

CaptionCue CaptionCue::decode(const JSONReader& r) {
  CaptionCue cue;
  cue.id = r.required<UUID>("id");
  cue.start = r.required<double>("start");
  cue.duration = r.required<double>("duration");
  cue.text = r.required<std::string>("text");
  cue.words = r.required<std::vector<CaptionWord>>("words");
  cue.isAutomatic = r.value<bool>("isAutomatic", false);
  return cue;
}

void CaptionCue::encode(JSONWriter& w) const {
  // Keys in the document's order, so that the writer has nothing to sort.
  w.set("duration", duration);
  w.set("id", id);
  if (isAutomatic) w.set("isAutomatic", true);
  w.set("start", start);
  w.set("text", text);
  w.set("words", words);
}

}  // namespace vx

std::size_t std::hash<vx::CaptionCue>::operator()(const vx::CaptionCue& cue) const noexcept {
  using namespace vx::Hashing;
  std::size_t seed = std::hash<vx::UUID>{}(cue.id);
  combine(seed, ofDouble(cue.start));
  combine(seed, ofDouble(cue.duration));
  combine(seed, ofText(cue.text));
  combine(seed, cue.words.size());
  for (const vx::CaptionWord& word : cue.words) combine(seed, std::hash<vx::CaptionWord>{}(word));
  combine(seed, cue.isAutomatic);
  return seed;
}
