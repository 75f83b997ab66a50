#include "core/Project/ClipMuting.h"

#include "core/Project/ClipLookup.h"
#include "core/Project/DemoProject.h"

namespace vx::ClipMuting {

std::vector<TimeRange> mutedRanges(const DemoProject& project) {
  std::vector<TimeRange> ranges;
  for (const VideoClip& clip : project.timeline.clips) {
    if (clip.isMuted) ranges.push_back(clip.range());
  }
  return ranges;
}

bool setMuted(DemoProject& project, bool muted, const UUID& clip) {
  VideoClip* c = clipWithID(project.timeline, clip);
  if (c == nullptr || c->isMuted == muted) return false;
  c->isMuted = muted;
  return true;
}

}  // namespace vx::ClipMuting
