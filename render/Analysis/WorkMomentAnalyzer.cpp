#include "render/Analysis/WorkMomentAnalyzer.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <memory>
#include <thread>

#include "core/Director/WorkMomentFinder.h"
#include "platform/dispatch/UsableCores.h"
#include "platform/media/VideoTrackReader.h"
#include "render/Analysis/MovieSampler.h"
#include "render/Analysis/WorkMomentStretch.h"

namespace vx::WorkMomentAnalyzer {

namespace {

using Rest = WorkMomentFinder::Rest;

// Rests read in one go: from the key frame before the first one's pictures (or the top of the
// movie, where no key frame comes before them) to the last one's.
struct Stretch {
  std::vector<Rest> rests;
  bool fromTheTop = false;
};

// A rest starts a stretch of its own where a key frame lies between its pictures and the last
// picture of the rest before. Where readers run side by side, it does so too when the stretch
// before reads on past that key frame for at most this share of what the new stretch reads (a
// rest ending just after a key frame): those frames are decoded twice, on another core.
constexpr double kMostReadTwice = 0.25;
// Readers side by side, at most: each holds its decoder's reference pictures (tens of megabytes
// at 4K).
constexpr unsigned kMostReaders = 8;

std::vector<Stretch> stretchesOf(std::span<const Rest> rests, Size2 pictureSize,
                                 const VideoTrackReader& reader, bool sideBySide) {
  std::vector<Stretch> stretches;
  // The first key frame may come before the first frame shown (a movie cut after it): reading
  // from it is reading from the top.
  const std::vector<double> keyFrames = reader.keyFrameIndex().times;
  const double top = keyFrames.empty() ? std::numeric_limits<double>::quiet_NaN() : keyFrames.front();
  double lastPicture = -std::numeric_limits<double>::infinity();
  for (const Rest& rest : rests) {
    const WorkMomentFinder alone({rest}, pictureSize);
    const std::vector<double>& times = alone.pictureTimes();
    if (times.empty()) continue;
    const double key = reader.keyFrameTime(times.front() + MovieSampler::kTimeSlack);
    const bool apart =
        key > lastPicture || (sideBySide && lastPicture - key <= kMostReadTwice * (times.back() - key));
    if (stretches.empty() || apart) stretches.push_back({{}, std::isnan(key) || key <= top});
    stretches.back().rests.push_back(rest);
    lastPicture = times.back();
  }
  return stretches;
}

// The stretches shared out between `readers`, one thread each, in the order they come; the first
// reader is read on the calling thread. False when a stretch found that seeking is not exact.
bool readStretches(std::span<const Stretch> stretches, std::vector<WorkMomentFinder>& finders,
                   std::span<const std::unique_ptr<VideoTrackReader>> readers, std::stop_token stop) {
  std::atomic<std::size_t> next{0};
  std::atomic<bool> inexact{false};
  std::stop_source halt;
  const std::stop_callback relay(stop, [&] { halt.request_stop(); });
  const auto work = [&](VideoTrackReader& reader) {
    for (std::size_t i = next++; i < stretches.size(); i = next++) {
      const auto reading = stretches[i].fromTheTop ? WorkMomentStretch::Reading::fromTheTop
                                                   : WorkMomentStretch::Reading::fromKeyFrames;
      const auto outcome = WorkMomentStretch::read(reader, finders[i], reading, halt.get_token());
      if (outcome == WorkMomentStretch::Outcome::inexact) {
        inexact = true;
        halt.request_stop();
      }
      if (outcome != WorkMomentStretch::Outcome::read) return;
    }
  };
  {
    std::vector<std::jthread> threads;
    for (std::size_t k = 1; k < readers.size(); ++k) threads.emplace_back(work, std::ref(*readers[k]));
    work(*readers.front());
  }
  return !inexact;
}

}  // namespace

std::vector<ClickEvent> moments(const std::filesystem::path& movie, const RecordingMetadata& metadata,
                                std::stop_token stop) {
  const Size2 size = metadata.captureSize;
  std::vector<Rest> rests = WorkMomentFinder::rests(metadata.cursorSamples.get(), metadata.duration, size);
  if (rests.empty()) return {};
  auto first = VideoTrackReader::open(movie, VideoTrackReader::Use::sideBySidePasses);
  if (!first) return {};
  const unsigned cores = usableCores();
  const std::vector<Stretch> stretches = stretchesOf(rests, size, **first, cores > 1);

  // One stretch is one pass, for the decoder's own threads; several are read side by side.
  std::vector<std::unique_ptr<VideoTrackReader>> readers;
  const std::size_t workers = std::min<std::size_t>(std::min(cores, kMostReaders), stretches.size());
  if (workers <= 1) {
    if (auto threaded = VideoTrackReader::open(movie, VideoTrackReader::Use::passes))
      first = std::move(threaded);
  }
  readers.push_back(std::move(*first));
  while (readers.size() < workers) {
    auto another = VideoTrackReader::open(movie, VideoTrackReader::Use::sideBySidePasses);
    if (!another) break;
    readers.push_back(std::move(*another));
  }

  std::vector<WorkMomentFinder> finders;
  finders.reserve(stretches.size());
  for (const Stretch& stretch : stretches) finders.emplace_back(stretch.rests, size);
  if (readStretches(stretches, finders, readers, stop)) {
    std::vector<ClickEvent> found;
    for (const WorkMomentFinder& finder : finders)
      found.insert(found.end(), finder.moments().begin(), finder.moments().end());
    return found;
  }

  // A key frame that is not one: every frame from the first, as a forward pass reads them.
  WorkMomentFinder whole(std::move(rests), size);
  if (auto threaded = VideoTrackReader::open(movie, VideoTrackReader::Use::passes))
    WorkMomentStretch::read(**threaded, whole, WorkMomentStretch::Reading::forward, stop);
  return whole.moments();
}

}  // namespace vx::WorkMomentAnalyzer
