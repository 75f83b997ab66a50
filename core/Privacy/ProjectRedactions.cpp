#include "core/Privacy/ProjectRedactions.h"

#include <fmt/format.h>
#include <algorithm>
#include <array>
#include <limits>

#include "core/Privacy/RedactionRectMath.h"
#include "core/Project/DemoProject.h"
#include "core/Project/PresentationTime.h"
#include "core/Util/AsciiText.h"

namespace vx::ProjectRedactions {

namespace {

// First rectangles overlapping by more than this show the same item.
constexpr double kSamePlace = 0.3;

bool timesOverlap(const RedactionTrack& a, const RedactionTrack& b) {
  return a.end > b.start && b.end > a.start;
}

bool firstRectsOverlap(const RedactionTrack& a, const RedactionTrack& b) {
  return !a.keyframes.empty() && !b.keyframes.empty() &&
         RedactionRectMath::intersectionOverUnion(a.keyframes.front().rect, b.keyframes.front().rect) >
             kSamePlace;
}

// An incoming track the user had switched off before: same kind, and the same text or, at
// overlapping times, the same place.
bool dismissedBefore(const RedactionTrack& incoming, const RedactionTrack& dismissed) {
  if (incoming.kind != dismissed.kind) return false;
  if (incoming.textHash == dismissed.textHash) return true;
  return timesOverlap(incoming, dismissed) && firstRectsOverlap(incoming, dismissed);
}

// An incoming track that a hand-made one already covers: same kind, overlapping times, and the
// same text or the same place.
bool coveredByHand(const RedactionTrack& incoming, const RedactionTrack& kept) {
  if (incoming.kind != kept.kind || !timesOverlap(incoming, kept)) return false;
  return incoming.textHash == kept.textHash || firstRectsOverlap(incoming, kept);
}

void sortByStart(std::vector<RedactionTrack>& tracks) {
  std::stable_sort(tracks.begin(), tracks.end(),
                   [](const RedactionTrack& a, const RedactionTrack& b) { return a.start < b.start; });
}

bool assetMatches(const std::optional<std::string>& trackAsset, std::optional<std::string_view> asset) {
  return !trackAsset || !asset || *trackAsset == *asset;
}

}  // namespace

void applyRedactionScan(DemoProject& project, std::vector<RedactionTrack> incoming, RedactionScanInfo info) {
  std::vector<RedactionTrack> kept;
  std::vector<const RedactionTrack*> dismissed;
  for (const RedactionTrack& track : project.redactions) {
    if (!track.isAutomatic) {
      kept.push_back(track);
    } else if (!track.isEnabled) {
      dismissed.push_back(&track);
    }
  }
  for (RedactionTrack& track : incoming) {
    if (std::any_of(dismissed.begin(), dismissed.end(),
                    [&](const RedactionTrack* d) { return dismissedBefore(track, *d); })) {
      track.isEnabled = false;
    }
  }
  std::erase_if(incoming, [&](const RedactionTrack& track) {
    return std::any_of(kept.begin(), kept.end(),
                       [&](const RedactionTrack& k) { return coveredByHand(track, k); });
  });
  // `dismissed` points into the old list, which is replaced only now.
  kept.insert(kept.end(), std::make_move_iterator(incoming.begin()), std::make_move_iterator(incoming.end()));
  sortByStart(kept);
  project.redactions = std::move(kept);
  project.redactionScan = std::move(info);
}

void activeRedactions(const DemoProject& project, double atSource, std::optional<std::string_view> asset,
                      std::vector<ActiveCover>& into) {
  into.clear();
  for (const RedactionTrack& track : project.redactions) {
    if (const auto rect = coverAt(track, atSource, asset)) into.push_back({&track, *rect});
  }
}

std::optional<NormalizedRect> coverAt(const RedactionTrack& track, double atSource,
                                      std::optional<std::string_view> asset) {
  if (!track.isEnabled || !assetMatches(track.asset, asset)) return std::nullopt;
  return track.rect(atSource);
}

std::vector<ActiveCover> activeRedactions(const DemoProject& project, double atSource,
                                          std::optional<std::string_view> asset) {
  std::vector<ActiveCover> covers;
  activeRedactions(project, atSource, asset, covers);
  return covers;
}

std::vector<TimeRange> usedSourceRanges(const DemoProject& project) {
  std::vector<TimeRange> ranges;
  ranges.reserve(project.timeline.clips.size());
  for (const VideoClip& clip : project.timeline.clips)
    ranges.push_back({clip.sourceStart, std::max(0.0, clip.sourceSpan())});
  return TimeRange::merged(ranges, kRangeSlack);
}

bool isRedactionScanCurrent(const DemoProject& project) {
  if (!project.redactionScan || project.redactionScan->settings != project.redactionSettings) return false;
  const std::vector<TimeRange>& scanned = project.redactionScan->ranges;
  const std::vector<TimeRange> used = usedSourceRanges(project);
  return std::all_of(used.begin(), used.end(), [&](const TimeRange& u) {
    return std::any_of(scanned.begin(), scanned.end(), [&](const TimeRange& r) {
      return r.start <= u.start + kRangeSlack && u.end() - kRangeSlack <= r.end();
    });
  });
}

std::vector<TimeRange> timelineSpans(const DemoProject& project, const TimeRange& forSource) {
  return timelineSpans(project, forSource, std::nullopt);
}

std::vector<TimeRange> timelineSpans(const DemoProject& project, const TimeRange& forSource,
                                     std::optional<std::string_view> asset) {
  std::vector<TimeRange> spans;
  for (const VideoClip& clip : project.timeline.clips) {
    if (asset && clip.asset != *asset) continue;
    const double lo = std::max(clip.sourceStart, forSource.start);
    const double hi = std::min(clip.sourceStart + clip.sourceSpan(), forSource.end());
    // A clip that plays source forwards is the only kind that can play any of it (hi > lo needs a
    // positive span, so the speed below is positive).
    if (hi > lo)
      spans.push_back(
          {clip.start + (lo - clip.sourceStart) / clip.speed, std::max(0.0, (hi - lo) / clip.speed)});
  }
  std::stable_sort(spans.begin(), spans.end(),
                   [](const TimeRange& a, const TimeRange& b) { return a.start < b.start; });
  return spans;
}

TimelineSpanFinder::TimelineSpanFinder(const DemoProject& project) : project_(project) {
  const auto& clips = project.timeline.clips;
  bySource_.resize(clips.size());
  for (std::size_t i = 0; i < clips.size(); ++i) bySource_[i] = i;
  std::stable_sort(bySource_.begin(), bySource_.end(),
                   [&](std::size_t a, std::size_t b) { return clips[a].sourceStart < clips[b].sourceStart; });
  reach_.reserve(clips.size());
  double reach = -std::numeric_limits<double>::infinity();
  for (const std::size_t i : bySource_) {
    reach = std::max(reach, clips[i].sourceStart + clips[i].sourceSpan());
    reach_.push_back(reach);
  }
}

std::vector<TimeRange> TimelineSpanFinder::spans(const TimeRange& forSource,
                                                 std::optional<std::string_view> asset) const {
  const auto& clips = project_.timeline.clips;
  // A clip that begins at or after the range's end, or ends at or before its start, plays none of
  // it: the clips before the first of the first kind, back to where all end before the range.
  const double end = forSource.end();
  const auto past = std::partition_point(bySource_.begin(), bySource_.end(),
                                         [&](std::size_t i) { return clips[i].sourceStart < end; });
  std::vector<std::pair<std::size_t, TimeRange>> found;
  for (auto at = past - bySource_.begin(); at-- > 0;) {
    if (!(reach_[static_cast<std::size_t>(at)] > forSource.start)) break;
    const VideoClip& clip = clips[bySource_[static_cast<std::size_t>(at)]];
    if (asset && clip.asset != *asset) continue;
    const double lo = std::max(clip.sourceStart, forSource.start);
    const double hi = std::min(clip.sourceStart + clip.sourceSpan(), end);
    if (hi > lo)
      found.push_back(
          {bySource_[static_cast<std::size_t>(at)],
           {clip.start + (lo - clip.sourceStart) / clip.speed, std::max(0.0, (hi - lo) / clip.speed)}});
  }
  // Sorted by start, and clips that start together in the timeline's order, as timelineSpans has them.
  std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
    return a.second.start < b.second.start || (!(b.second.start < a.second.start) && a.first < b.first);
  });
  std::vector<TimeRange> spans;
  spans.reserve(found.size());
  for (const auto& [index, span] : found) spans.push_back(span);
  return spans;
}

