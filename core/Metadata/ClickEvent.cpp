#include "core/Metadata/ClickEvent.h"

#include <utility>

#include "core/Metadata/Hashing.h"

namespace vx {

ClickEvent::ClickEvent(UUID id, double t, UnitPoint2 position, MouseButton button, bool isDoubleClick,
                       bool isDrag, std::optional<double> dragEnd, std::optional<std::string> application,
                       std::optional<NormalizedRect> windowFrame)
    : id(id),
      t(t),
      position(position.clamped()),
      button(button),
      isDoubleClick(isDoubleClick),
      isDrag(isDrag),
      dragEnd(dragEnd),
      application(std::move(application)),
      windowFrame(windowFrame) {}

ClickEvent ClickEvent::decode(const JSONReader& r) {
  ClickEvent click;
  click.id = r.required<UUID>("id");
  click.t = r.required<double>("t");
  click.position = r.required<UnitPoint2>("position");
  click.button = r.required<MouseButton>("button");
  click.isDoubleClick = r.required<bool>("isDoubleClick");
  click.isDrag = r.required<bool>("isDrag");
  click.dragEnd = r.optional<double>("dragEnd");
  click.application = r.optional<std::string>("application");
  click.windowFrame = r.optional<NormalizedRect>("windowFrame");
  click.isPlaced = r.value<bool>("placed", true);
  click.isInferred = r.value<bool>("inferred", false);
  return click;
}

void ClickEvent::encode(JSONWriter& w) const {
  w.set("id", id);
  w.set("t", t);
  w.set("position", position);
  w.set("button", button);
  w.set("isDoubleClick", isDoubleClick);
  w.set("isDrag", isDrag);
  w.set("dragEnd", dragEnd);
  w.set("application", application);
  w.set("windowFrame", windowFrame);
  // Only the exception is written, so that every earlier file reads as placed.
  if (!isPlaced) w.set("placed", false);
  if (isInferred) w.set("inferred", true);
}

}  // namespace vx

std::size_t std::hash<vx::ClickEvent>::operator()(const vx::ClickEvent& click) const noexcept {
  using namespace vx::Hashing;
  std::size_t seed = std::hash<vx::UUID>{}(click.id);
  combine(seed, ofDouble(click.t));
  combine(seed, std::hash<vx::UnitPoint2>{}(click.position));
  combine(seed, ofText(vx::rawValue(click.button)));
  combine(seed, click.isDoubleClick);
  combine(seed, click.isDrag);
  combine(seed, click.dragEnd ? ofDouble(*click.dragEnd) : 0);
  combine(seed, click.application ? ofText(*click.application) : 0);
  combine(seed, click.windowFrame ? std::hash<vx::NormalizedRect>{}(*click.windowFrame) : 0);
  combine(seed, click.isPlaced);
  combine(seed, click.isInferred);
  return seed;
}
