#include "core/Project/SilenceSpan.h"

#include "core/Metadata/Hashing.h"

namespace vx {

SilenceSpan SilenceSpan::decode(const JSONReader& r) {
  SilenceSpan s;
  s.id = r.required<UUID>("id");
  s.start = r.required<double>("start");
  s.duration = r.required<double>("duration");
  s.isRemoved = r.required<bool>("isRemoved");
  return s;
}

void SilenceSpan::encode(JSONWriter& w) const {
  // Keys in the document's order, so that the writer has nothing to sort.
  w.set("duration", duration);
  w.set("id", id);
  w.set("isRemoved", isRemoved);
  w.set("start", start);
}

}  // namespace vx

std::size_t std::hash<vx::SilenceSpan>::operator()(const vx::SilenceSpan& span) const noexcept {
  using namespace vx::Hashing;
  std::size_t seed = std::hash<vx::UUID>{}(span.id);
  combine(seed, ofDouble(span.start));
  combine(seed, ofDouble(span.duration));
  combine(seed, span.isRemoved);
  return seed;
}
