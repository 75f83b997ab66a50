#pragma once
// What the area picker shows on one screen, and its gesture: drawing, moving or resizing the area
// by one of its eight handles. Rectangles and points are in the overlay's screen-local points.

#include <optional>
#include <string>
#include <variant>

#include "app/Recorder/PickerTexts.h"
#include "app/Recorder/PickingState.h"
#include "app/Recorder/ScreenInfo.h"
#include "core/Util/ResizeHandle.h"

namespace vx {

namespace AreaPicking {

// A press grabs a handle nearer than this to its anchor.
inline constexpr double kGrabRadius = 12;
inline constexpr double kHandleSide = 12;
inline constexpr double kMinimumSide = 16;
// An area narrower or lower than this when a gesture ends is removed.
inline constexpr double kRemovalSide = 8;
// The start card shows for an area at least this wide and high.
inline constexpr double kCardMinimumSide = 32;
inline constexpr double kReadoutAbove = 16;
inline constexpr double kReadoutFloor = 14;
inline constexpr double kCardGap = 16;
inline constexpr double kCardHalfHeight = 56;
inline constexpr double kCardBottomRoom = 100;
inline constexpr double kBarAboveBottom = 54;
// The aspect bar's height, and the room it keeps from the recorder bar.
inline constexpr double kAspectBarHeight = 40;
inline constexpr double kAspectBarGap = 8;

}  // namespace AreaPicking

// The area gesture under way (its kind: drawing, moving or resizing), decided when it begins.
struct DragKind {
  struct Create {
    PointF start;
    bool operator==(const Create&) const = default;
  };
  struct Move {
    RectF start;
    bool operator==(const Move&) const = default;
  };
  struct Resize {
    ResizeHandle handle;
    RectF start;
    bool operator==(const Resize&) const = default;
  };
  std::variant<Create, Move, Resize> kind;
  bool operator==(const DragKind&) const = default;
};

struct AreaPickerView {
  std::optional<RectF> area{};
  std::optional<std::string> hint{};
  // Centre of the size readout (shown with every area).
  std::optional<PointF> readoutCentre{};
  std::optional<StartCardContent> card{};
  std::optional<PointF> cardCentre{};
  bool showsBar = false;
  PointF barCentre{};
  bool operator==(const AreaPickerView&) const = default;
};

namespace AreaPicking {

// The area this screen shows: the selection's when it is an area of this screen.
std::optional<RectF> shownArea(const PickingState& state, const ScreenInfo& screen);
bool showsBar(const PickingState& state, const ScreenInfo& screen);
// The aspect bar's centre: 54 points above the screen's bottom, or right above the recorder bar
// where that would cover it (below it when there is no room above), so that neither covers the other.
PointF aspectBarCentre(const PickingState& state, const ScreenInfo& screen);
AreaPickerView view(const PickingState& state, const ScreenInfo& screen, bool dragging);

std::string hint(AspectLock lock);
std::string title(AspectLock lock);
std::string icon(AspectLock lock);
// Where a handle sits on a rectangle.
PointF anchor(const RectF& rect, ResizeHandle handle);

DragKind kind(const PickingState& state, const ScreenInfo& screen, PointF press);
// The area for the gesture's start, current location and total translation.
RectF dragged(const DragKind& drag, PointF current, SizeF translation, AspectLock lock,
              const ScreenInfo& screen);
// Applies a step of the gesture: the selection becomes the dragged area of this screen.
void gestureChanged(const DragKind& drag, PointF current, SizeF translation, const PickingState& state,
                    const ScreenInfo& screen, const PickingActions& actions);
// The gesture ended: an area of this screen smaller than 8 in a side is removed.
void gestureEnded(const PickingState& state, const ScreenInfo& screen, const PickingActions& actions);
void pointerInside(const PickingState& state, const ScreenInfo& screen, const PickingActions& actions);

}  // namespace AreaPicking

}  // namespace vx
