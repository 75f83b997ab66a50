#pragma once
// Auto Polish: the director that edits a raw recording's project in one run, and the smart zoom
// builder that turns its clicks into automatic zooms.

#include <span>
#include <string_view>
#include <vector>

#include "core/Director/DirectorReport.h"
#include "core/Director/DirectorSettings.h"
#include "core/Metadata/ClickEvent.h"
#include "core/Metadata/RecordingMetadata.h"
#include "core/Project/CameraPlacement.h"
#include "core/Project/DemoMode.h"
#include "core/Project/Overlay.h"
#include "core/Project/ScreenStyle.h"
#include "core/Project/ZoomEvent.h"
#include "core/Util/UnitPoint2.h"

namespace vx {

struct DemoProject;

struct SmartDirector {
  // Clicks close together in time and place, which may become one zoom.
  struct ZoomCandidate {
    std::vector<ClickEvent> clicks;  // in time order
    double start = 0;                // t of the first click
    double end = 0;                  // latest end of the clicks, a drag ending at its release
    UnitPoint2 center;               // mean position of the clicks
    bool operator==(const ZoomCandidate&) const = default;
  };

  // The zoom builder's numbers for one kind of demo.
  struct Tuning {
    double maxScale = 1;
    double minScale = 1;
    double hold = 0;      // seconds added to a group's click span
    double mergeGap = 0;  // seconds between clicks of one group, at most
    double mergeDistance = 0;
    double minImportance = 2;
    double joinGap = 99;  // a zoom starting sooner than this after the previous one joins it
    bool operator==(const Tuning&) const = default;
  };

  DirectorSettings settings;
  // Picks the zoom tuning and the screen style; the passes never read the project's own mode.
  DemoMode mode = DemoMode::desktopApp;

  // --- Auto Polish ---

  // Runs every pass over `project` in place; automatic items of an earlier run are replaced,
  // hand-made ones kept.
  DirectorReport polish(DemoProject& project) const;
  // Replaces the automatic zooms alone; gives the number added.
  std::int64_t autoZoom(DemoProject& project) const;
  // Keycaps for the shortcuts of `metadata`, at most one per half second.
  std::vector<Overlay> keystrokeOverlays(const RecordingMetadata& metadata) const;

  static ScreenStyle screenStyle(DemoMode mode);
  // The corner with the least pointer activity.
  static CameraPlacement bestCameraPlacement(const RecordingMetadata& metadata);

  // --- Smart zoom ---

  static Tuning tuning(DemoMode mode);
  // The automatic zooms for the clicks of `metadata`, whose clicks and keys are on the timeline,
  // in the order of their groups.
  std::vector<ZoomEvent> zoomEvents(const RecordingMetadata& metadata, double duration) const;
  // Groups consecutive clicks; only the last group is ever joined, so groups never interleave.
  static std::vector<ZoomCandidate> merge(std::span<const ClickEvent> clicks, const Tuning& tuning);
  // How much `candidate` deserves a zoom, 0…1.
  static double importance(const ZoomCandidate& candidate, const RecordingMetadata& metadata);
  // The score a kind of application adds, from its identifier.
  static double applicationBias(std::string_view application);
  // Fixed zooms cut short before, or dropped for, a later click outside their view.
  static std::vector<ZoomEvent> endingBeforeUnseenClicks(std::vector<ZoomEvent> zooms,
                                                         std::span<const ClickEvent> clicks);
  // The zooms that overlap no hand-made zoom of `existing`.
  static std::vector<ZoomEvent> clearOfHandMade(std::vector<ZoomEvent> zooms,
                                                std::span<const ZoomEvent> existing);

  bool operator==(const SmartDirector&) const = default;
};

}  // namespace vx
