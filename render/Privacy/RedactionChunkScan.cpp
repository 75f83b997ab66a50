// One chunk of a privacy scan: sampling, change detection, reuse, throttling and recognition.

#include <algorithm>
#include <cmath>
#include <limits>

#include "render/Privacy/RedactionScanner.h"
#include "render/Privacy/RedactionThumbnail.h"

namespace vx::RedactionScanner {

namespace {

constexpr double kSlowestChecks = 0.5;
// The last sample of a chunk is taken this long before its end, so that it shows the chunk's
// last frame rather than the next chunk's first.
constexpr double kLastSampleLead = 0.001;
// Findings that a recognised band touches widen it by this much (fractions of the height).
constexpr double kBandWidening = 0.01;
// A band higher than this is recognised as the whole frame.
constexpr double kWholeFrameShare = 0.6;

double top(const RedactionSighting& s) { return s.rect.y; }
double bottom(const RedactionSighting& s) { return s.rect.y + s.rect.height; }

// Stops the source's reading however the chunk ends.
struct CancelOnExit {
  FrameSource& source;
  ~CancelOnExit() { source.cancel(); }
};

}  // namespace

std::expected<Result, RedactionScanError> scanChunk(const TimeRange& chunk, FrameSource& source,
                                                    TextRecognizer& recognizer, const FrameReading& reading,
                                                    std::span<const double> events, const Options& options,
                                                    ProgressMeter& meter, std::stop_token stop) {
  const CancelOnExit cancelOnExit{source};
  const double end = chunk.start + chunk.duration;
  const double step = 1 / std::max(kSlowestChecks, options.checksPerSecond);
  const double lastSample = std::max(chunk.start, end - kLastSampleLead);
  constexpr double never = -std::numeric_limits<double>::infinity();

  double cursor = chunk.start;
  double previousSample = chunk.start;
  double lastRecognition = never;
  double lastFullRecognition = never;
  std::optional<Thumbnail> reference;
  std::vector<RedactionSighting> previous;
  Result out;

  const auto progress = [&](double t) {
    meter.add(t - previousSample);
    previousSample = t;
  };

  for (; cursor <= end + kTimeSlack; cursor += step) {
    const double t = std::min(cursor, lastSample);
    if (stop.stop_requested()) return std::unexpected(RedactionScanError::cancelled());

    auto read = source.frame(t);
    if (!read) {
      progress(t);
      return std::unexpected(RedactionScanError::recording(read.error()));
    }
    const std::shared_ptr<const PixelBuffer> frame = *read;
    if (!frame) {
      progress(t);
      continue;
    }
    const std::optional<Thumbnail> thumbnail = Thumbnail::make(*frame);
    const auto firstEvent = std::upper_bound(events.begin(), events.end(), lastRecognition);
    const bool inputEvent = firstEvent != events.end() && *firstEvent <= t;

    std::optional<Band> band;
    if (!reference || t - lastFullRecognition >= options.fullScanInterval || !thumbnail) {
      band = Band::whole();
    } else if (auto changed = thumbnail->changedRows(*reference)) {
      band = changed;
    } else if (inputEvent) {
      band = Band::whole();
    }

    std::vector<RedactionSighting> here;
    if (!band) {
      // Unchanged: the earlier findings stand at this time too.
      here = previous;
      for (RedactionSighting& s : here) s.t = t;
    } else {
      if (!inputEvent && !band->isWhole() && t - lastRecognition < options.busyInterval) {
        progress(t);
        continue;
      }
      Band rows = *band;
      for (const RedactionSighting& s : previous) {
        if (top(s) <= rows.upper && bottom(s) >= rows.lower) {
          rows.lower = std::min(rows.lower, top(s) - kBandWidening);
          rows.upper = std::max(rows.upper, bottom(s) + kBandWidening);
        }
      }
      rows.lower = std::max(0.0, rows.lower);
      rows.upper = std::min(1.0, rows.upper);
      if (rows.upper - rows.lower > kWholeFrameShare) rows = Band::whole();
      if (rows.isWhole()) lastFullRecognition = t;
      here = recognise(*frame, rows, t, recognizer, reading);
      ++out.recognitions;
      out.examinations.push_back({t, rows});
      for (const RedactionSighting& s : previous) {
        if (top(s) > rows.upper || bottom(s) < rows.lower) {
          RedactionSighting carried = s;
          carried.t = t;
          here.push_back(std::move(carried));
        }
      }
      lastRecognition = t;
      if (thumbnail) reference = thumbnail;
    }
    out.sightings.insert(out.sightings.end(), here.begin(), here.end());
    out.scanTimes.push_back(t);
    previous = std::move(here);
    progress(t);
  }
  return out;
}

}  // namespace vx::RedactionScanner