std::optional<double> sourceTime(const DemoProject& project, double atPresentation) {
  const double u = PresentationTime::timelineTime(project, atPresentation);
  if (u < 0 || u > project.timeline.duration()) return std::nullopt;
  return project.timeline.sourceTime(u);
}

std::string redactionSummary(const DemoProject& project) {
  constexpr auto kinds = allCases<SensitiveKind>();
  // One item may have several tracks (seen again after it left the screen, or its cover split by
  // a hand edit): tracks of one fingerprint count once, under the most telling of their kinds (a
  // secret gives way to any other kind, a token to any but a secret, as in the tracker). A track
  // without a fingerprint is an item of its own.
  const auto telling = [](SensitiveKind kind) {
    return kind == SensitiveKind::secret ? 0 : kind == SensitiveKind::token ? 1 : 2;
  };
  std::vector<std::pair<std::string_view, SensitiveKind>> items;
  for (const RedactionTrack& track : project.redactions) {
    if (!track.isEnabled) continue;
    const auto same = track.textHash.empty()
                          ? items.end()
                          : std::find_if(items.begin(), items.end(),
                                         [&](const auto& item) { return item.first == track.textHash; });
    if (same == items.end()) {
      items.emplace_back(track.textHash, track.kind);
    } else if (telling(track.kind) > telling(same->second)) {
      same->second = track.kind;
    }
  }
  std::array<int, kinds.size()> counts{};
  for (const auto& item : items) ++counts[static_cast<std::size_t>(item.second)];

  std::vector<SensitiveKind> counted;
  for (SensitiveKind kind : kinds)
    if (counts[static_cast<std::size_t>(kind)] > 0) counted.push_back(kind);
  std::stable_sort(counted.begin(), counted.end(), [&](SensitiveKind a, SensitiveKind b) {
    const int ca = counts[static_cast<std::size_t>(a)];
    const int cb = counts[static_cast<std::size_t>(b)];
    return ca != cb ? ca > cb : rawValue(a) < rawValue(b);
  });

  std::string summary;
  for (SensitiveKind kind : counted) {
    const int count = counts[static_cast<std::size_t>(kind)];
    std::string piece = count == 1 ? "1 " + AsciiText::lowercased(displayName(kind))
                                   : fmt::format("{} {}", count, pluralName(kind));
    if (const auto at = piece.find("api key"); at != std::string::npos) piece.replace(at, 7, "API key");
    if (!summary.empty()) summary += " \u00B7 ";
    summary += piece;
  }
  return summary;
}

}  // namespace vx::ProjectRedactions
