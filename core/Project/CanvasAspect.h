#pragma once
// The canvas shapes offered to the user, and the pixel size of a shape at a short edge. The
// document keeps only the resulting size; the shape is recognised again from it.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "core/Util/Size2.h"

namespace vx {

struct CanvasAspect {
  std::string id;
  std::string name;    // the tile's label
  std::string detail;  // where the shape is used
  // Width ÷ height; none for `original`, which keeps the recording's own ratio.
  std::optional<double> ratio;

  static const CanvasAspect& original();
  static const CanvasAspect& wide();
  static const CanvasAspect& vertical();
  static const CanvasAspect& square();
  static const CanvasAspect& portrait();
  static const CanvasAspect& classic();
  static const CanvasAspect& ultrawide();
  // The seven shapes in picker order, `original` first.
  static std::span<const CanvasAspect> all();

  // The canvas for this shape with `shortEdge` pixels on its shorter side, both sides evened.
  // `source` gives the ratio of `original`, and is returned evened when there is no usable ratio
  // or short edge.
  Size2 size(Size2 source, std::int64_t shortEdge) const;

  // The first shape with a ratio that `size` matches within `tolerance` (relative); never
  // `original`.
  static std::optional<CanvasAspect> matching(Size2 size, double tolerance);

  bool operator==(const CanvasAspect&) const = default;
};

}  // namespace vx

template <>
struct std::hash<vx::CanvasAspect> {
  std::size_t operator()(const vx::CanvasAspect& aspect) const noexcept;
};
