#include "capture/SegmentWriter.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "capture/RecordingsFolder.h"
#include "core/Util/CheckedMath.h"
#include "platform/media/FileFailureReason.h"

namespace vx {

namespace {

// Below this many pixels per second H.264 gets a fixed 8 Mbit/s; above it one bit per 12 pixels.
constexpr std::int64_t kBitRateFloor = 8'000'000;
constexpr std::int64_t kPixelsPerBit = 12;

// The detail of the error told when the disk is full.
constexpr std::string_view kNoSpaceDetail = "no room left on the disk";

CaptureError fromMedia(const MediaError& error, std::string_view fallback) {
  return CaptureError::writerFailed(error.message().empty() ? std::string(fallback) : error.message());
}

}  // namespace

// --- Settings ---

VideoSettings SegmentWriter::videoSettings(Size2 size, std::int64_t fps, bool hevc) {
  const std::int64_t pixelRate =
      CheckedMath::multiply(size.width, size.height)
          .and_then([&](std::int64_t area) { return CheckedMath::multiply(area, fps); })
          .value_or(std::numeric_limits<std::int64_t>::max());
  const std::int64_t h264 = std::max(kBitRateFloor, pixelRate / kPixelsPerBit);
  VideoSettings settings;
  settings.codec = hevc ? VideoCodec::hevc : VideoCodec::h264;
  settings.width = size.width;
  settings.height = size.height;
  settings.compression.averageBitRate = hevc ? h264 / 2 : h264;
  // One key frame per second.
  settings.compression.maxKeyFrameInterval = std::max<std::int64_t>(fps, 1);
  settings.compression.profileLevel = hevc ? VideoProfile::hevcMain : VideoProfile::h264High;
  settings.expectedFrameRate = std::max<std::int64_t>(fps, 0);
  settings.realTime = true;
  return settings;
}

AudioSettings SegmentWriter::audioSettings() { return {48'000, 2, 192'000}; }

// --- Creation ---

SegmentWriter::SegmentWriter(std::filesystem::path directory, UUID recordingID, Size2 size, std::int64_t fps,
                             bool hasAudio, double segmentDuration, Environment environment)
    : directory_(std::move(directory)),
      recordingID_(recordingID),
      size_(size),
      fps_(fps),
      segmentDuration_(segmentDuration),
      hasAudio_(hasAudio),
      environment_(std::move(environment)) {}

SegmentWriter::~SegmentWriter() = default;

std::expected<std::shared_ptr<SegmentWriter>, CaptureError> SegmentWriter::create(
    std::filesystem::path directory, UUID recordingID, std::int64_t width, std::int64_t height,
    std::int64_t fps, bool hasAudio, double segmentDuration, Environment environment) {
  if (auto made = RecordingsFolder::create(directory); !made) {
    return std::unexpected(CaptureError::writerFailed(
        fileFailure("the recording folder was not created", made.error().value())));
  }
  std::shared_ptr<SegmentWriter> writer(new SegmentWriter(std::move(directory), recordingID, {width, height},
                                                          fps, hasAudio, segmentDuration,
                                                          std::move(environment)));
  if (auto written = writer->writeManifest(false); !written) {
    return std::unexpected(CaptureError::writerFailed(
        fileFailure(fmt::format("{} was not written", kManifestFileName), written.error().value())));
  }
  // Segment 0 is made here, before any frame is due, so that the first frame finds its encoder open
  // instead of waiting for it; each later one is made in the background while the one before it
  // records. A failure is silent: the sample path makes the segment itself when it needs it.
  if (auto first = writer->makeSegment(0)) writer->prepared_ = std::move(*first);
  return writer;
}

// --- Making and preparing segment files ---

void SegmentWriter::noteDiskFault(const MediaError& error) const {
  if (error.kind() == MediaError::Kind::noSpace) outOfSpace_ = true;
  if (error.kind() == MediaError::Kind::readOnlyDisk) readOnlyDisk_ = true;
}

std::expected<SegmentWriter::PreparedSegment, CaptureError> SegmentWriter::makeSegment(
    std::int64_t index) const {
  const std::filesystem::path path = directory_ / segmentFileName(index);
  std::error_code ignored;
  std::filesystem::remove(path, ignored);
  auto made = environment_.makeWriter(path);
  if (!made) {
    noteDiskFault(made.error());
    return std::unexpected(fromMedia(made.error(), "startWriting"));
  }
  std::shared_ptr<MovieWriter> writer = std::move(*made);
  if (!writer->addVideoInput(
          videoSettings(size_, fps_, environment_.hevc ? *environment_.hevc : hasHardwareHEVCEncoder()))) {
    return std::unexpected(CaptureError::writerFailed("video input rejected"));
  }
  // A segment whose audio input is refused is still recorded, without system audio.
  const bool audio = hasAudio_ && writer->addAudioInput(audioSettings()).has_value();
  if (auto started = writer->startWriting(); !started) {
    noteDiskFault(started.error());
    return std::unexpected(fromMedia(started.error(), "startWriting"));
  }
  return PreparedSegment{index, std::move(writer), audio};
}

void SegmentWriter::prepare(std::int64_t index) {
  {
    std::lock_guard guard(prepareMutex_);
    if (preparationClosed_) return;
    preparing_ = index;
  }
  backgroundQueue_.async([self = shared_from_this(), index] {
    // A failure here is silent: the sample path makes the segment itself when it needs it.
    auto made = self->makeSegment(index);
    std::optional<PreparedSegment> unused;
    {
      std::lock_guard guard(self->prepareMutex_);
      self->preparing_.reset();
      if (made && self->preparationClosed_) {
        unused = std::move(*made);
      } else if (made) {
        unused = std::move(self->prepared_);
        self->prepared_ = std::move(*made);
      }
    }
    self->prepareDone_.notify_all();
    if (unused) discard(*unused);
  });
}

std::optional<SegmentWriter::PreparedSegment> SegmentWriter::takePrepared(std::int64_t index) {
  std::optional<PreparedSegment> taken;
  {
    std::unique_lock guard(prepareMutex_);
    prepareDone_.wait(guard, [&] { return preparing_ != index; });
    taken = std::move(prepared_);
    prepared_.reset();
  }
  if (taken && taken->index != index) {
    discard(*taken);
    return std::nullopt;
  }
  return taken;
}

void SegmentWriter::discard(const PreparedSegment& segment) {
  segment.writer->cancelWriting();
  std::error_code ignored;
  std::filesystem::remove(segment.writer->outputPath(), ignored);
}

// --- The timeline ---

std::optional<MediaTime> SegmentWriter::timelineTime(MediaTime pts, MediaTime notBefore) const {
  if (pauseStartedAt_ || !sessionStartPTS_) return std::nullopt;
  const double t = pts.seconds() - sessionStartPTS_->seconds() - pausedAccumulated_;
  if (!std::isfinite(t) || t < 0) return std::nullopt;
  const MediaTime time = MediaTime::fromSeconds(t, kTimeScale);
  // Times handed to the files never go backwards.
  if (!time.isValid() || time < notBefore) return std::nullopt;
  return time;
}

void SegmentWriter::setPaused(bool paused) {
  std::lock_guard guard(lock_);
  const double now = environment_.clock->seconds();
  if (paused && !pauseStartedAt_) {
    pauseStartedAt_ = now;
  } else if (!paused && pauseStartedAt_) {
    pausedAccumulated_ += now - *pauseStartedAt_;
    pauseStartedAt_.reset();
  }
}

// --- Appending ---

bool SegmentWriter::isReadyForVideo() const {
  std::lock_guard guard(lock_);
  return !writer_ || writer_->isReadyForVideo();
}

std::expected<void, CaptureError> SegmentWriter::append(const VideoSample& video) {
  std::lock_guard guard(lock_);
  if (!video.presentationTime.isValid()) return {};
  if (!sessionStartPTS_) {
    sessionStartPTS_ = video.presentationTime;
    firstSampleHostTime_ = video.presentationTime.seconds();
  }
  const std::optional<MediaTime> t = timelineTime(video.presentationTime, lastPTS_);
  if (!t) return {};
  if (!video.image) return {};  // nothing to re-stamp
  const VideoSample restamped = video.withTiming(*t, video.duration);
  lastPTS_ = *t;
  {
    std::lock_guard durationGuard(durationLock_);
    publishedDuration_ = std::max(t->seconds(), 0.0);
  }
  if (ended_ && kLateAudioSeconds < t->seconds() - ended_->end.seconds()) closeEndedSegment();
  if (!writer_) {
    if (auto opened = startSegment(*t); !opened) return opened;
  } else if (segmentStartPTS_ && segmentDuration_ <= t->seconds() - segmentStartPTS_->seconds()) {
    // The frame that reaches the limit opens the next segment, which begins where this one ends.
    finishSegment(*t);
    if (auto opened = startSegment(*t); !opened) return opened;
  }
  if (writer_) {
    if (writer_->isReadyForVideo() && writer_->appendVideo(restamped)) {
      ++framesWritten_;
      if (restamped.image == lastWrittenPicture_) ++repeatedFrames_;
      lastWrittenPicture_ = restamped.image;
    } else {
      ++writerRejectedFrames_;
      if (!failureTold_ && writer_->status() == MovieWriter::Status::failed) {
        failureTold_ = true;
        const auto error = writer_->error();
        if (error) noteDiskFault(*error);
        if (outOfSpace_) return std::unexpected(CaptureError::writerFailed(std::string(kNoSpaceDetail)));
        return std::unexpected(fromMedia(error.value_or(MediaError(MediaError::Kind::writeFailed, "")),
                                         "the segment could not be written"));
      }
    }
  }
  // The sound that came before this first frame, from its time on.
  for (const AudioSample& held : std::exchange(preroll_, {})) appendAudioLocked(held);
  return {};
}

namespace {

// `audio` without what it holds before `start`; nothing when it ends by then.
std::optional<AudioSample> audioFrom(const AudioSample& audio, MediaTime start) {
  const double early = start.seconds() - audio.presentationTime.seconds();
  if (!(early > 0)) return audio;
  const AudioBuffer& buffer = *audio.audio;
  if (buffer.sampleRate <= 0 || buffer.channels <= 0) return std::nullopt;
  const auto cut = static_cast<std::size_t>(std::llround(early * buffer.sampleRate));
  const std::size_t frames = buffer.frameCount();
  if (cut >= frames) return std::nullopt;
  // Less than half a sample early: the buffer is only moved onto the start.
  if (cut == 0) return audio.withTiming(start, audio.duration);
  auto rest = std::make_shared<AudioBuffer>();
  rest->sampleRate = buffer.sampleRate;
  rest->channels = buffer.channels;
  rest->samples.assign(buffer.samples.begin() + static_cast<std::ptrdiff_t>(cut * buffer.channels),
                       buffer.samples.begin() + static_cast<std::ptrdiff_t>(frames * buffer.channels));
  return AudioSample{rest, start,
                     MediaTime::make(static_cast<std::int64_t>(frames - cut), buffer.sampleRate)};
}

}  // namespace

void SegmentWriter::append(const AudioSample& audio) {
  std::lock_guard guard(lock_);
  if (!audio.audio || !audio.presentationTime.isValid()) return;
  lastAudioArrival_ = environment_.clock->seconds();
  if (!sessionStartPTS_) {
    preroll_.push_back(audio);
    while (preroll_.size() > 1 &&
           audio.presentationTime.seconds() - preroll_.front().presentationTime.seconds() > kPrerollSeconds)
      preroll_.pop_front();
    return;
  }
  appendAudioLocked(audio);
}

void SegmentWriter::appendAudioLocked(const AudioSample& sample) {
  // Sound from before the first frame is cut at it; the movie starts there.
  const std::optional<AudioSample> from = audioFrom(sample, *sessionStartPTS_);
  if (!from) return;
  const AudioSample& audio = *from;
  const std::optional<MediaTime> t = timelineTime(audio.presentationTime, lastAudioPTS_);
  if (!t) return;
  if (ended_) {
    // Late sound of the segment that has ended goes into it; the first sound past its end closes it.
    if (*t < ended_->end) {
      if (ended_->writer->isReadyForAudio() &&
          ended_->writer->appendAudio(audio.withTiming(*t, audio.duration)))
        lastAudioPTS_ = *t;
      return;
    }
    closeEndedSegment();
  }
  if (!audioInput_ || !writer_ || !writer_->isReadyForAudio()) return;
  // Sound from before the open segment began belonged to one that has closed.
  if (segmentStartPTS_ && *t < *segmentStartPTS_) return;
  if (writer_->appendAudio(audio.withTiming(*t, audio.duration))) lastAudioPTS_ = *t;
}

// --- Opening and closing segments ---

std::expected<void, CaptureError> SegmentWriter::startSegment(MediaTime at) {
  std::optional<PreparedSegment> segment = takePrepared(segmentIndex_);
  if (!segment) {
    auto made = makeSegment(segmentIndex_);
    if (!made) return std::unexpected(made.error());
    segment = std::move(*made);
  }
  segment->writer->startSession(at);
  writer_ = std::move(segment->writer);
  failureTold_ = false;
  audioInput_ = segment->audio;
  segmentStartPTS_ = at;
  started_ = true;
  const bool soundFlows =
      lastAudioArrival_ && environment_.clock->seconds() - *lastAudioArrival_ < kLateAudioSeconds;
  if (audioInput_ && !soundFlows) beginWithSilence(at);
  prepare(segmentIndex_ + 1);
  return {};
}

void SegmentWriter::beginWithSilence(MediaTime at) {
  const AudioSettings format = audioSettings();
  const auto frames = static_cast<std::size_t>(std::llround(kLeadingSilenceSeconds * format.sampleRate));
  auto silence = std::make_shared<AudioBuffer>();
  silence->sampleRate = format.sampleRate;
  silence->channels = format.channels;
  silence->samples.assign(frames * static_cast<std::size_t>(format.channels), 0.f);
  if (writer_->isReadyForAudio())
    (void)writer_->appendAudio(
        AudioSample{silence, at, MediaTime::make(static_cast<std::int64_t>(frames), format.sampleRate)});
}

void SegmentWriter::finishSegment(MediaTime end) {
  if (!writer_ || !segmentStartPTS_) return;
  Segment entry;
  entry.index = segmentIndex_;
  entry.fileName = writer_->outputPath().filename().string();
  entry.start = segmentStartPTS_->seconds();
  entry.duration = end.seconds() - entry.start;
  // Only one segment waits for its sound at a time.
  closeEndedSegment();
  if (audioInput_ && lastAudioPTS_ < end) {
    ended_ = EndedSegment{std::move(writer_), entry, end};
  } else {
    closeSegment(std::move(writer_), entry, end);
  }
  ++segmentIndex_;
  writer_.reset();
  audioInput_ = false;
  segmentStartPTS_.reset();
}

void SegmentWriter::closeEndedSegment() {
  if (!ended_) return;
  EndedSegment ended = std::move(*ended_);
  ended_.reset();
  closeSegment(std::move(ended.writer), ended.entry, ended.end);
}

void SegmentWriter::closeSegment(std::shared_ptr<MovieWriter> writer, Segment entry, MediaTime end) {
  pendingFinishes_.enter();
  closing_.push_back(writer);
  backgroundQueue_.async([self = shared_from_this(), writer = std::move(writer), entry, end] {
    // The writer closes the file on its own thread and reports there, so this queue never waits
    // for a file while the sample path may wait for this queue.
    writer->finishWriting(end, [self, writer, entry](MovieWriter::Status status) {
      {
        std::lock_guard guard(self->lock_);
        // A full disk may first show as the file closes, with its last fragment and its index.
        if (const auto error = writer->error()) self->noteDiskFault(*error);
        // Frames the writer left out unencoded were never written.
        const std::int64_t late = writer->lateVideoFrames();
        self->framesWritten_ -= late;
        self->writerRejectedFrames_ += late;
        std::erase(self->closing_, writer);
        if (status == MovieWriter::Status::completed) {
          self->closedFramesOnDisk_ += writer->videoFramesOnDisk();
          self->segments_.push_back(entry);
          std::stable_sort(self->segments_.begin(), self->segments_.end(),
                           [](const Segment& a, const Segment& b) { return a.index < b.index; });
          (void)self->writeManifest(false);  // a failed rewrite never fails the recording
        }
      }
      self->pendingFinishes_.leave();
    });
  });
}

std::vector<std::filesystem::path> SegmentWriter::finish() {
  {
    std::lock_guard guard(lock_);
    if (started_ && writer_) finishSegment(lastPTS_);
    closeEndedSegment();
  }
  std::optional<PreparedSegment> unused;
  {
    std::unique_lock guard(prepareMutex_);
    preparationClosed_ = true;
    prepareDone_.wait(guard, [&] { return !preparing_.has_value(); });
    unused = std::move(prepared_);
    prepared_.reset();
  }
  if (unused) discard(*unused);
  pendingFinishes_.waitFor(std::chrono::duration_cast<std::chrono::nanoseconds>(
      std::chrono::duration<double>(kFinishTimeoutSeconds)));
  std::lock_guard guard(lock_);
  (void)writeManifest(true);
  std::vector<std::filesystem::path> files;
  for (const Segment& segment : segments_) files.push_back(directory_ / segment.fileName);
  return files;
}

// --- Reading ---

std::int64_t SegmentWriter::framesOnDisk() const {
  std::lock_guard guard(lock_);
  std::int64_t frames = closedFramesOnDisk_;
  for (const auto& writer : closing_) frames += writer->videoFramesOnDisk();
  if (ended_) frames += ended_->writer->videoFramesOnDisk();
  if (writer_) frames += writer_->videoFramesOnDisk();
  return frames;
}

double SegmentWriter::totalDuration() const {
  std::lock_guard guard(durationLock_);
  return publishedDuration_;
}

std::optional<double> SegmentWriter::videoStartHostTime() const {
  std::lock_guard guard(lock_);
  return firstSampleHostTime_;
}

std::vector<std::filesystem::path> SegmentWriter::segmentURLs() const {
  std::lock_guard guard(lock_);
  std::vector<std::filesystem::path> files;
  for (const Segment& segment : segments_) files.push_back(directory_ / segment.fileName);
  return files;
}

std::expected<void, std::error_code> SegmentWriter::writeManifest(bool complete) const {
  Manifest manifest;
  manifest.recordingID = recordingID_;
  manifest.createdAt = std::chrono::system_clock::now();
  manifest.width = size_.width;
  manifest.height = size_.height;
  manifest.fps = fps_;
  manifest.segments = segments_;
  manifest.isComplete = complete;
  return manifest.save(manifestURL());
}

}  // namespace vx
