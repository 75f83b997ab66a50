#pragma once
// Finding a video clip by id, as every clip edit does: the first clip of the list with the id.

#include <algorithm>
#include <utility>

#include "core/Project/Timeline.h"
#include "core/Util/UUID.h"

namespace vx {

inline const VideoClip* clipWithID(const Timeline& timeline, const UUID& id) {
  const auto it = std::find_if(timeline.clips.begin(), timeline.clips.end(),
                               [&](const VideoClip& c) { return c.id == id; });
  return it == timeline.clips.end() ? nullptr : &*it;
}

inline VideoClip* clipWithID(Timeline& timeline, const UUID& id) {
  return const_cast<VideoClip*>(clipWithID(std::as_const(timeline), id));
}

}  // namespace vx
