#pragma once
// The project's covers: merging a scan into the document without losing the user's own covers and
// choices, the covers that apply at a source time, whether the last scan still matches the
// project, where a source range plays on the timeline, and the one-line summary of the covers.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Privacy/RedactionScanInfo.h"
#include "core/Privacy/RedactionTrack.h"
#include "core/Util/NormalizedRect.h"
#include "core/Util/TimeRange.h"

namespace vx {
struct DemoProject;
}

namespace vx::ProjectRedactions {

// Scans examine each used range this far beyond its ends, and clips this close together count as
// playing one stretch of the recording.
constexpr double kRangeSlack = 0.05;

// One cover that applies at a source time: its track and the track's rectangle then. `track`
// points into the tracks the cover was taken from.
struct ActiveCover {
  const RedactionTrack* track = nullptr;
  NormalizedRect rect;
  bool operator==(const ActiveCover&) const = default;
};

// Replaces every automatic track by the scan's `incoming` tracks: hand-made tracks stay as they
// are and win over a scan's copy of the same item, and an automatic cover the user switched off
// makes the scan's copy of the item arrive switched off. `redactionScan` becomes `info`.
void applyRedactionScan(DemoProject& project, std::vector<RedactionTrack> incoming, RedactionScanInfo info);

// The enabled tracks that cover something at source time `t` of `asset`, in list order; a track
// without asset, or no asset asked for, matches any asset. The second form fills `into` (cleared
// first), so a caller that keeps the vector allocates nothing once it has grown: the frame
// composer asks for every frame.
std::vector<ActiveCover> activeRedactions(const DemoProject& project, double atSource,
                                          std::optional<std::string_view> asset);
// The test those make of each track: its rectangle at `atSource` when it is enabled and matches
// `asset`. For callers that find the tracks around a time themselves.
std::optional<NormalizedRect> coverAt(const RedactionTrack& track, double atSource,
                                      std::optional<std::string_view> asset);
void activeRedactions(const DemoProject& project, double atSource, std::optional<std::string_view> asset,
                      std::vector<ActiveCover>& into);

// The source ranges the timeline plays, whatever the asset: sorted, and joined where they lie at
// most kRangeSlack apart.
std::vector<TimeRange> usedSourceRanges(const DemoProject& project);

// Whether the last scan used the current settings and examined every used range (with kRangeSlack
// to spare). A project whose timeline plays nothing counts as current once scanned.
bool isRedactionScanCurrent(const DemoProject& project);

// Where the source range plays on the timeline, one span per clip that plays part of it, sorted by
// start; clips of every asset count.
std::vector<TimeRange> timelineSpans(const DemoProject& project, const TimeRange& forSource);
// The same over the clips of `asset` only, as the covers are drawn; no asset counts every clip.
std::vector<TimeRange> timelineSpans(const DemoProject& project, const TimeRange& forSource,
                                     std::optional<std::string_view> asset);

// timelineSpans for many source ranges of one project: the clips are ordered by their place in
// the source once, and each range looks only at those that may play it. The project must outlive
// the finder and stay as it is.
class TimelineSpanFinder {
 public:
  explicit TimelineSpanFinder(const DemoProject& project);
  std::vector<TimeRange> spans(const TimeRange& forSource, std::optional<std::string_view> asset) const;

 private:
  const DemoProject& project_;
  std::vector<std::size_t> bySource_;  // clip indices by source start
  std::vector<double> reach_;          // the latest source end among bySource_'s clips up to each
};

// The source time shown at presentation time `p`; none inside the title cards or where no clip
// plays.
std::optional<double> sourceTime(const DemoProject& project, double atPresentation);

// "2 emails · 1 API key", counting the items of the enabled covers by kind, most first (the tracks
// of one fingerprint are one item); empty without any.
std::string redactionSummary(const DemoProject& project);

}  // namespace vx::ProjectRedactions
