#include "core/Project/ZoomEvent.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace vx {

namespace {

constexpr double kLoupeScaleThreshold = 1.8;
constexpr double kLoupeScale = 2.2;

// `value` raised to `floor`; not-a-number gives the floor.
double atLeast(double value, double floor) { return value > floor ? value : floor; }

// `value` within lo…hi; not-a-number gives lo.
double within(double value, double lo, double hi) { return value > lo ? (value < hi ? value : hi) : lo; }

}  // namespace

ZoomEvent::ZoomEvent(UUID id, double start, double duration, double rampIn, double rampOut, UnitPoint2 center,
                     double scale, Easing easing, double motionBlur, bool isAutomatic, bool followsCursor,
                     ZoomStyle style, double loupeSize, std::optional<std::string> note)
    : id(id),
      start(start),
      duration(atLeast(duration, kMinimumDuration)),
      rampIn(rampIn),
      rampOut(rampOut),
      center(center.clamped()),
      scale(atLeast(scale, kMinimumScale)),
      easing(easing),
      motionBlur(within(motionBlur, 0, 1)),
      isAutomatic(isAutomatic),
      followsCursor(followsCursor),
      style(style),
      loupeSize(within(loupeSize, loupeSizeRange.lowerBound, loupeSizeRange.upperBound)),
      note(std::move(note)) {}

ZoomKind ZoomEvent::kind() const {
  if (style == ZoomStyle::loupe) return ZoomKind::loupe;
  if (isAutomatic) return ZoomKind::automatic;
  return followsCursor ? ZoomKind::follow : ZoomKind::manual;
}

void ZoomEvent::setKind(ZoomKind kind) {
  switch (kind) {
    case ZoomKind::automatic:
      return;
    case ZoomKind::manual:
      style = ZoomStyle::camera;
      followsCursor = false;
      break;
    case ZoomKind::follow:
      style = ZoomStyle::camera;
      followsCursor = true;
      break;
    case ZoomKind::loupe:
      style = ZoomStyle::loupe;
      followsCursor = true;
      if (scale < kLoupeScaleThreshold) scale = kLoupeScale;
      break;
  }
  isAutomatic = false;
}

double ZoomEvent::envelope(double at) const {
  if (!liesInside(at)) return 0;
  const double local = at - start;
  if (rampIn > local && rampIn > 0) return apply(easing, local / rampIn);
  const double holdEnd = std::max(rampIn, duration - rampOut);
  if (local < holdEnd || !(rampOut > 0)) return 1;
  const double p = (local - holdEnd) / std::max(rampOut, std::numeric_limits<double>::epsilon());
  return 1 - apply(easing, std::min(p, 1.0));
}

ZoomEvent ZoomEvent::decode(const JSONReader& r) {
  // Read in key order, so that of several bad values the first is the one reported.
  const std::optional<UUID> id = r.optional<UUID>("id");
  ZoomEvent e;
  e.start = r.value("start", e.start);
  e.duration = r.value("duration", e.duration);
  e.rampIn = r.value("rampIn", e.rampIn);
  e.rampOut = r.value("rampOut", e.rampOut);
  e.center = r.value("center", e.center);
  e.scale = r.value("scale", e.scale);
  e.easing = r.value("easing", e.easing);
  e.motionBlur = r.value("motionBlur", e.motionBlur);
  e.isAutomatic = r.value("isAutomatic", e.isAutomatic);
  e.followsCursor = r.value("followsCursor", e.followsCursor);
  e.style = r.value("style", e.style);
  e.loupeSize = r.value("loupeSize", e.loupeSize);
  e.note = r.optional<std::string>("note");
  // A failed read is thrown away, so it needs no fresh id.
  if (r.failed()) return e;
  return ZoomEvent(id ? *id : UUID::random(), e.start, e.duration, e.rampIn, e.rampOut, e.center, e.scale,
                   e.easing, e.motionBlur, e.isAutomatic, e.followsCursor, e.style, e.loupeSize,
                   std::move(e.note));
}

void ZoomEvent::encode(JSONWriter& w) const {
  // Keys in the document's order, so that the writer has nothing to sort.
  w.set("center", center);
  w.set("duration", duration);
  w.set("easing", easing);
  w.set("followsCursor", followsCursor);
  w.set("id", id);
  w.set("isAutomatic", isAutomatic);
  w.set("loupeSize", loupeSize);
  w.set("motionBlur", motionBlur);
  w.set("note", note);
  w.set("rampIn", rampIn);
  w.set("rampOut", rampOut);
  w.set("scale", scale);
  w.set("start", start);
  w.set("style", style);
}

}  // namespace vx

std::size_t std::hash<vx::ZoomEvent>::operator()(const vx::ZoomEvent& e) const noexcept {
  // 0.0 and -0.0 compare equal, so they must hash alike.
  const auto number = [](double v) { return std::hash<double>{}(v == 0 ? 0.0 : v); };
  std::size_t h = std::hash<vx::UUID>{}(e.id);
  for (std::size_t part :
       {number(e.start), number(e.duration), number(e.rampIn), number(e.rampOut),
        std::hash<vx::UnitPoint2>{}(e.center), number(e.scale), static_cast<std::size_t>(e.easing),
        number(e.motionBlur), std::hash<bool>{}(e.isAutomatic), std::hash<bool>{}(e.followsCursor),
        static_cast<std::size_t>(e.style), number(e.loupeSize),
        std::hash<std::optional<std::string>>{}(e.note)}) {
    h = h * 31 + part;
  }
  return h;
}
