#include "app/Recorder/AreaPickerState.h"

#include <algorithm>
#include <cmath>

#include "app/Recorder/RectRules.h"
#include "core/Util/RegionMath.h"

namespace vx::AreaPicking {

namespace {

RectF boundsOf(const ScreenInfo& screen) { return {0, 0, screen.frame.width, screen.frame.height}; }

}  // namespace

std::optional<RectF> shownArea(const PickingState& state, const ScreenInfo& screen) {
  const Selection::Area* area = state.selection ? state.selection->asArea() : nullptr;
  if (!area || area->id != screen.id) return std::nullopt;
  return area->rect;
}

bool showsBar(const PickingState& state, const ScreenInfo& screen) {
  if (state.selection) {
    if (const Selection::Area* area = state.selection->asArea()) return area->id == screen.id;
  }
  return state.hoveredScreen == screen.id;
}

PointF aspectBarCentre(const PickingState& state, const ScreenInfo& screen) {
  const double height = screen.frame.height;
  const PointF usual{screen.frame.width / 2, height - kBarAboveBottom};
  if (!state.barFrame) return usual;
  // The recorder bar in this screen's points; another screen's bar is no matter here.
  const RectF bar{state.barFrame->x - screen.cgFrame.x, state.barFrame->y - screen.cgFrame.y,
                  state.barFrame->width, state.barFrame->height};
  if (bar.maxX() <= 0 || bar.minX() >= screen.frame.width || bar.maxY() <= 0 || bar.minY() >= height)
    return usual;
  const double half = kAspectBarHeight / 2;
  if (usual.y + half + kAspectBarGap <= bar.minY() || usual.y - half - kAspectBarGap >= bar.maxY())
    return usual;
  const double above = bar.minY() - kAspectBarGap - half;
  if (above - half >= 0) return {usual.x, above};
  return {usual.x, bar.maxY() + kAspectBarGap + half};
}

std::string hint(AspectLock lock) {
  if (lock == AspectLock::free) return "Drag to select the area to record · Esc to cancel";
  return "Drag to select a " + std::string(displayName(lock)) + " area · Esc to cancel";
}

std::string title(AspectLock lock) {
  if (lock == AspectLock::free) return "Selected area";
  return std::string(displayName(lock)) + " area · " + std::string(purpose(lock));
}

std::string icon(AspectLock lock) {
  switch (lock) {
    case AspectLock::free:
      return "rectangle.dashed";
    case AspectLock::widescreen:
    case AspectLock::classic:
      return "rectangle";
    case AspectLock::vertical:
    case AspectLock::portrait:
      return "rectangle.portrait";
    case AspectLock::square:
      return "square";
  }
  return "rectangle";
}

PointF anchor(const RectF& rect, ResizeHandle handle) {
  const UnitPoint2 u = unit(handle);
  return {rect.minX() + std::abs(rect.width) * u.x, rect.minY() + std::abs(rect.height) * u.y};
}

AreaPickerView view(const PickingState& state, const ScreenInfo& screen, bool dragging) {
  AreaPickerView v;
  v.area = shownArea(state, screen);
  v.showsBar = showsBar(state, screen);
  v.barCentre = aspectBarCentre(state, screen);
  if (!v.area) {
    v.hint = hint(state.aspectLock);
    return v;
  }
  const RectF a = v.area->standardized();
  v.readoutCentre = PointF{a.midX(), std::max(a.minY() - kReadoutAbove, kReadoutFloor)};
  if (!dragging && a.width >= kCardMinimumSide && a.height >= kCardMinimumSide) {
    v.card = StartCardContent{icon(state.aspectLock), title(state.aspectLock), std::nullopt};
    const double below = a.maxY() + kCardGap + kCardHalfHeight;
    // The card goes below the area while it stays clear of the aspect bar, wherever that stands.
    const double cardFloor = v.barCentre.y - (kCardBottomRoom - kBarAboveBottom);
    v.cardCentre = PointF{a.midX(), cardFloor > below + kCardHalfHeight ? below : a.midY()};
  }
  return v;
}

DragKind kind(const PickingState& state, const ScreenInfo& screen, PointF p) {
  if (const auto area = shownArea(state, screen)) {
    for (const ResizeHandle handle : allResizeHandles) {
      const PointF a = anchor(*area, handle);
      if (std::hypot(p.x - a.x, p.y - a.y) < kGrabRadius) return {DragKind::Resize{handle, *area}};
    }
    if (RectRules::contains(area->standardized(), p)) return {DragKind::Move{*area}};
  }
  return {DragKind::Create{p}};
}

RectF dragged(const DragKind& drag, PointF current, SizeF translation, AspectLock lock,
              const ScreenInfo& screen) {
  const RectF bounds = boundsOf(screen);
  RectF result;
  if (const auto* create = std::get_if<DragKind::Create>(&drag.kind)) {
    result = RegionMath::selection(create->start, current, lock, bounds, kMinimumSide);
  } else if (const auto* move = std::get_if<DragKind::Move>(&drag.kind)) {
    RectF r = move->start.standardized();
    r.x = std::min(std::max(r.x + translation.width, 0.0), bounds.width - r.width);
    r.y = std::min(std::max(r.y + translation.height, 0.0), bounds.height - r.height);
    result = r;
  } else {
    const auto& resize = std::get<DragKind::Resize>(drag.kind);
    result = RegionMath::resize(resize.start, resize.handle, translation, lock, bounds, kMinimumSide);
  }
  return result.standardized();
}

void gestureChanged(const DragKind& drag, PointF current, SizeF translation, const PickingState& state,
                    const ScreenInfo& screen, const PickingActions& actions) {
  if (!actions.setSelection) return;
  actions.setSelection(
      Selection::area(screen.id, dragged(drag, current, translation, state.aspectLock, screen)));
}

void gestureEnded(const PickingState& state, const ScreenInfo& screen, const PickingActions& actions) {
  const auto area = shownArea(state, screen);
  if (!area || !actions.setSelection) return;
  const RectF r = area->standardized();
  if (r.width < kRemovalSide || r.height < kRemovalSide) actions.setSelection(std::nullopt);
}

void pointerInside(const PickingState& state, const ScreenInfo& screen, const PickingActions& actions) {
  if (state.hoveredScreen == screen.id || !actions.setHoveredScreen) return;
  actions.setHoveredScreen(screen.id);
}

}  // namespace vx::AreaPicking
