#pragma once
// The kernels' records filled from a frame state and its project, and the region passes a frame
// asks for. Pure: no GPU is touched.

#include <optional>
#include <vector>

#include "render/Compose/FrameState.h"
#include "render/GPU/RegionEffect.h"
#include "render/GPU/ShaderTypes.h"

namespace vx {

struct DemoProject;

namespace UniformFilling {

CompositeUniforms composite(const FrameState& state, const DemoProject& project);

// One or two pointer passes: the click alone first when it is drawn away from the pointer, then
// the pointer without the click; otherwise one pass with both. Empty when nothing shows.
std::vector<CursorUniforms> cursorPasses(const FrameState& state, const DemoProject& project);

CameraUniforms camera(const FrameState& state, const DemoProject& project, bool hasMatte, bool hasLUT);

BlitUniforms blit(int canvasWidth, int canvasHeight, const RectF& rect, double opacity);

// Overlays of the four region kinds first, then the redactions, in order. `screenHeight` is the
// recorded picture's height in pixels (redaction blur radii scale with it).
std::vector<RegionEffect> regionEffects(const FrameState& state, int screenHeight);

}  // namespace UniformFilling
}  // namespace vx
