#include "core/Metadata/AppFocusSpan.h"

#include "core/Metadata/Hashing.h"

namespace vx {

AppFocusSpan AppFocusSpan::decode(const JSONReader& r) {
  AppFocusSpan span;
  span.t = r.required<double>("t");
  span.duration = r.required<double>("duration");
  span.bundleID = r.required<std::string>("bundleID");
  span.name = r.required<std::string>("name");
  return span;
}

void AppFocusSpan::encode(JSONWriter& w) const {
  w.set("t", t);
  w.set("duration", duration);
  w.set("bundleID", bundleID);
  w.set("name", name);
}

}  // namespace vx

std::size_t std::hash<vx::AppFocusSpan>::operator()(const vx::AppFocusSpan& span) const noexcept {
  using namespace vx::Hashing;
  std::size_t seed = ofDouble(span.t);
  combine(seed, ofDouble(span.duration));
  combine(seed, ofText(span.bundleID));
  combine(seed, ofText(span.name));
  return seed;
}
