#pragma once
// The virtual camera for one frame, from the camera-style zooms. Pure and without state, so any
// frame can be resolved alone, on any thread; it allocates nothing, since it runs for every frame
// of preview and export.

#include <span>

#include "core/Project/CameraState.h"
#include "core/Project/ZoomCentreFunction.h"
#include "core/Project/ZoomEvent.h"

namespace vx::ZoomResolver {

// Overlapping zooms add their excess magnification, their centres are averaged by weight and then
// kept so that the view stays inside the frame, and the strongest weighted blur wins. Loupes are
// left out. The centre function is asked only about events that count at `t`. Velocity is 0.
CameraState resolve(std::span<const ZoomEvent> events, double at, ZoomCentreFunction centre = {});

// As `resolve`, with the velocity measured against the camera `dt` seconds earlier (not before 0):
// 0.8 per unit of scale and 2.5 per unit of centre travel, per second, at most 1. A `dt` that is
// not above 0 gives velocity 0.
CameraState resolveWithVelocity(std::span<const ZoomEvent> events, double at, double dt,
                                ZoomCentreFunction centre = {});

}  // namespace vx::ZoomResolver
