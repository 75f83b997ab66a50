#include "app/Inspectors/ClipInspectorState.h"

#include <fmt/printf.h>

#include <algorithm>

#include "app/Model/EditorPreview.h"
#include "app/Model/PlayheadTime.h"
#include "appmodel/OpenDocument.h"
#include "core/Project/ClipMuting.h"
#include "core/Project/ClipTrimming.h"
#include "core/Project/DemoProject.h"
#include "core/Project/RippleEditing.h"
#include "core/Util/Timecode.h"

namespace vx {

namespace ClipInspectorState {

namespace {
std::string clipTime(double seconds) { return Timecode::format(seconds, false, 60, false); }
}  // namespace

View make(const std::optional<DemoProject>& project, const UUID& clipID) {
  View view;
  if (!project) return view;
  const auto& clips = project->timeline.clips;
  const auto found =
      std::find_if(clips.begin(), clips.end(), [&](const VideoClip& c) { return c.id == clipID; });
  if (found == clips.end()) return view;
  view.clip = *found;
  view.range = clipTime(found->start) + " \u2013 " + clipTime(found->start + found->duration);
  view.length = fmt::sprintf("%.2fs", found->duration);
  view.headroom = fmt::sprintf("%.1fs available before, %.1fs after",
                               ClipTrimming::headroom(*project, clipID, ClipEdge::leading),
                               ClipTrimming::headroom(*project, clipID, ClipEdge::trailing));
  return view;
}

std::string rateText(double rate) { return fmt::sprintf("%.2g\u00d7", rate); }
std::string presetTitle(double preset) { return preset == 1.0 ? std::string("1\u00d7") : rateText(preset); }

}  // namespace ClipInspectorState

namespace ClipEdits {

namespace {
std::optional<VideoClip> clipNow(const OpenDocument& document, const UUID& id) {
  return ClipInspectorState::make(document.project.get(), id).clip;
}
}  // namespace

CustomBinding<bool> mute(OpenDocument& document, const UUID& clipID) {
  OpenDocument* m = &document;
  return {m,
          "Mute Clip",
          [m, clipID] {
            const auto clip = clipNow(*m, clipID);
            return clip && clip->isMuted;
          },
          {},
          [clipID](DemoProject& p, const bool& muted) { ClipMuting::setMuted(p, muted, clipID); },
          {}};
}

CustomBinding<double> rate(OpenDocument& document, const UUID& clipID) {
  OpenDocument* m = &document;
  return {m,
          "Clip Speed",
          [m, clipID] {
            const auto clip = clipNow(*m, clipID);
            return clip ? clip->speed : 1.0;
          },
          {},
          [clipID](DemoProject& p, const double& speed) { RippleEditing::setSpeed(p, speed, clipID); },
          {}};
}

void splitAtPlayhead(OpenDocument& document, const EditorPreview& preview) {
  const double playhead = preview.time();
  if (!std::isfinite(playhead)) return;
  document.edit("Split Clip",
                [&](DemoProject& p) { p.timeline.split(PlayheadTime::timelineTime(p, playhead)); });
}

void deleteClip(OpenDocument& document, const VideoClip& snapshot) {
  const TimeRange range{snapshot.start, std::max(snapshot.duration, 0.0)};
  if (std::isfinite(range.start) && std::isfinite(range.duration)) {
    document.edit("Delete Clip", [&](DemoProject& p) { RippleEditing::removeTimeRange(p, range); });
  }
  document.selection.set(EditorSelection::none());
}

void done(OpenDocument& document) { document.selection.set(EditorSelection::none()); }

std::vector<InspectorRows::Row> clipRows(OpenDocument& document, const UUID& clipID) {
  using namespace InspectorRows;
  return {Toggle{std::string(ClipInspectorState::kMute), "Silences the recording here; the picture stays",
                 valueOf<bool>(mute(document, clipID))}};
}

std::vector<InspectorRows::Row> speedRows(OpenDocument& document, const UUID& clipID) {
  using namespace InspectorRows;
  namespace S = ClipInspectorState;
  return {Slider{std::string(S::kRate), valueOf<double>(rate(document, clipID)), S::kMinimumRate,
                 S::kMaximumRate, S::rateText}};
}

}  // namespace ClipEdits

}  // namespace vx
