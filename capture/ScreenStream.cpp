#include "capture/ScreenStream.h"

#include <unistd.h>

#include <cmath>
#include <utility>

#include "capture/SegmentWriter.h"
#include "platform/audio/AudioCapture.h"
#include "platform/dispatch/Clock.h"
#include "platform/dispatch/MemoryPressureSource.h"
#include "platform/dispatch/QueueTimer.h"
#include "platform/dispatch/SerialQueue.h"
#include "platform/display/Desktop.h"
#include "platform/display/GrabStream.h"
#include "platform/display/WindowProtectionMark.h"

namespace vx {
namespace {

constexpr std::int32_t kHostTimeScale = 1'000'000'000;
// X11 positions are pixels: every display has one pixel per point.
constexpr double kPixelsPerPoint = 1;
// What the system-audio stream asks of the sound server; the segment writer's audio format.
constexpr AudioStreamFormat kSystemAudioFormat{.sampleRate = 48'000, .channels = 2};

MediaTime hostMediaTime(std::chrono::nanoseconds time) {
  return MediaTime::make(time.count(), kHostTimeScale);
}

CaptureError captureError(const GrabError& error) {
  switch (error.kind()) {
    case GrabError::Kind::targetGone:
    // Told apart from a loss before it comes here (Callbacks::onStopRequested).
    case GrabError::Kind::sharingEnded:
    // A display server that went away mid-recording took the display with it.
    case GrabError::Kind::connectionLost:
      return CaptureError::targetUnavailable();
    case GrabError::Kind::outOfMemory:
      return CaptureError::writerFailed("no memory for screen frames");
    case GrabError::Kind::screenCastFailed:
      return CaptureError::screenCastFailed(error.message());
    case GrabError::Kind::screenCastRefused:
      return CaptureError::screenCastRefused(error.message());
    case GrabError::Kind::connectionFailed:
    case GrabError::Kind::extensionMissing:
      // As the source listing does: a display that cannot be read is a screen without access.
      return CaptureError::permissionDenied();
  }
  return CaptureError::targetUnavailable();
}

const DisplayInfo* findDisplay(const std::vector<DisplayInfo>& displays, std::uint32_t id) {
  for (const DisplayInfo& display : displays) {
    if (display.id == id) return &display;
  }
  return nullptr;
}

RectF moved(RectF rect, PointF by) { return {rect.x + by.x, rect.y + by.y, rect.width, rect.height}; }

std::chrono::nanoseconds intervalNanos(double seconds) {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::duration<double>(seconds));
}

// Puts `value` in `slot` under `lock`; what was there goes after the lock is let go, since ending a
// timer, a watch or a stream waits for its thread.
template <class T>
void replaceUnderLock(std::mutex& lock, std::unique_ptr<T>& slot, std::unique_ptr<T> value) {
  std::unique_ptr<T> earlier;
  std::scoped_lock hold(lock);
  earlier = std::exchange(slot, std::move(value));
}

}  // namespace

ScreenStream::ScreenStream(SerialQueue& sampleQueue, Callbacks callbacks, Environment environment)
    : sampleQueue_(sampleQueue), callbacks_(std::move(callbacks)), environment_(std::move(environment)) {}

ScreenStream::ScreenStream(ScreenStreamHost& host, int fps, Environment environment)
    : ScreenStream(
          host.sampleQueue(),
          Callbacks{.acceptsSamples = [&host] { return host.acceptsSamples(); },
                    .onError = [&host](const CaptureError& error) { host.sampleWriteFailed(error); },
                    .onLoss = [&host](const CaptureError& error) { host.streamStopped(error); },
                    .onStopRequested = [&host] { host.stopRequested(); },
                    .onAudioLoss = [&host] { host.faultOccurred(RecordingFault::Kind::systemAudioLost); },
                    .onAudioUnavailable =
                        [&host] { host.faultOccurred(RecordingFault::Kind::systemAudioUnavailable); }},
          std::move(environment)) {
  reset(fps);
}

ScreenStream::~ScreenStream() {
  close();
  // A choice made for a start that ended before its stream opened.
  if (environment_.grabber) environment_.grabber->forgetChoice();
  stopStillFrameTimer();
  stopMemoryPressureWatch();
  // Frames and timer fires already queued refer to this stream.
  sampleQueue_.sync([] {});
}

std::expected<StreamFilter, CaptureError> ScreenStream::makeFilter(Desktop& desktop,
                                                                   const CaptureTarget& target,
                                                                   bool excludesOwnApp) {
  const WindowFilter withoutOwn{.excludesProtected = excludesOwnApp};

  const auto displays = desktop.displays();
  if (!displays) return std::unexpected(CaptureError::targetUnavailable());

  if (const auto* display = std::get_if<CaptureTarget::Display>(&target.value)) {
    // A display that has gone fails rather than recording whichever display is left.
    const DisplayInfo* found = findDisplay(*displays, display->displayID);
    if (!found) return std::unexpected(CaptureError::targetUnavailable());
    return StreamFilter{.content = GrabTarget::area(found->frame, withoutOwn),
                        .sourceRect = {0, 0, found->frame.width, found->frame.height},
                        .scaleFactor = kPixelsPerPoint,
                        .captureFrame = found->frame};
  }
  if (const auto* region = std::get_if<CaptureTarget::Region>(&target.value)) {
    const DisplayInfo* found = findDisplay(*displays, region->displayID);
    if (!found) return std::unexpected(CaptureError::targetUnavailable());
    const RectF frame = moved(region->rect, {found->frame.x, found->frame.y});
    return StreamFilter{.content = GrabTarget::area(frame, withoutOwn),
                        .sourceRect = region->rect,
                        .scaleFactor = kPixelsPerPoint,
                        .captureFrame = frame};
  }

  // Only the grabber's dialog knows a chosen window (makeFilter(target, excludesOwnApp)).
  if (std::holds_alternative<CaptureTarget::ChosenWindow>(target.value))
    return std::unexpected(CaptureError::targetUnavailable());
  const auto windows = desktop.windows();
  if (!windows) return std::unexpected(CaptureError::targetUnavailable());
  if (const auto* window = std::get_if<CaptureTarget::Window>(&target.value)) {
    for (const WindowInfo& info : *windows) {
      if (info.id != window->windowID) continue;
      return StreamFilter{.content = GrabTarget::window(info.id),
                          .sourceRect = info.frame,
                          .scaleFactor = kPixelsPerPoint,
                          .captureFrame = info.frame};
    }
    return std::unexpected(CaptureError::targetUnavailable());
  }

  const auto& application = std::get<CaptureTarget::Application>(target.value);
  const bool running = std::ranges::any_of(
      *windows, [&](const WindowInfo& info) { return info.applicationID == application.bundleID; });
  if (!running || displays->empty()) return std::unexpected(CaptureError::targetUnavailable());
  const DisplayInfo& first = displays->front();
  return StreamFilter{
      .content = GrabTarget::area(first.frame, WindowFilter{.onlyApplication = application.bundleID}),
      .sourceRect = {0, 0, first.frame.width, first.frame.height},
      .scaleFactor = kPixelsPerPoint,
      .captureFrame = first.frame};
}

std::expected<void, CaptureError> ScreenStream::choose(const CaptureTarget& target) {
  if (!environment_.grabber) return {};
  if (std::holds_alternative<CaptureTarget::ChosenWindow>(target.value)) {
    // The person chooses the window in the desktop's dialog now; its size is known only then.
    const auto size = environment_.grabber->choose(GrabTarget::chosenWindow());
    if (!size) return std::unexpected(captureError(size.error()));
    chosenWindowSize_ = *size;
    return {};
  }
  if (auto chosen = environment_.grabber->chooseScreen(); !chosen)
    return std::unexpected(captureError(chosen.error()));
  return {};
}

std::expected<ScreenFilter, CaptureError> ScreenStream::makeFilter(const CaptureTarget& target,
                                                                   bool excludesOwnApp) {
  if (!environment_.desktop) return std::unexpected(CaptureError::targetUnavailable());
  if (std::holds_alternative<CaptureTarget::ChosenWindow>(target.value)) {
    // The window chosen in the desktop's dialog; the stream shows it alone, so its own corner is
    // the frame's origin.
    if (!environment_.grabber) return std::unexpected(CaptureError::permissionDenied());
    if (!chosenWindowSize_) {
      if (auto chosen = choose(target); !chosen) return std::unexpected(chosen.error());
    }
    const SizeF size = *std::exchange(chosenWindowSize_, std::nullopt);
    const RectF frame{0, 0, size.width, size.height};
    filter_ = StreamFilter{.content = GrabTarget::chosenWindow(),
                           .sourceRect = frame,
                           .scaleFactor = kPixelsPerPoint,
                           .captureFrame = frame};
    return ScreenFilter{frame, kPixelsPerPoint, CaptureFrame{frame}};
  }
  auto filter =
      makeFilter(*environment_.desktop, target, excludesOwnApp && WindowProtectionMark::isEnabled());
  if (!filter) return std::unexpected(filter.error());
  filter_ = *filter;
  return ScreenFilter{filter->sourceRect, filter->scaleFactor, CaptureFrame{filter->captureFrame}};
}

std::expected<void, CaptureError> ScreenStream::startStream(const ScreenStreamSettings& settings,
                                                            std::shared_ptr<SegmentWriter> writer) {
  if (!filter_) return std::unexpected(CaptureError::targetUnavailable());
  setSegmentWriter(std::move(writer));
  return open(settings, *filter_);
}

void ScreenStream::reset(int fps) {
  frameInterval_ = 1.0 / std::max(fps, 1);
  droppedFrames_ = 0;
  declinedFrames_ = 0;
  repeatedFrames_ = 0;
  memoryPressureEvents_ = 0;
  // Frames of an earlier stream may still wait on the queue; the last frame is forgotten after them.
  sampleQueue_.sync([this] {
    lastImageBuffer_.reset();
    lastWrittenPTS_.reset();
    gridOrigin_.reset();
    tailFilled_ = false;
    firstFrameAsked_ = false;
  });
  std::scoped_lock hold(grabsLock_);
  grabsUnderWay_.clear();
}

void ScreenStream::setSegmentWriter(std::shared_ptr<SegmentWriter> writer) {
  writer_.store(std::move(writer));
}

std::expected<void, CaptureError> ScreenStream::open(const ScreenStreamSettings& settings,
                                                     const StreamFilter& filter) {
  close();
  if (!environment_.grabber || !environment_.clock) return std::unexpected(CaptureError::permissionDenied());
  auto grabber = environment_.grabber->open({.target = filter.content,
                                             .width = static_cast<int>(settings.captureSize.width),
                                             .height = static_cast<int>(settings.captureSize.height),
                                             .showsCursor = settings.showsCursor,
                                             .changedAt = settings.screenSettledAt,
                                             .changedPatches = settings.screenSettledPatches});
  if (!grabber) return std::unexpected(captureError(grabber.error()));

  std::unique_ptr<AudioCapture> audio;
  if (settings.capturesAudio) {
    if (environment_.makeAudioCapture) audio = environment_.makeAudioCapture();
    const bool started =
        audio && audio->start(
                     AudioSourceChoice::systemAudio(), kSystemAudioFormat,
                     [this](const AudioChunk& chunk) {
                       if (chunk.frameCount() == 0 || chunk.format.sampleRate <= 0) return;
                       auto buffer = std::make_shared<AudioBuffer>();
                       buffer->sampleRate = chunk.format.sampleRate;
                       buffer->channels = chunk.format.channels;
                       buffer->samples.assign(chunk.samples.begin(), chunk.samples.end());
                       const AudioSample sample{
                           .audio = buffer,
                           .presentationTime = MediaTime::fromSeconds(chunk.hostTime, kRepeatTimeScale),
                           .duration = MediaTime::make(static_cast<std::int64_t>(chunk.frameCount()),
                                                       chunk.format.sampleRate)};
                       sampleQueue_.async([this, sample] { handle(sample); });
                     },
                     [this](const AudioError&) {
                       if (callbacks_.onAudioLoss) callbacks_.onAudioLoss();
                     });
    if (!started) {
      // Without a sound server the picture (and the microphone beside it) is still worth
      // recording; the owner tells the person once that the recording has no system audio. A
      // caller that is told nothing of it cannot go on without it.
      if (!callbacks_.onAudioUnavailable)
        return std::unexpected(CaptureError::writerFailed("system audio unavailable"));
      audio.reset();
      callbacks_.onAudioUnavailable();
    }
  }

  const auto interval = intervalNanos(frameInterval_.load());
  auto grab = GrabStream::start(
      std::move(*grabber), interval, *environment_.clock,
      {.onFrame =
           [this](ScreenFrame frame) {
             sampleQueue_.async([this, frame = std::move(frame)] { handle(frame); });
           },
       .onStop =
           [this](GrabError error) {
             if (error.kind() == GrabError::Kind::sharingEnded && callbacks_.onStopRequested)
               return callbacks_.onStopRequested();
             if (callbacks_.onLoss) callbacks_.onLoss(captureError(error));
           },
       .wantsFrame = [this] { return beginGrab(); }});

  std::scoped_lock hold(lock_);
  grab_ = std::move(grab);
  audio_ = std::move(audio);
  return {};
}

void ScreenStream::close() {
  std::unique_ptr<GrabStream> grab;
  std::unique_ptr<AudioCapture> audio;
  {
    std::scoped_lock hold(lock_);
    grab = std::move(grab_);
    audio = std::move(audio_);
  }
  // Outside the lock: stopping waits for the streams' threads, whose handlers must not wait on it.
  if (grab) grab->stop();
  if (audio) audio->stop();
}

bool ScreenStream::isOpen() const {
  std::scoped_lock hold(lock_);
  return grab_ != nullptr;
}

void ScreenStream::startStillFrameTimer() {
  const auto interval = intervalNanos(frameInterval_.load());
  replaceUnderLock(lock_, stillFrameTimer_,
                   QueueTimer::repeating(sampleQueue_, *environment_.clock, interval, interval,
                                         [this] { stillFrameTick(); }));
}

void ScreenStream::stopStillFrameTimer() { replaceUnderLock(lock_, stillFrameTimer_, {}); }

void ScreenStream::startMemoryPressureWatch() {
  std::unique_ptr<MemoryPressureWatch> watch;
  if (environment_.memoryPressure) {
    watch = environment_.memoryPressure->watch(sampleQueue_,
                                               [this](MemoryPressureLevel) { ++memoryPressureEvents_; });
  }
  replaceUnderLock(lock_, memoryPressureWatch_, std::move(watch));
}

void ScreenStream::stopMemoryPressureWatch() { replaceUnderLock(lock_, memoryPressureWatch_, {}); }

void ScreenStream::resumeTiming() {
  sampleQueue_.sync([this] {
    if (!lastWrittenPTS_) return;
    lastWrittenPTS_ = hostMediaTime(environment_.clock->now());
    gridOrigin_ = lastWrittenPTS_->seconds();
  });
}

void ScreenStream::fillTail() {
  sampleQueue_.sync([this] {
    if (!accepts() || !lastWrittenPTS_ || !lastImageBuffer_) return;
    repeatUpTo(environment_.clock->seconds());
    tailFilled_ = true;
  });
}

bool ScreenStream::beginGrab() {
  std::scoped_lock hold(grabsLock_);
  if (grabsUnderWay_.size() >= static_cast<std::size_t>(kQueueDepth)) return false;
  grabsUnderWay_.push_back(environment_.clock->now());
  return true;
}

void ScreenStream::handle(const ScreenFrame& frame) {
  {
    std::scoped_lock hold(grabsLock_);
    if (!grabsUnderWay_.empty()) grabsUnderWay_.pop_front();
  }
  if (!accepts() || tailFilled_) {
    // Not written, but what the screen shows now: the first idle frame once samples are accepted
    // repeats it, so that a still screen is recorded from the start and a resumed recording goes on
    // with the screen as it is, not as it was when the pause began.
    if (!tailFilled_ && frame.status == FrameStatus::complete && frame.image) lastImageBuffer_ = frame.image;
    return;
  }
  // Slots never grabbed are lost frames, even where a copy of the last one later fills the gap.
  droppedFrames_ += frame.missedSlots;
  declinedFrames_ += frame.declinedSlots;
  const MediaTime pts = hostMediaTime(frame.hostTime);
  if (frame.status == FrameStatus::complete && frame.image) {
    lastImageBuffer_ = frame.image;
    lastWrittenPTS_ = pts;
    gridOrigin_ = pts.seconds();
    appendVideo({frame.image, pts, MediaTime::fromSeconds(frameInterval_.load(), kDurationTimeScale)});
    return;
  }
  // The picture kept from before the recording began was taken while the countdown was up, and
  // the screen may have changed since without telling: the recording begins with a grab of its own.
  if (!lastWrittenPTS_ && frame.status == FrameStatus::idle && !firstFrameAsked_) {
    firstFrameAsked_ = true;
    std::scoped_lock hold(lock_);
    if (grab_ && grab_->refresh()) return;
  }
  if (frame.status != FrameStatus::idle && !lastImageBuffer_) ++droppedFrames_;
  // The unchanged screen is repeated for this grab's slot. When the last frame came late in its
  // own slot, the repeat keeps its distance from it a little later than the grab, while that is
  // still nearer to this slot than to the next; only later than that is it left out.
  MediaTime at = pts;
  if (lastWrittenPTS_) {
    const double interval = frameInterval_.load();
    const double earliest = lastWrittenPTS_->seconds() + kMinimumRepeatSpacing * interval;
    if (earliest > pts.seconds() && earliest < pts.seconds() + interval / 2)
      at = MediaTime::fromSeconds(earliest, kRepeatTimeScale);
  }
  repeatLastFrame(at);
}

void ScreenStream::handle(const AudioSample& audio) {
  // Until the first frame is written the writer holds the sound and keeps what belongs with that
  // frame, however late the engine begins to accept samples.
  if (tailFilled_ || (!accepts() && lastWrittenPTS_)) return;
  if (const auto target = writer()) target->append(audio);
}

void ScreenStream::repeatLastFrame(MediaTime at) {
  if (!at.isValid() || !lastImageBuffer_) return;
  const auto target = writer();
  if (!target) return;
  const double interval = frameInterval_.load();
  // Within a tick of the repeats' timescale counts as far enough: that is where a repeat placed at
  // that distance lands.
  if (lastWrittenPTS_ &&
      at.seconds() - lastWrittenPTS_->seconds() < kMinimumRepeatSpacing * interval - 1.0 / kRepeatTimeScale)
    return;
  const VideoSample sample{lastImageBuffer_, at, MediaTime::fromSeconds(interval, kDurationTimeScale)};
  lastWrittenPTS_ = at;
  ++repeatedFrames_;
  if (auto appended = target->append(sample); !appended && callbacks_.onError)
    callbacks_.onError(appended.error());
}

void ScreenStream::stillFrameTick() {
  if (!accepts() || !lastWrittenPTS_ || !lastImageBuffer_) return;
  const double now = environment_.clock->seconds();
  const double last = lastWrittenPTS_->seconds();
  const double interval = frameInterval_.load();
  if (now - last < kStillFrameGapIntervals * interval) return;
  // The slots of such a gap were never grabbed and count as dropped when the next frame comes: a
  // copy that the encoder refuses would count them a second time.
  repeatUpTo(now - interval, true);
}

void ScreenStream::appendVideo(const VideoSample& sample) {
  const auto target = writer();
  if (!target) return;
  if (auto appended = target->append(sample); !appended && callbacks_.onError)
    callbacks_.onError(appended.error());
}

void ScreenStream::repeatUpTo(double until, bool whileTaken) {
  const double interval = frameInterval_.load();
  {
    // The frame of a grab under way is stamped no earlier than the grab began; a fill past it would
    // come out of order, or a moment before a real frame.
    std::scoped_lock hold(grabsLock_);
    if (!grabsUnderWay_.empty()) {
      until = std::min(until, std::chrono::duration<double>(grabsUnderWay_.front()).count() - interval / 2);
    }
  }
  if (!lastWrittenPTS_) return;
  const double origin = gridOrigin_.value_or(lastWrittenPTS_->seconds());
  // The first grid point that keeps its distance from the last frame written; each time from the
  // origin rather than by adding up, so rounding does not creep along a long gap.
  const double first = lastWrittenPTS_->seconds() + kMinimumRepeatSpacing * interval;
  auto k = static_cast<std::int64_t>(std::max(1.0, std::ceil((first - origin) / interval - 1e-9)));
  for (;; ++k) {
    const double t = origin + static_cast<double>(k) * interval;
    if (t > until + 1e-9) break;
    if (whileTaken) {
      if (const auto target = writer(); target && !target->isReadyForVideo()) break;
    }
    repeatLastFrame(MediaTime::fromSeconds(t, kRepeatTimeScale));
  }
}

}  // namespace vx
