#pragma once
// Dragging an edge of a video clip: shorter cuts video out with the ripple delete; longer shows
// source material an earlier cut or trim had hidden, pushes what follows later and lets the
// recorded sound under the clip grow with it.

#include <optional>

#include "core/Project/ClipEdge.h"
#include "core/Util/UUID.h"

namespace vx {
struct DemoProject;
}  // namespace vx

namespace vx::ClipTrimming {

// A change of an edge this small is no change.
constexpr double kSmallestChange = 0.000001;
// An audio clip whose edge lies this near a grown video edge grows with it.
constexpr double kAudioEdgeSlack = 0.001;

// The edge times a trim may reach, both included.
struct TrimBounds {
  double lower = 0;
  double upper = 0;
  bool operator==(const TrimBounds&) const = default;
};

// The source material beyond `edge` of the first clip with the id that no part of the clip plays,
// in timeline seconds at the clip's speed; 0 when there is none or no clip has the id.
double headroom(const DemoProject& project, const UUID& clip, ClipEdge edge);

// Where `edge` may be dragged: from leaving `minimumDuration` of clip to the end of the source.
// None when no clip has the id or the clip cannot keep the minimum.
std::optional<TrimBounds> trimBounds(const DemoProject& project, const UUID& clip, ClipEdge edge,
                                     double minimumDuration);

// Moves `edge` of the clip to `to`, limited to its bounds. Shorter cuts the video out with the
// ripple delete; longer shows more source and moves everything from the edge on later, the
// microphone and system sound reaching across the edge first cut there so that it stays with its
// picture. True when the document changed.
bool trimClip(DemoProject& project, const UUID& clip, ClipEdge edge, double to, double minimumDuration);

// After a clip grew by `by` seconds at `edge`: the microphone and system-audio clips whose same
// edge meets `at` grow as far as their files reach, so the sound cut off with the picture comes
// back with it.
void growAudio(DemoProject& project, double at, ClipEdge edge, double by);

}  // namespace vx::ClipTrimming
