#pragma once
// Where a text new at a recognition first came on screen. The scan looks back over the frames
// before, at the picture under the text's box, so that its cover starts with the first frame that
// showed it (or the part of it drawn first), also where the recognition before read it wrong or
// did not read its rows.

#include <expected>

#include "core/Util/NormalizedRect.h"
#include "render/Export/ExportError.h"
#include "render/Privacy/RedactionMotion.h"
#include "render/Source/FrameSource.h"

namespace vx::RedactionScanner::LookBack {

// Frames are told apart down to this interval (source seconds).
inline constexpr double kResolution = 0.004;
// Steps looked back at most; a text shown longer than that was before the examinations around it.
inline constexpr int kMostSteps = 8;

// Whether `earlier` shows under `box` part of what `seen` shows there and nothing else: some of
// the text's ink in its place and little ink of anything other.
bool showsPartOf(const Motion::LumaPlane& seen, const Motion::LumaPlane& earlier, const NormalizedRect& box);

// A time at most kResolution before the first frame of `source` that showed part of the text in
// `box` of `seen` (the frame at `seenAt`), not before `earliest`: the frames `step` apart back from
// `seenAt` while they show it, then the last step halved down to kResolution.
std::expected<double, ExportError> appearance(FrameSource& source, const Motion::LumaPlane& seen,
                                              const NormalizedRect& box, double seenAt, double step,
                                              double earliest);

}  // namespace vx::RedactionScanner::LookBack
