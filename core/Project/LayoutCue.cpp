#include "core/Project/LayoutCue.h"

#include <utility>

#include "core/Metadata/Hashing.h"

namespace vx {

namespace {
double nonNegative(double time) { return time > 0 ? time : 0; }
}  // namespace

LayoutCue::LayoutCue(UUID id, double time, SceneLayout scene, bool isAutomatic,
                     std::optional<std::string> reason)
    : id(id), time(nonNegative(time)), scene(scene), isAutomatic(isAutomatic), reason(std::move(reason)) {}

LayoutCue LayoutCue::decode(const JSONReader& r) {
  auto id = r.optional<UUID>("id");
  const double time = r.required<double>("time");
  const auto scene = r.required<SceneLayout>("scene");
  const bool isAutomatic = r.value<bool>("isAutomatic", false);
  auto reason = r.optional<std::string>("reason");
  return LayoutCue(id ? *id : UUID::random(), time, scene, isAutomatic, std::move(reason));
}

void LayoutCue::encode(JSONWriter& w) const {
  w.set("id", id);
  w.set("time", time);
  w.set("scene", scene);
  w.set("isAutomatic", isAutomatic);
  w.set("reason", reason);
}

}  // namespace vx

std::size_t std::hash<vx::LayoutCue>::operator()(const vx::LayoutCue& cue) const noexcept {
  using namespace vx::Hashing;
  std::size_t seed = std::hash<vx::UUID>{}(cue.id);
  combine(seed, ofDouble(cue.time));
  combine(seed, ofText(vx::rawValue(cue.scene)));
  combine(seed, cue.isAutomatic);
  combine(seed, cue.reason ? ofText(*cue.reason) : 0);
  return seed;
}
