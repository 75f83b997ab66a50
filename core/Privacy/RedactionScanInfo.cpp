#include "core/Privacy/RedactionScanInfo.h"

#include "core/Metadata/Hashing.h"

namespace vx {

RedactionScanInfo RedactionScanInfo::decode(const JSONReader& r) {
  RedactionScanInfo info;
  info.date = r.required<Date>("date");
  info.settings = r.required<RedactionSettings>("settings");
  info.ranges = r.required<std::vector<TimeRange>>("ranges");
  return info;
}

void RedactionScanInfo::encode(JSONWriter& w) const {
  w.set("date", date);
  w.set("settings", settings);
  w.set("ranges", ranges);
}

}  // namespace vx

std::size_t std::hash<vx::RedactionScanInfo>::operator()(const vx::RedactionScanInfo& info) const noexcept {
  using namespace vx::Hashing;
  std::size_t seed = std::hash<std::int64_t>{}(info.date.time_since_epoch().count());
  combine(seed, std::hash<vx::RedactionSettings>{}(info.settings));
  combine(seed, info.ranges.size());
  for (const vx::TimeRange& range : info.ranges) combine(seed, std::hash<vx::TimeRange>{}(range));
  return seed;
}
