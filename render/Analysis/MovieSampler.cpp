#include "render/Analysis/MovieSampler.h"

#include <cmath>
#include <limits>
#include <memory>

#include "platform/media/VideoTrackReader.h"

namespace vx::MovieSampler {
namespace {

// Times computed from frame numbers may fall a hair before the frame they mean.
constexpr double kTimeSlack = 0.000001;

// A frame's time for ordering; a frame without one counts as due at once.
double timeOf(const DecodedVideoFrame& frame) {
  const double t = frame.time();
  return std::isnan(t) ? -std::numeric_limits<double>::infinity() : t;
}

}  // namespace

bool sample(const std::filesystem::path& movie, std::span<const double> times, const Sink& sink) {
  auto opened = VideoTrackReader::open(movie);
  if (!opened) {
    for (double t : times)
      if (!sink(t, nullptr)) return false;
    return true;
  }
  VideoTrackReader& reader = **opened;
  PixelBuffer picture = PixelBuffer::make(reader.info().width, reader.info().height);
  // The last frame at or before the previous time, and the first frame after it.
  std::unique_ptr<DecodedVideoFrame> shown, ahead;
  bool started = false;

  for (double t : times) {
    const double target = t + kTimeSlack;
    const double readTo = ahead   ? timeOf(*ahead)
                          : shown ? timeOf(*shown)
                                  : -std::numeric_limits<double>::infinity();
    if (!started || (ahead && target - readTo > kSeekAhead)) {
      shown.reset();
      ahead.reset();
      started = static_cast<bool>(reader.start(t));
      if (started) ahead = reader.next();
    }
    while (ahead && timeOf(*ahead) <= target) {
      shown = std::move(ahead);
      ahead = reader.next();
    }
    const DecodedVideoFrame* frame = shown.get();
    if (!frame && ahead && timeOf(*ahead) - t <= kTolerance) frame = ahead.get();
    const bool made = frame && reader.convert(*frame, picture);
    if (!sink(t, made ? &picture : nullptr)) return false;
  }
  return true;
}

std::optional<std::vector<double>> sampleTimes(double end, double step, Stepping stepping) {
  if (!(step >= kLeastStep) || !std::isfinite(step)) return std::nullopt;
  if (!(end > 0)) return std::vector<double>{};
  if (!(end / step < static_cast<double>(kMostTimes))) return std::nullopt;
  std::vector<double> times;
  times.reserve(static_cast<std::size_t>(end / step) + 1);
  if (stepping == Stepping::repeatedAddition) {
    for (double t = 0; t < end; t += step) times.push_back(t);
  } else {
    for (std::size_t i = 0; static_cast<double>(i) * step < end; ++i)
      times.push_back(static_cast<double>(i) * step);
  }
  return times;
}

}  // namespace vx::MovieSampler
