#pragma once
// The camera colour grade worked out on the CPU, one pixel at a time: the reference that the
// GPU renderer's grading pass is held to, and the rule for when a look grades at all.

#include <optional>

#include "core/Project/CameraGrade.h"
#include "core/Project/CameraLook.h"
#include "core/Project/CubeLUT.h"
#include "core/Util/UnitPoint2.h"

namespace vx::CameraGrading {

using Pixel = CubeLUT::Color;

// What the renderer sends to the GPU for a graded camera picture.
struct Pass {
  CameraGrade grade;
  double strength = 1;
  // The user's table is looked up after the grade.
  bool appliesTable = false;

  bool operator==(const Pass&) const = default;
};

// Nothing when the picture stays ungraded: with `natural`, and with `lut` while no table loaded.
std::optional<Pass> pass(CameraLook look, double lookStrength, bool tableLoaded);

// One camera pixel (0…1 per channel, sRGB-encoded) graded at `position`, its place in unit
// coordinates of the picture. `table` is looked up when given. The result is blended with the
// pixel as it came by `strength`, held to 0…1; 0.001 or less leaves the pixel as it came.
Pixel grade(Pixel pixel, UnitPoint2 position, const CameraGrade& grade, double strength,
            const CubeLUT* table);

}  // namespace vx::CameraGrading
