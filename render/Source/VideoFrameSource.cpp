#include "render/Source/VideoFrameSource.h"

#include <algorithm>
#include <cmath>

#include "platform/dispatch/SerialQueue.h"
#include "render/GPU/PixelBufferPool.h"

namespace vx {

namespace {

// Times computed from frame numbers land a hair before the frame they mean.
constexpr double kTargetTolerance = 0.000001;
// A step back smaller than this is the same frame asked for again.
constexpr double kBackwardTolerance = 0.001;
// Where a frame without a presentation time goes, after the one before it.
constexpr double kUntimedFrameStep = 1.0 / 60;
// Pictures made with a source's pool: the one about to be converted. The others in use at once (the
// shown one, the renderer's, those read ahead) are made as they are first wanted, so that the
// first picture of a pass or a still waits only for the memory it fills.
constexpr int kPoolBuffers = 1;

ExportError openFailure(const MediaError& error) {
  if (error.kind() == MediaError::Kind::noTrack) return ExportError::noVideoTrack();
  return ExportError::readerFailed(error.message());
}

}  // namespace

std::expected<std::unique_ptr<VideoFrameSource>, ExportError> VideoFrameSource::open(
    const std::filesystem::path& url) {
  return open(url, [](const std::filesystem::path& path, VideoTrackReader::Use use) {
    return VideoTrackReader::open(path, use);
  });
}

std::expected<std::unique_ptr<VideoFrameSource>, ExportError> VideoFrameSource::open(
    const std::filesystem::path& url, const ReaderFactory& makeReader) {
  auto reader = makeReader(url, VideoTrackReader::Use::passes);
  if (!reader) return std::unexpected(openFailure(reader.error()));
  return std::unique_ptr<VideoFrameSource>(new VideoFrameSource(url, makeReader, std::move(*reader)));
}

VideoFrameSource::VideoFrameSource(std::filesystem::path asset, ReaderFactory makeReader,
                                   std::unique_ptr<VideoTrackReader> reader)
    : asset_(std::move(asset)),
      makeReader_(std::move(makeReader)),
      track_(reader->info()),
      reader_(std::move(reader)),
      kept_(reader_->keyFrameIndex(), kKeyFrameToleranceBefore, kKeyFrameToleranceAfter, kKeptKeyFrameBytes) {}

VideoFrameSource::~VideoFrameSource() {
  {
    std::lock_guard lock(nearMutex_);
    nearStopping_ = true;
  }
  // Waits for a decode of a key frame near a scrub; nothing else waits there.
  nearQueue_.reset();
  cancel();
}

std::expected<void, ExportError> VideoFrameSource::startReader(double start) {
  reader_->cancel();
  reading_ = true;
  if (auto started = reader_->start(start); !started) {
    // The cancelled reader stays in place and reads nothing more.
    return std::unexpected(ExportError::readerFailed(started.error().message()));
  }
  readerStartTime_ = start;
  pending_.reset();
  last_.reset();
  lastPicture_.reset();
  lastPlanes_.reset();
  pendingTime_ = -1;
  lastTime_ = -1;
  finished_ = false;
  return {};
}

std::expected<std::shared_ptr<const PixelBuffer>, ExportError> VideoFrameSource::frame(double seconds) {
  // Intro cards come before the recording: nothing is on screen there, and seeking there would
  // only throw away the reader the following frames need.
  if (!(seconds >= 0)) return nullptr;
  if (auto read = advance(seconds); !read) return std::unexpected(read.error());
  return lastPicture();
}

std::expected<SourcePicture, ExportError> VideoFrameSource::framePlanes(double seconds) {
  if (!(seconds >= 0)) return SourcePicture{};
  if (auto read = advance(seconds); !read) return std::unexpected(read.error());
  if (!last_) return SourcePicture{};
  if (!lastPlanes_) lastPlanes_ = reader_->planes(*last_);
  if (lastPlanes_) return SourcePicture{lastPlanes_, nullptr};
  return SourcePicture{nullptr, lastPicture()};
}

bool VideoFrameSource::needsNewReader(double seconds) const {
  if (!reading_ || seconds < readerStartTime_ - kBackwardTolerance ||
      seconds < lastTime_ - kBackwardTolerance) {
    return true;
  }
  const double readAhead = std::max({readerStartTime_, pendingTime_, lastTime_});
  const double ahead = seconds - readAhead;
  if (ahead <= 0) return false;
  const double key = reader_->keyFrameTime(seconds);
  // A reader at the end reads nothing on: a time far beyond it is past the end of the movie, or of
  // what the file holds of it.
  if (std::isnan(key) || finished_) return ahead > kJumpLimit;
  // From a key frame beyond what has been read the decode is shorter; within the same group of
  // pictures every frame before the wanted one is decoded either way, and reading on loses none.
  return key - readAhead > kPreRoll;
}

double VideoFrameSource::startTime(double seconds) const {
  const double start = std::max(seconds - kPreRoll, 0.0);
  // A start before a key frame just behind the wanted time would decode the whole group of
  // pictures before it.
  const double key = reader_->keyFrameTime(seconds);
  return key > start && key <= seconds ? key + kTargetTolerance : start;
}

std::expected<void, ExportError> VideoFrameSource::advance(double seconds) {
  if (needsNewReader(seconds)) {
    if (auto started = startReader(startTime(seconds)); !started) return std::unexpected(started.error());
  }
  const double target = seconds + kTargetTolerance;
  // Only the frame on screen at the wanted time is handed out; the ones before it that no other
  // frame is decoded from need no decoding.
  reader_->skipUnshownBefore(target);
  for (;;) {
    if (pending_) {
      if (target < pendingTime_) break;
      last_ = std::move(pending_);
      lastPicture_.reset();
      lastPlanes_.reset();
      lastTime_ = pendingTime_;
    }
    if (finished_) break;
    pending_ = reader_->next();
    if (!pending_) {
      finished_ = true;
      break;
    }
    const double time = pending_->time();
    pendingTime_ = std::isnan(time) ? lastTime_ + kUntimedFrameStep : time;
  }
  return {};
}

std::shared_ptr<const PixelBuffer> VideoFrameSource::lastPicture() {
  if (!lastPicture_ && last_) lastPicture_ = picture(*reader_, pool_, *last_);
  return lastPicture_;
}

std::shared_ptr<const PixelBuffer> VideoFrameSource::picture(VideoTrackReader& reader,
                                                             std::unique_ptr<PixelBufferPool>& pool,
                                                             const DecodedVideoFrame& frame) {
  const Size2 size{track_.width, track_.height};
  if (!pool || pool->size() != size) pool = PixelBufferPool::make(size, kPoolBuffers);
  if (!pool) return nullptr;
  std::shared_ptr<PixelBuffer> buffer = pool->dequeue();
  if (!reader.convert(frame, *buffer)) return nullptr;
  return buffer;
}

std::optional<double> VideoFrameSource::nextPictureTime() const {
  if (!reading_ || !last_ || !pending_ || !(pendingTime_ > lastTime_)) return std::nullopt;
  // frame() shows a picture from a little before its own time on; the instant is the first time
  // that gives it, to the last bit.
  double t = pendingTime_ - kTargetTolerance;
  while (t + kTargetTolerance < pendingTime_) t = std::nextafter(t, pendingTime_);
  return t;
}

void VideoFrameSource::cancel() {
  reader_->cancel();
  reading_ = false;
}

std::optional<TimedPicture> VideoFrameSource::keptKeyFramePicture(double seconds) {
  return kept_.find(std::max(seconds, 0.0));
}

TimedPicture VideoFrameSource::keyFramePicture(double seconds) {
  const double wanted = std::max(seconds, 0.0);
  if (auto kept = kept_.find(wanted)) return *kept;
  std::lock_guard lock(keyFrameMutex_);
  if (!keyFrameReader_) {
    auto opened = makeReader_(asset_, VideoTrackReader::Use::stills);
    if (!opened) return {};
    keyFrameReader_ = std::move(*opened);
  }
  return decodeKeyFrame(*keyFrameReader_, keyFramePool_, wanted);
}

TimedPicture VideoFrameSource::decodeKeyFrame(VideoTrackReader& reader, std::unique_ptr<PixelBufferPool>& pool,
                                              double wanted) {
  // The latest key frame up to the tolerance after the wanted time; when even that one lies too
  // far before it, the first frame within the tolerance, decoded on from the key frame.
  if (!reader.startAtKeyFrame(wanted + kKeyFrameToleranceAfter)) return {};
  std::unique_ptr<DecodedVideoFrame> chosen;
  int decoded = 0;
  while (auto frame = reader.next()) {
    const double time = frame->time();
    chosen = std::move(frame);
    ++decoded;
    if (std::isnan(time) || time >= wanted - kKeyFrameToleranceBefore) break;
  }
  TimedPicture result;
  if (chosen) {
    result.picture = picture(reader, pool, *chosen);
    const double time = chosen->time();
    result.time = std::isnan(time) ? wanted : time;
    // The key frame itself answers every time near it alike; a frame decoded on from it does not.
    if (result.picture && decoded == 1 && !std::isnan(time))
      kept_.keep(wanted, reader.keyFrameTime(wanted + kKeyFrameToleranceAfter), result);
  }
  chosen.reset();
  reader.cancel();
  return result;
}

void VideoFrameSource::keepKeyFramesNear(double seconds) {
  std::lock_guard lock(nearMutex_);
  if (nearStopping_) return;
  nearWanted_ = std::max(seconds, 0.0);
  if (*nearWanted_ != nearLast_) nearForward_ = *nearWanted_ > nearLast_;
  nearLast_ = *nearWanted_;
  if (std::exchange(nearQueued_, true)) return;
  if (!nearQueue_) nearQueue_ = std::make_unique<SerialQueue>(kNearQueueLabel, QueuePriority::utility);
  nearQueue_->async([this] { decodeNear(); });
}

void VideoFrameSource::decodeNear() {
  double seconds = 0;
  bool forward = true;
  {
    std::lock_guard lock(nearMutex_);
    nearQueued_ = false;
    if (nearStopping_ || !nearWanted_) return;
    seconds = *std::exchange(nearWanted_, std::nullopt);
    forward = nearForward_;
  }
  {
    // The reader of a scrub's own key-frame pictures is opened here too, ahead of its first ask,
    // unless that ask is opening it now.
    std::unique_lock lock(keyFrameMutex_, std::try_to_lock);
    if (lock && !keyFrameReader_) {
      if (auto opened = makeReader_(asset_, VideoTrackReader::Use::stills)) keyFrameReader_ = std::move(*opened);
    }
  }
  for (const double at : kept_.missingAround(seconds, forward)) {
    {
      // A newer ask is about other key frames.
      std::lock_guard lock(nearMutex_);
      if (nearStopping_ || nearWanted_) return;
    }
    if (!nearReader_) {
      auto opened = makeReader_(asset_, VideoTrackReader::Use::stills);
      if (!opened) return;
      nearReader_ = std::move(*opened);
    }
    (void)decodeKeyFrame(*nearReader_, nearPool_, at);
  }
}

}  // namespace vx
