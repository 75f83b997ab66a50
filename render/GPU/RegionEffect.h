#pragma once
// One pass over a rectangle of the recorded picture before it is composited.

#include <cstdint>
#include <optional>

#include "core/Util/NormalizedRect.h"
#include "render/GPU/ShaderTypes.h"

namespace vx {

struct RegionEffect {
  enum class Mode : std::int32_t { blur = 0, highlight = 1, box = 2, mask = 3 };

  Mode mode = Mode::blur;
  NormalizedRect rect;
  double radius = 0;  // pixels
  Float4 color;

  // Covers a redaction: a pass that may never be skipped.
  bool isRedaction = false;

  // Nothing for a raw value that names no mode.
  static std::optional<Mode> modeFromRaw(std::int32_t rawValue);

  // The kernel's record for an input picture of the given size.
  RegionUniforms uniforms(int width, int height) const;

  bool operator==(const RegionEffect&) const = default;
};

}  // namespace vx
