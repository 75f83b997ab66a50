// One chunk of a privacy scan: sampling, change detection, reuse, throttling and recognition.

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/Privacy/RedactionRectMath.h"
#include "render/Privacy/RedactionFollow.h"
#include "render/Privacy/RedactionLookBack.h"
#include "render/Privacy/RedactionMotion.h"
#include "render/Privacy/RedactionPictureSteps.h"
#include "render/Privacy/RedactionScanner.h"
#include "render/Privacy/RedactionThumbnail.h"
#include "render/Privacy/RedactionWalkBack.h"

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
  // The frame and thumbnail of the sample `previous` was found on (or followed to).
  std::shared_ptr<const PixelBuffer> previousFrame;
  std::optional<Thumbnail> previousThumbnail;
  Result out;

  // Where the picture around each earlier finding has moved since the previous sample: the
  // finding at its new place where it moved. Where its own neighbourhood cannot tell (the text has
  // just left the screen, or the recogniser lost a line of a scrolling page), it moved as the
  // nearest finding that did move; failing that it is kept where it was when `keepUnknown`, else
  // left out. Findings on rows that did not change stay as they are.
  const auto follow = [&](const std::vector<RedactionSighting>& from, const PixelBuffer& frame,
                          const std::optional<Thumbnail>& thumbnail, double t, bool keepUnknown) {
    const std::optional<Band> changed = thumbnail && previousThumbnail
                                            ? thumbnail->changedRows(*previousThumbnail)
                                            : std::optional(Band::whole());
    const std::vector<Follow::Move> moves = Follow::moves(from, previousFrame.get(), frame, changed);
    std::vector<RedactionSighting> followed;
    for (std::size_t i = 0; i < from.size(); ++i) {
      const std::optional<PictureShift>& shift = moves[i].shift;
      RedactionSighting s = from[i];
      s.t = t;
      s.heldBefore = false;
      if (shift && !shift->isNone()) {
        if (auto moved = Follow::movedBy(std::move(s), *shift)) followed.push_back(std::move(*moved));
      } else if (keepUnknown || shift) {
        if (keepUnknown || !Follow::touches(s, changed)) followed.push_back(std::move(s));
      }
    }
    return followed;
  };

  // Where findings of the sample before moved by this one, the pictures in between are followed,
  // so that their covers step with them from frame to frame.
  const auto stepThrough = [&](std::vector<RedactionSighting>& here, const PixelBuffer& frame,
                               const std::optional<Thumbnail>& thumbnail,
                               double t) -> std::expected<void, RedactionScanError> {
    if (!previousFrame || previous.empty()) return {};
    const std::optional<Band> changed = thumbnail && previousThumbnail
                                            ? thumbnail->changedRows(*previousThumbnail)
                                            : std::optional(Band::whole());
    const bool moved = std::any_of(previous.begin(), previous.end(), [&](const RedactionSighting& p) {
      return Follow::touches(p, changed) &&
             std::none_of(here.begin(), here.end(), [&](const RedactionSighting& h) {
               return h.textHash == p.textHash && h.rect == p.rect;
             });
    });
    if (!moved) return {};
    auto steps = pictureSteps(source, previous, previous.front().t, *previousFrame, t, frame, here);
    if (!steps) return std::unexpected(RedactionScanError::recording(steps.error()));
    out.sightings.insert(out.sightings.end(), steps->between.begin(), steps->between.end());
    for (std::size_t i = 0; i < here.size(); ++i) here[i].heldBefore = steps->heldAtTo[i];
    return {};
  };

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
        // Too soon to read the screen again, but not to see where its findings have moved.
        here = follow(previous, *frame, thumbnail, t, true);
        if (auto stepped = stepThrough(here, *frame, thumbnail, t); !stepped) {
          progress(t);
          return std::unexpected(stepped.error());
        }
        out.sightings.insert(out.sightings.end(), here.begin(), here.end());
        out.scanTimes.push_back(t);
        previous = std::move(here);
        previousFrame = frame;
        previousThumbnail = thumbnail;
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
      // A text new in its place may have come on screen well before this sample, and the
      // recognition before may have read it wrong: its first frame is looked for.
      if (previousFrame) {
        std::optional<Motion::LumaPlane> seen;
        std::optional<LookBack::EarlierFrames> earlier;
        for (RedactionSighting& s : here) {
          const bool known = std::any_of(previous.begin(), previous.end(), [&](const RedactionSighting& p) {
            return p.textHash == s.textHash || RedactionRectMath::intersectionOverUnion(p.rect, s.rect) > 0;
          });
          if (known) continue;
          // A text that came into view by moving is followed back over the pictures it moved
          // on; one that stood in its place is looked for there.
          auto walked = walkBack(source, *frame, s, t, step);
          if (!walked) return std::unexpected(RedactionScanError::recording(walked.error()));
          if (!walked->empty()) {
            s.heldBefore = true;
            out.sightings.insert(out.sightings.end(), walked->begin(), walked->end());
            continue;
          }
          if (!seen) seen.emplace(*frame), earlier.emplace(source);
          auto appeared = LookBack::appearance(*earlier, *seen, s.rect, t, step, 0);
          if (!appeared) return std::unexpected(RedactionScanError::recording(appeared.error()));
          if (*appeared < t) s.appeared = *appeared;
        }
      }
      out.examinations.push_back({t, rows});
      const std::vector<RedactionSighting> read = here;
      // The recogniser does not read a line the same way on every frame (the encoder's noise
      // alone can lose it): a finding in the band not read again whose own pixels stand as they
      // were is still on screen, and keeps its cover.
      std::optional<Motion::LumaPlane> before, after;
      const auto standsUnread = [&](const RedactionSighting& s) {
        if (!previousFrame) return false;
        const bool readAgain = std::any_of(read.begin(), read.end(), [&](const RedactionSighting& r) {
          return r.textHash == s.textHash || RedactionRectMath::intersectionOverUnion(r.rect, s.rect) > 0;
        });
        if (readAgain) return false;
        if (!before) before.emplace(*previousFrame), after.emplace(*frame);
        return Motion::ownPixelsStill(*before, *after, s.rect);
      };
      for (const RedactionSighting& s : previous) {
        if (top(s) > rows.upper || bottom(s) < rows.lower || standsUnread(s)) {
          RedactionSighting carried = s;
          carried.t = t;
          here.push_back(std::move(carried));
        }
      }
      // A finding inside the band not read again where the picture around it moved (the
      // recogniser lost a line of a scrolling page, or the line has just left it) is where the
      // move took it.
      for (RedactionSighting& s : follow(previous, *frame, thumbnail, t, false)) {
        const bool inBand = top(s) <= rows.upper && bottom(s) >= rows.lower;
        const bool readAgain = std::any_of(
            read.begin(), read.end(), [&](const RedactionSighting& r) { return r.textHash == s.textHash; });
        if (!readAgain && inBand &&
            std::none_of(previous.begin(), previous.end(), [&](const RedactionSighting& p) {
              return p.textHash == s.textHash && p.rect == s.rect;
            }))
          here.push_back(std::move(s));
      }
      lastRecognition = t;
      if (thumbnail) reference = thumbnail;
      if (auto stepped = stepThrough(here, *frame, thumbnail, t); !stepped) {
        progress(t);
        return std::unexpected(stepped.error());
      }
    }
    out.sightings.insert(out.sightings.end(), here.begin(), here.end());
    out.scanTimes.push_back(t);
    previous = std::move(here);
    previousFrame = frame;
    previousThumbnail = thumbnail;
    progress(t);
  }
  return out;
}

}  // namespace vx::RedactionScanner
