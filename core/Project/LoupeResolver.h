#pragma once
// The loupe lens for one frame, from the loupe-style zooms. Pure and without state, on any thread;
// it allocates nothing, since it runs for every frame of preview and export.

#include <optional>
#include <span>

#include "core/Project/LoupeState.h"
#include "core/Project/ZoomCentreFunction.h"
#include "core/Project/ZoomEvent.h"

namespace vx::LoupeResolver {

// Lenses never combine: the strongest loupe at `at` shows (the earlier one on equal strength), and
// none below a strength of 0.001. The lens grows from 55 % of its size to full size as it fades in.
// Camera-style zooms are left out; the centre function is asked only about the chosen event.
std::optional<LoupeState> resolve(std::span<const ZoomEvent> events, double at,
                                  ZoomCentreFunction centre = {});

}  // namespace vx::LoupeResolver
