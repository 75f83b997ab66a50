#include "capture/CaptureTarget.h"

#include "core/Metadata/Hashing.h"

std::size_t std::hash<vx::CaptureTarget>::operator()(const vx::CaptureTarget& target) const noexcept {
  using namespace vx::Hashing;
  using T = vx::CaptureTarget;
  std::size_t h = target.value.index();
  if (const auto* d = std::get_if<T::Display>(&target.value)) {
    combine(h, d->displayID);
  } else if (const auto* w = std::get_if<T::Window>(&target.value)) {
    combine(h, w->windowID);
  } else if (const auto* a = std::get_if<T::Application>(&target.value)) {
    combine(h, ofText(a->bundleID));
  } else if (const auto* r = std::get_if<T::Region>(&target.value)) {
    combine(h, r->displayID);
    for (double v : {r->rect.x, r->rect.y, r->rect.width, r->rect.height}) combine(h, ofDouble(v));
  }
  return h;
}
