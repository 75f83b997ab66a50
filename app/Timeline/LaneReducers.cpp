#include "app/Timeline/LaneReducers.h"

#include <algorithm>

#include "app/Timeline/TimelineLabels.h"
#include "core/Director/CameraDirector/CameraLane.h"
#include "core/Privacy/ProjectRedactions.h"
#include "core/Project/ClipTrimming.h"
#include "core/Project/DemoProject.h"
#include "core/Project/ItemResizing.h"

namespace vx {

std::string RedactionBlock::id() const { return track.uuidString() + "-" + std::to_string(index); }

}  // namespace vx

namespace vx::LaneReducers {

TimeRange clipBounds(const VideoClip& clip, const std::optional<TrimDrag>& trimming) {
  if (!trimming || trimming->clipID != clip.id) return {clip.start, clip.duration};
  if (trimming->edge == ClipEdge::trailing)
    return {clip.start, std::max(trimming->boundary - clip.start, kShortestDrawnTrim)};
  return {std::max(trimming->boundary, clip.start),
          std::max(clip.duration - (trimming->boundary - clip.start), kShortestDrawnTrim)};
}

TrimDrag trimmed(const DemoProject* project, const UUID& clip, ClipEdge edge, double t) {
  if (project) {
    if (const auto bounds = ClipTrimming::trimBounds(*project, clip, edge, kShortestTrimmedClip))
      t = std::min(std::max(t, bounds->lower), bounds->upper);
  }
  return {clip, edge, t};
}

std::optional<CutDrag> draggedCut(const DemoProject* project, const UUID& cue, double translation) {
  if (!project) return std::nullopt;
  const auto found = std::find_if(project->layoutCues.begin(), project->layoutCues.end(),
                                  [&](const LayoutCue& c) { return c.id == cue; });
  if (found == project->layoutCues.end()) return std::nullopt;
  return CutDrag{cue, CameraLane::clampedCueTime(*project, cue, found->time + translation)};
}

std::optional<CutDrag> draggedMove(const DemoProject* project, const UUID& move, double translation) {
  if (!project) return std::nullopt;
  const auto found = std::find_if(project->cameraMoves.begin(), project->cameraMoves.end(),
                                  [&](const CameraMove& m) { return m.id == move; });
  if (found == project->cameraMoves.end()) return std::nullopt;
  return CutDrag{move, project->clampedMoveTime(move, found->time + translation)};
}

std::optional<MovableBlock::Bounds> audioTrimBounds(const DemoProject& project, const AudioClip& clip) {
  const double speed = std::max(clip.speed, AudioClip::kMinimumSpeed);
  const double fileLength = ItemResizing::audioFileLength(project, clip);
  const MovableBlock::Bounds bounds{clip.start - clip.sourceStart / speed,
                                    clip.start + (fileLength - clip.sourceStart) / speed};
  // A file that ends before the clip's place in it leaves no range to trim within (the clip lies
  // past its file's end); the commit's own clamp then keeps the clip whole.
  if (!(fileLength >= clip.sourceStart) || !(bounds.upper >= bounds.lower)) return std::nullopt;
  return bounds;
}

std::vector<RedactionBlock> redactionBlocks(const DemoProject* project) {
  std::vector<RedactionBlock> blocks;
  if (!project) return blocks;
  const ProjectRedactions::TimelineSpanFinder finder(*project);
  for (const RedactionTrack& track : project->redactions) {
    const TimeRange source{track.start, std::max(track.end - track.start, 0.0)};
    const std::vector<TimeRange> spans =
        finder.spans(source, track.asset ? std::optional<std::string_view>(*track.asset)
                                         : std::optional<std::string_view>());
    for (std::size_t i = 0; i < spans.size(); ++i)
      blocks.push_back({track.id, static_cast<int>(i), spans[i], track.isEnabled});
  }
  return blocks;
}

}  // namespace vx::LaneReducers
