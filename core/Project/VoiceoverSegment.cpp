#include "core/Project/VoiceoverSegment.h"

#include <utility>

#include "core/Metadata/Hashing.h"
#include "core/Project/DocumentTime.h"
#include "core/Project/VoiceoverPlan.h"

namespace vx {

VoiceoverSegment VoiceoverSegment::line(std::string text) {
  VoiceoverSegment segment;
  segment.id = UUID::random();
  segment.text = std::move(text);
  return segment;
}

double VoiceoverSegment::duration() const {
  return audioDuration ? *audioDuration : VoiceoverPlan::estimateDuration(text);
}

VoiceoverSegment VoiceoverSegment::decode(const JSONReader& r) {
  VoiceoverSegment s;
  s.id = r.required<UUID>("id");
  s.text = r.required<std::string>("text");
  s.anchor = DocumentTime::optional(r, "anchor");
  s.audioAsset = r.optional<std::string>("audioAsset");
  s.audioDuration = DocumentTime::optional(r, "audioDuration");
  s.start = DocumentTime::required(r, "start");
  s.trailingPause = DocumentTime::required(r, "trailingPause");
  s.isDirty = r.required<bool>("isDirty");
  return s;
}

void VoiceoverSegment::encode(JSONWriter& w) const {
  w.set("id", id);
  w.set("text", text);
  w.set("anchor", anchor);
  w.set("audioAsset", audioAsset);
  w.set("audioDuration", audioDuration);
  w.set("start", start);
  w.set("trailingPause", trailingPause);
  w.set("isDirty", isDirty);
}

}  // namespace vx

std::size_t std::hash<vx::VoiceoverSegment>::operator()(const vx::VoiceoverSegment& segment) const noexcept {
  using namespace vx::Hashing;
  std::size_t seed = std::hash<vx::UUID>{}(segment.id);
  combine(seed, ofText(segment.text));
  combine(seed, segment.anchor ? ofDouble(*segment.anchor) : 0);
  combine(seed, segment.audioAsset ? ofText(*segment.audioAsset) : 0);
  combine(seed, segment.audioDuration ? ofDouble(*segment.audioDuration) : 0);
  combine(seed, ofDouble(segment.start));
  combine(seed, ofDouble(segment.trailingPause));
  combine(seed, segment.isDirty);
  return seed;
}
