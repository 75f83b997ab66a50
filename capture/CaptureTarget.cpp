#include "capture/CaptureTarget.h"

namespace {

std::size_t combine(std::size_t seed, std::size_t value) {
  return seed ^ (value + 0x9e3779b97f4a7c15ull + (seed << 6) + (seed >> 2));
}

// 0.0 and -0.0 compare equal, so they must hash alike.
std::size_t hashCoordinate(double v) { return std::hash<double>{}(v == 0 ? 0.0 : v); }

}  // namespace

std::size_t std::hash<vx::CaptureTarget>::operator()(const vx::CaptureTarget& target) const noexcept {
  using T = vx::CaptureTarget;
  std::size_t h = target.value.index();
  if (const auto* d = std::get_if<T::Display>(&target.value)) return combine(h, d->displayID);
  if (const auto* w = std::get_if<T::Window>(&target.value)) return combine(h, w->windowID);
  if (const auto* a = std::get_if<T::Application>(&target.value))
    return combine(h, std::hash<std::string>{}(a->bundleID));
  const auto& r = std::get<T::Region>(target.value);
  h = combine(h, r.displayID);
  for (double v : {r.rect.x, r.rect.y, r.rect.width, r.rect.height}) h = combine(h, hashCoordinate(v));
  return h;
}
