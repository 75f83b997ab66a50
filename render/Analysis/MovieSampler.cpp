#include "render/Analysis/MovieSampler.h"

#include <cmath>
#include <limits>
#include <memory>
#include <optional>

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

// One forward pass over `times`; `deliver` hands the frame on screen at each time (nullptr where
// there is none) to the caller's sink.
template <typename Deliver>
bool pass(const std::filesystem::path& movie, std::span<const double> times, const Deliver& deliver) {
  auto opened = VideoTrackReader::open(movie);
  if (!opened) {
    for (double t : times)
      if (!deliver(t, nullptr, nullptr)) return false;
    return true;
  }
  VideoTrackReader& reader = **opened;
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
    if (!deliver(t, &reader, frame)) return false;
  }
  return true;
}

}  // namespace

bool sample(const std::filesystem::path& movie, std::span<const double> times, const Sink& sink) {
  std::optional<PixelBuffer> picture;
  return pass(movie, times, [&](double t, VideoTrackReader* reader, const DecodedVideoFrame* frame) {
    if (reader && !picture) picture = PixelBuffer::make(reader->info().width, reader->info().height);
    const bool made = frame && reader->convert(*frame, *picture);
    return sink(t, made ? &*picture : nullptr);
  });
}

bool sampleDecoded(const std::filesystem::path& movie, std::span<const double> times,
                   const DecodedSink& sink) {
  std::optional<PixelBuffer> picture;
  return pass(movie, times, [&](double t, VideoTrackReader* reader, const DecodedVideoFrame* frame) {
    if (!frame) return sink(t, nullptr, nullptr);
    if (const auto planes = reader->planes(*frame); planes && planes->isValid())
      return sink(t, planes.get(), nullptr);
    if (!picture) picture = PixelBuffer::make(reader->info().width, reader->info().height);
    return sink(t, nullptr, reader->convert(*frame, *picture) ? &*picture : nullptr);
  });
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
