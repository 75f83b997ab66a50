#pragma once
// One timed annotation over the video, with the two functions of time the renderer asks of it on
// every frame.

#include <cstddef>
#include <functional>
#include <optional>

#include "core/Project/OverlayAnimation.h"
#include "core/Project/OverlayKind.h"
#include "core/Project/RGBAColor.h"
#include "core/Util/JSONCoding.h"
#include "core/Util/TimeRange.h"
#include "core/Util/UUID.h"
#include "core/Util/UnitPoint2.h"

namespace vx {

struct Overlay {
  static constexpr double kMinimumDuration = 0.1;
  // The typing of a typewriter overlay lasts at least this long, so an animation of 0 still types.
  static constexpr double kMinimumTypingDuration = 0.01;

  UUID id;
  OverlayKind kind;
  double start = 0;  // timeline seconds
  double duration = kMinimumDuration;
  UnitPoint2 position;  // canvas unit coordinates of a canvas-space overlay
  double fontSize = 0;  // fraction of the canvas height
  RGBAColor color;
  std::optional<RGBAColor> backgroundColor;  // absent: no plate
  OverlayAnimation animationIn = OverlayAnimation::none;
  OverlayAnimation animationOut = OverlayAnimation::none;
  double animationDuration = 0;  // seconds of the entrance, of the exit and of the typing
  bool isAutomatic = false;

  // The value a failed read leaves behind; overlays are made with every field.
  Overlay() = default;
  // Stores the values as given, except that the duration is raised to 0.1 s (not a number: 0.1).
  Overlay(UUID id, OverlayKind kind, double start, double duration, UnitPoint2 position, double fontSize,
          RGBAColor color, std::optional<RGBAColor> backgroundColor, OverlayAnimation animationIn,
          OverlayAnimation animationOut, double animationDuration, bool isAutomatic);

  // A negative or undefined duration (possible when read) gives an empty range.
  TimeRange range() const { return TimeRange::make(start, duration); }

  // 0 outside the range; a cubic ease in from 0 and out to 0 at either end when the animation
  // there is not `none`. Entrance and exit each last at most half the overlay.
  double opacity(double at) const;
  // The share of the text typed out, 0…1: 1 unless the entrance is `typewriter`.
  double reveal(double at) const;

  // Every key is required except "backgroundColor"; nothing is limited on reading.
  static Overlay decode(const JSONReader& r);
  void encode(JSONWriter& w) const;
  bool operator==(const Overlay&) const = default;
};

}  // namespace vx

template <>
struct std::hash<vx::Overlay> {
  std::size_t operator()(const vx::Overlay& overlay) const noexcept;
};
