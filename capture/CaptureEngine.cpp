#include "capture/CaptureEngine.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <utility>

#include <fmt/format.h>

#include "capture/EventRecorder.h"
#include "capture/FolderRemoval.h"
#include "capture/MetadataCheckpoint.h"
#include "capture/RecordingsFolder.h"
#include "capture/RecoveryStore.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/dispatch/QueueTimer.h"
#include "platform/display/Desktop.h"

namespace vx {

namespace fs = std::filesystem;

namespace {

// The engine's own counts and flags with those the sample path and the writer keep: the health as
// it stands. The frame counts are the writer's, counted where the frames are written (a repeat the
// encoder refused is no frame of the movie).
CaptureHealth withRunningCounts(CaptureHealth health, const ScreenStreamPart* stream,
                                const SegmentWriter& writer) {
  if (stream) {
    const auto counts = stream->counts();
    health.droppedFrames += counts.droppedFrames;
    health.memoryPressureEvents += counts.memoryPressureEvents;
  }
  health.framesWritten = writer.framesWritten();
  health.repeatedFrames = writer.repeatedFrames();
  health.writerRejectedFrames += writer.writerRejectedFrames();
  return health;
}

}  // namespace

CaptureEngine::Parts::Parts() = default;
CaptureEngine::Parts::Parts(Parts&&) noexcept = default;
CaptureEngine::Parts& CaptureEngine::Parts::operator=(Parts&&) noexcept = default;
CaptureEngine::Parts::~Parts() = default;

CaptureEngine::CaptureEngine(std::optional<fs::path> workingDirectory, Environment environment)
    : workingDirectory_([&]() -> std::optional<fs::path> {
        if (workingDirectory) return workingDirectory;
        if (auto folder = RecoveryStore::defaultDirectory()) return *folder;
        return std::nullopt;
      }()),
      environment_(std::move(environment)) {
  environment_.writer.clock = environment_.clock;
}

CaptureEngine::~CaptureEngine() {
  Parts parts;
  {
    std::unique_lock lock(lock_);
    if (starting_ && startStop_) startStop_->request_stop();
    startEnded_.wait(lock, [&] { return !starting_; });
    parts = std::exchange(parts_, Parts{});
    acceptsSamples_ = false;
  }
  tearDown(parts);
  teardownQueue_.sync([] {});
}

// MARK: - State

CaptureState CaptureEngine::state() const {
  std::lock_guard lock(lock_);
  return state_;
}

bool CaptureEngine::acceptsSamples() const {
  std::lock_guard lock(lock_);
  return acceptsSamples_;
}

double CaptureEngine::recordedDuration() const {
  std::shared_ptr<SegmentWriter> writer;
  {
    std::lock_guard lock(lock_);
    writer = parts_.writer;
  }
  return writer ? writer->totalDuration() : 0;
}

CaptureHealth CaptureEngine::health() const {
  std::lock_guard lock(lock_);
  return health_;
}

Size2 CaptureEngine::captureSize() const {
  std::lock_guard lock(lock_);
  return captureSize_;
}

double CaptureEngine::scaleFactor() const {
  std::lock_guard lock(lock_);
  return scaleFactor_;
}

double CaptureEngine::frameInterval() const {
  std::lock_guard lock(lock_);
  return frameInterval_;
}

UUID CaptureEngine::recordingID() const {
  std::lock_guard lock(lock_);
  return recordingID_;
}

std::optional<CaptureConfiguration> CaptureEngine::configuration() const {
  std::lock_guard lock(lock_);
  return configuration_;
}

std::optional<fs::path> CaptureEngine::recordingFolder() const {
  std::lock_guard lock(lock_);
  return recordingFolder_;
}

void CaptureEngine::setState(CaptureState state) {
  {
    std::lock_guard lock(lock_);
    state_ = state;
    acceptsSamples_ = state.kind() == CaptureState::Kind::recording;
  }
  if (onStateChange) onStateChange(state);
}

void CaptureEngine::report(const CaptureEngineError& error) const {
  if (onError) onError(error);
}

// MARK: - Start

std::expected<void, CaptureEngineError> CaptureEngine::start(const CaptureConfiguration& configuration,
                                                             std::stop_token stop) {
  std::stop_source own;
  {
    std::lock_guard lock(lock_);
    if (state_ != CaptureState::idle() || starting_) return std::unexpected(CaptureError::alreadyRecording());
  }
  const bool access = environment_.hasScreenAccess
                          ? environment_.hasScreenAccess()
                          : environment_.desktop && environment_.desktop->canReadScreen();
  if (!access) return std::unexpected(CaptureError::permissionDenied());
  if (!workingDirectory_) {
    return std::unexpected(CaptureEngineError::file(
        "recordings folder", std::make_error_code(std::errc::no_such_file_or_directory)));
  }

  // A recordings folder that is a link is followed only to a folder of this user's that no one else
  // may change; anything else there is refused before a file is made in it.
  (void)RecordingsFolder::create(*workingDirectory_);
  if (auto checked = RecordingsFolder::openChecked(*workingDirectory_); !checked) {
    if (checked.error().kind != RecordingsFolderError::Kind::unreachable)
      return std::unexpected(CaptureError::writerFailed(checked.error().message()));
  }

  fs::path folder;
  {
    std::lock_guard lock(lock_);
    if (state_ != CaptureState::idle() || starting_) return std::unexpected(CaptureError::alreadyRecording());
    starting_ = true;
    startStop_ = own;
    lostDuringStart_.reset();
    configuration_ = configuration;
    recordingID_ = UUID::random();
    frameInterval_ = 1.0 / std::max(configuration.fps, 1);
    health_ = CaptureHealth();
    toldFaults_.clear();
    faultsDuringStart_.clear();
    captureSize_ = Size2{0, 0};
    folder = *workingDirectory_ / recordingID_.uuidString();
  }
  // The caller's task ends the countdown as cancel() does.
  std::stop_callback forward(stop, [&own] { own.request_stop(); });

  Parts parts;
  auto started = startParts(configuration, folder, parts, own.get_token());
  if (started) {
    std::lock_guard lock(lock_);
    if (lostDuringStart_) started = std::unexpected(CaptureEngineError(*lostDuringStart_));
  }
  if (!started) {
    tearDown(parts);
    removeFolder(folder);
    bool left;
    {
      std::lock_guard lock(lock_);
      left = state_ != CaptureState::idle();
      state_ = CaptureState::idle();
      acceptsSamples_ = false;
      starting_ = false;
      startStop_.reset();
    }
    startEnded_.notify_all();
    if (left && onStateChange) onStateChange(CaptureState::idle());
    return started;
  }

  std::vector<RecordingFault::Kind> early;
  {
    std::lock_guard lock(lock_);
    recordingFolder_ = folder;
    state_ = CaptureState::recording();
    acceptsSamples_ = true;
    starting_ = false;
    startStop_.reset();
    parts_ = std::move(parts);
    early = std::exchange(faultsDuringStart_, {});
  }
  startEnded_.notify_all();
  if (onStateChange) onStateChange(CaptureState::recording());
  for (const RecordingFault::Kind kind : early) faultOccurred(kind);
  return {};
}

bool CaptureEngine::countDown(int seconds, std::stop_token stop) {
  const Clock& clock = *environment_.clock;
  // Each step ends a whole number of seconds after the first began, however late a step wakes.
  const auto begin = clock.now();
  for (int n = seconds; n >= 1; --n) {
    setState(CaptureState::countdown(n));
    if (!clock.sleepUntil(begin + kCountdownStep * (seconds - n + 1), stop)) return false;
  }
  return true;
}

std::expected<void, CaptureEngineError> CaptureEngine::startParts(const CaptureConfiguration& configuration,
                                                                  const fs::path& folder, Parts& parts,
                                                                  std::stop_token stop) {
  const auto cancelled = [&] { return stop.stop_requested(); };
  if (!environment_.makeScreenStream) return std::unexpected(CaptureError::writerFailed("no screen stream"));
  // A recording that cannot be written is refused before anyone picks or counts down for it.
  if (environment_.loadWriters) {
    if (auto loaded = environment_.loadWriters(); !loaded)
      return std::unexpected(CaptureError::partUnavailable(loaded.error()));
  }
  parts.stream = environment_.makeScreenStream(*this, configuration);
  parts.stream->startMemoryPressureWatch();
  parts.memoryWatch = true;

  // The desktop's dialog, where it has one, chooses first: the countdown then counts down to the
  // recording itself, not to a dialog that comes after it.
  if (auto chosen = parts.stream->choose(configuration.target); !chosen)
    return std::unexpected(chosen.error());
  if (cancelled()) return std::unexpected(CaptureEngineError::cancelled());
  if (configuration.countdownSeconds >= 1 && !countDown(configuration.countdownSeconds, stop)) {
    return std::unexpected(CaptureEngineError::cancelled());
  }
  if (cancelled()) return std::unexpected(CaptureEngineError::cancelled());
  std::optional<std::chrono::nanoseconds> screenSettledAt;
  std::vector<ScreenPatch> screenSettledPatches;
  if (auto settled = beforeFirstFrame ? beforeFirstFrame(stop) : std::nullopt) {
    screenSettledAt = environment_.clock->now();
    screenSettledPatches = std::move(*settled);
  }
  if (cancelled()) return std::unexpected(CaptureEngineError::cancelled());

  auto filter = parts.stream->makeFilter(configuration.target, configuration.excludesOwnApp);
  if (!filter) return std::unexpected(filter.error());
  const Size2 size = configuration.captureSize(SizeF{filter->sourceRect.width, filter->sourceRect.height},
                                               filter->scaleFactor);
  // Nothing could be grabbed or encoded; the grab would fail as if the target had gone.
  if (size.width < kMinimumCaptureSide || size.height < kMinimumCaptureSide) {
    return std::unexpected(CaptureError::writerFailed(
        fmt::format("the area to record is {} × {} pixels, smaller than {} × {}", size.width, size.height,
                    kMinimumCaptureSide, kMinimumCaptureSide)));
  }
  UUID recordingID;
  {
    std::lock_guard lock(lock_);
    scaleFactor_ = filter->scaleFactor;
    captureSize_ = size;
    recordingID = recordingID_;
  }

  auto writer =
      SegmentWriter::create(folder, recordingID, size.width, size.height, std::max(configuration.fps, 1),
                            configuration.capturesSystemAudio, kSegmentSeconds, environment_.writer);
  if (!writer) return std::unexpected(writer.error());
  parts.writer = std::move(*writer);
  if (cancelled()) return std::unexpected(CaptureEngineError::cancelled());

  if (configuration.recordsMetadata) {
    if (!environment_.desktop || !environment_.mainQueue) {
      return std::unexpected(CaptureError::writerFailed("no desktop for the event recorder"));
    }
    parts.eventRecorder = std::make_shared<EventRecorder>(filter->captureFrame, *environment_.desktop,
                                                          *environment_.mainQueue, *environment_.clock);
    parts.eventRecorder->start();
    if (!parts.eventRecorder->keyboardAvailable()) faultOccurred(RecordingFault::Kind::inputUnavailable);
    if (environment_.desktop->pointerTrackFellBack()) faultOccurred(RecordingFault::Kind::pointerDrawnIn);
  }

  if (configuration.capturesMicrophone || configuration.capturesCamera) {
    if (!environment_.makeMediaRecorder) {
      return std::unexpected(CaptureError::writerFailed("no camera and microphone recorder"));
    }
    parts.mediaRecorder = environment_.makeMediaRecorder(folder);
    parts.mediaRecorder->setFaultHandler([this](RecordingFault::Kind kind) { faultOccurred(kind); });
    if (auto ok = parts.mediaRecorder->start(configuration.capturesMicrophone, configuration.capturesCamera,
                                             configuration.cameraDeviceID, configuration.microphoneDeviceID,
                                             configuration.cleansVoice);
        !ok) {
      // A recorder that failed to start may have started one medium already.
      return std::unexpected(ok.error());
    }
  }
  if (cancelled()) return std::unexpected(CaptureEngineError::cancelled());

  const ScreenStreamSettings settings{.captureSize = size,
                                      .showsCursor = configuration.showsCursorInCapture,
                                      .capturesAudio = configuration.capturesSystemAudio,
                                      .screenSettledAt = screenSettledAt,
                                      .screenSettledPatches = std::move(screenSettledPatches)};
  parts.streamStarted = true;
  if (auto ok = parts.stream->startStream(settings, parts.writer); !ok) return std::unexpected(ok.error());

  if (auto marked = RecoveryStore::markInProgress(folder, recordingID, configuration.mode); !marked) {
    return std::unexpected(CaptureEngineError::file("in-progress marker", marked.error()));
  }
  if (cancelled()) return std::unexpected(CaptureEngineError::cancelled());

  // The timers start before the state says recording, so that a stop right after the start finds them.
  if (onDurationChange && environment_.mainQueue) {
    parts.durationTimer = QueueTimer::repeating(
        timerQueue_, *environment_.clock, kDurationTick, kDurationTick,
        [writer = parts.writer, mainQueue = environment_.mainQueue, tell = onDurationChange] {
          const double duration = writer->totalDuration();
          mainQueue->async([tell, duration] { tell(duration); });
        });
  }
  if (parts.eventRecorder || parts.mediaRecorder) {
    parts.checkpointTimer = std::make_unique<MetadataCheckpointTimer>(
        checkpointQueue_, *environment_.clock, RecoveryStore::metadataCheckpointURL(folder), parts.writer,
        parts.eventRecorder, size, filter->scaleFactor, environment_.checkpointInterval, parts.mediaRecorder,
        // The health so far goes with each checkpoint, so that a recording that never stopped
        // comes back with what it had counted.
        [this, stream = parts.stream, writer = parts.writer] {
          CaptureHealth health;
          {
            std::lock_guard lock(lock_);
            health = health_;
          }
          health = withRunningCounts(std::move(health), stream.get(), *writer);
          // A checkpoint is read after a kill: it counts the frames a recovery finds on the disk,
          // not those the encoder or an open fragment still held.
          health.framesWritten = writer->framesOnDisk();
          health.repeatedFrames = std::min(health.repeatedFrames, health.framesWritten);
          return health;
        });
  }
  parts.stream->startStillFrameTimer();
  parts.stillFrameTimer = true;
  return {};
}

// MARK: - Pause and resume

void CaptureEngine::pause() {
  std::shared_ptr<SegmentWriter> writer;
  std::shared_ptr<EventRecorder> events;
  std::shared_ptr<MediaRecorderPart> media;
  {
    std::lock_guard lock(lock_);
    if (state_ != CaptureState::recording()) return;
    state_ = CaptureState::paused();
    acceptsSamples_ = false;
    writer = parts_.writer;
    events = parts_.eventRecorder;
    media = parts_.mediaRecorder;
  }
  if (onStateChange) onStateChange(CaptureState::paused());
  if (writer) writer->setPaused(true);
  if (events) events->pause();
  if (media) media->pause();
}

void CaptureEngine::resume() {
  std::shared_ptr<SegmentWriter> writer;
  std::shared_ptr<EventRecorder> events;
  std::shared_ptr<MediaRecorderPart> media;
  std::shared_ptr<ScreenStreamPart> stream;
  {
    std::lock_guard lock(lock_);
    if (state_ != CaptureState::paused()) return;
    writer = parts_.writer;
    events = parts_.eventRecorder;
    media = parts_.mediaRecorder;
    stream = parts_.stream;
  }
  if (writer) writer->setPaused(false);
  if (events) events->resume();
  if (media) media->resume();
  if (stream) stream->resumeTiming();
  {
    std::lock_guard lock(lock_);
    // The stream may have been lost meanwhile; the loss has the last word.
    if (state_ != CaptureState::paused()) return;
    state_ = CaptureState::recording();
    acceptsSamples_ = true;
  }
  if (onStateChange) onStateChange(CaptureState::recording());
}

// MARK: - Stop

void CaptureEngine::cancelTimers(Parts& parts) {
  if (parts.durationTimer) parts.durationTimer->cancel();
  parts.durationTimer.reset();
  if (parts.checkpointTimer) {
    parts.checkpointTimer->cancel();
    // A checkpoint being written finishes before the folder is touched again.
    checkpointQueue_.sync([] {});
  }
  parts.checkpointTimer.reset();
  timerQueue_.sync([] {});
}

std::expected<CaptureResult, CaptureEngineError> CaptureEngine::stop() {
  Parts parts;
  std::optional<CaptureConfiguration> configuration;
  std::shared_ptr<ScreenStreamPart> stream;
  {
    std::lock_guard lock(lock_);
    if (state_ != CaptureState::recording() && state_ != CaptureState::paused()) {
      return std::unexpected(CaptureError::notRecording());
    }
    parts.durationTimer = std::move(parts_.durationTimer);
    parts.checkpointTimer = std::move(parts_.checkpointTimer);
    stream = parts_.stream;
    configuration = configuration_;
  }
  cancelTimers(parts);
  if (stream) {
    stream->fillTail();
    stream->stopStillFrameTimer();
  }
  {
    std::lock_guard lock(lock_);
    // A stream lost since the check has ended the recording already.
    if (state_ != CaptureState::recording() && state_ != CaptureState::paused()) {
      return std::unexpected(CaptureError::notRecording());
    }
    state_ = CaptureState::finishing();
    acceptsSamples_ = false;
    parts = std::exchange(parts_, Parts{});
  }
  parts.stillFrameTimer = false;
  if (onStateChange) onStateChange(CaptureState::finishing());

  if (parts.stream && parts.streamStarted) parts.stream->stopStream();
  parts.streamStarted = false;
  std::optional<MediaRecorderPart::Output> output;
  if (parts.mediaRecorder) output = parts.mediaRecorder->stop();
  parts.mediaRecorder.reset();

  // Ends a stop that cannot produce the movie: everything stopped, the folder kept for recovery.
  const auto fail = [&](CaptureEngineError error) -> std::expected<CaptureResult, CaptureEngineError> {
    tearDown(parts);
    setState(CaptureState::idle());
    return std::unexpected(std::move(error));
  };
  if (!parts.writer || !configuration) return fail(CaptureError::notRecording());

  const double duration = parts.writer->totalDuration();
  const auto segments = parts.writer->finish();
  const fs::path folder = parts.writer->directory();
  const fs::path movie = folder / RecoveryStore::kJoinedMovieFileName;
  if (auto joined = SegmentWriter::join(segments, movie); !joined) {
    // On a full disk the writer's own phrase ("no segments") would read as if nothing was kept.
    const bool full = parts.writer->isOutOfSpace();
    const bool readOnly = parts.writer->isOnReadOnlyDisk();
    parts.writer.reset();
    if (readOnly) return fail(CaptureError::readOnlyDiskToFinish());
    if (full) return fail(CaptureError::noRoomToFinish());
    // A segment starts with the first picture: without one the screen gave nothing to record (a
    // desktop's stream that sends only the pointer, or corrupted buffers).
    return fail(segments.empty() ? CaptureError::noPicture() : joined.error());
  }

  Size2 size;
  double scale;
  CaptureHealth health;
  {
    std::lock_guard lock(lock_);
    size = captureSize_;
    scale = scaleFactor_;
    health = health_;
  }
  RecordingMetadata metadata;
  if (parts.eventRecorder) {
    parts.eventRecorder->stop();
    metadata = MetadataSnapshot::take(*parts.writer, *parts.eventRecorder, duration, size, scale);
  } else {
    metadata = RecordingMetadata(duration, size, scale);
  }

  health = withRunningCounts(std::move(health), parts.stream.get(), *parts.writer);
  health.keyboardCaptured =
      parts.eventRecorder ? std::optional<bool>(parts.eventRecorder->keyboardAvailable()) : std::nullopt;
  // A device lost part-way keeps its file and its time of loss; one without a file recorded nothing.
  if (configuration->capturesMicrophone) {
    const bool none = !output || !output->microphoneURL;
    health.microphoneLost = health.microphoneLost.value_or(false) || none;
    if (none) health.microphoneLostAt.reset();
  }
  if (configuration->capturesCamera) {
    const bool none = !output || !output->cameraURL;
    health.cameraLost = health.cameraLost.value_or(false) || none;
    if (none) health.cameraLostAt.reset();
  }
  metadata.health = health;

  if (parts.stream && parts.memoryWatch) parts.stream->stopMemoryPressureWatch();
  parts.memoryWatch = false;
  const std::optional<double> videoStart = parts.writer->videoStartHostTime();
  parts = Parts{};
  {
    std::lock_guard lock(lock_);
    recordingFolder_.reset();
  }
  setState(CaptureState::idle());

  // The marker stays: the recording is still offered for recovery until the caller has made
  // something safe of the movie (a project package) and removes it.
  CaptureResult result(movie, output ? output->microphoneURL : std::nullopt,
                       output ? output->cameraURL : std::nullopt, std::move(metadata), size, duration,
                       configuration->fps);
  if (output && output->microphoneStartHostTime && videoStart) {
    result.microphoneOffset = *output->microphoneStartHostTime - *videoStart;
  }
  if (output && output->cameraStartHostTime && videoStart) {
    result.cameraOffset = *output->cameraStartHostTime - *videoStart;
  }
  return result;
}

// MARK: - Cancel

bool CaptureEngine::cancel() {
  Parts parts;
  std::optional<fs::path> folder;
  {
    std::unique_lock lock(lock_);
    if (state_ == CaptureState::finishing()) return false;
    if (starting_ && startStop_) startStop_->request_stop();
    startEnded_.wait(lock, [&] { return !starting_; });
    parts = std::exchange(parts_, Parts{});
    folder = std::exchange(recordingFolder_, std::nullopt);
  }
  tearDown(parts);
  // A teardown after a lost stream finishes before the folder goes.
  teardownQueue_.sync([] {});
  if (folder) removeFolder(*folder);
  setState(CaptureState::idle());
  return true;
}

// MARK: - Stream callbacks

void CaptureEngine::sampleWriteFailed(const CaptureError& error) {
  std::shared_ptr<SegmentWriter> writer;
  {
    std::lock_guard lock(lock_);
    writer = parts_.writer;
  }
  // A full disk is a fault that ends the recording, not one more failed frame.
  if (writer && writer->isOutOfSpace()) return faultOccurred(RecordingFault::Kind::diskFull);
  if (writer && writer->isOnReadOnlyDisk()) return faultOccurred(RecordingFault::Kind::diskReadOnly);
  report(error);
}

void CaptureEngine::faultOccurred(RecordingFault::Kind kind) {
  const auto running = [&] {
    return state_ == CaptureState::recording() || state_ == CaptureState::paused();
  };
  std::shared_ptr<SegmentWriter> writer;
  {
    std::lock_guard lock(lock_);
    if (starting_) {
      // Told once the recording runs, so that the owner hears of it with the recording.
      if (std::ranges::find(faultsDuringStart_, kind) == faultsDuringStart_.end())
        faultsDuringStart_.push_back(kind);
      return;
    }
    if (!running() || std::ranges::find(toldFaults_, kind) != toldFaults_.end()) return;
    toldFaults_.push_back(kind);
    writer = parts_.writer;
  }
  const double at = writer ? writer->totalDuration() : 0;
  {
    std::lock_guard lock(lock_);
    // stop() or cancel() may have taken the recording in the meantime.
    if (!running()) return;
    // A stream that never ran was not interrupted: the health would say it recovered.
    if (RecordingFault{kind}.interrupts()) {
      health_.interruptions += 1;
      health_.interruptedAt.push_back(at);
    }
    switch (kind) {
      case RecordingFault::Kind::microphoneLost:
        health_.microphoneLost = true;
        health_.microphoneLostAt = at;
        break;
      case RecordingFault::Kind::cameraLost:
        health_.cameraLost = true;
        health_.cameraLostAt = at;
        break;
      case RecordingFault::Kind::systemAudioLost:
        health_.systemAudioLostAt = at;
        break;
      case RecordingFault::Kind::systemAudioUnavailable:
      // The health says it at the stop, as keyboardCaptured false.
      case RecordingFault::Kind::inputUnavailable:
      case RecordingFault::Kind::pointerDrawnIn:
        break;
      case RecordingFault::Kind::diskFull:
      case RecordingFault::Kind::diskReadOnly:
        health_.captureLost = true;
        break;
    }
  }
  if (onFault) onFault(RecordingFault{kind, at});
}

void CaptureEngine::stopRequested() {
  if (onStopRequested) onStopRequested();
}

void CaptureEngine::streamStopped(const CaptureError& error) {
  bool ended = false;
  Parts parts;
  std::shared_ptr<SegmentWriter> writer;
  {
    std::lock_guard lock(lock_);
    if (state_ == CaptureState::recording() || state_ == CaptureState::paused()) {
      writer = parts_.writer;
      ended = true;
    } else if (starting_) {
      lostDuringStart_ = error;
    }
  }
  const double reached = writer ? writer->totalDuration() : 0;
  if (ended) {
    std::lock_guard lock(lock_);
    // stop() or cancel() may have taken the recording in the meantime.
    if (state_ == CaptureState::recording() || state_ == CaptureState::paused()) {
      health_.captureLost = true;
      health_.interruptions += 1;
      health_.interruptedAt.push_back(reached);
      state_ = CaptureState::idle();
      acceptsSamples_ = false;
      parts = std::exchange(parts_, Parts{});
    } else {
      ended = false;
    }
  }
  report(error);
  if (!ended) return;
  if (onStateChange) onStateChange(CaptureState::idle());
  // Nothing may go on recording once the engine says idle; the folder and its marker stay.
  auto owned = std::make_shared<Parts>(std::move(parts));
  teardownQueue_.async([this, owned] { tearDown(*owned); });
}

// MARK: - Teardown

void CaptureEngine::tearDown(Parts& parts) {
  cancelTimers(parts);
  if (parts.stream && parts.stillFrameTimer) parts.stream->stopStillFrameTimer();
  parts.stillFrameTimer = false;
  if (parts.stream && parts.streamStarted) parts.stream->stopStream();
  parts.streamStarted = false;
  if (parts.mediaRecorder) (void)parts.mediaRecorder->stop();
  parts.mediaRecorder.reset();
  if (parts.eventRecorder) parts.eventRecorder->stop();
  parts.eventRecorder.reset();
  if (parts.writer) (void)parts.writer->finish();
  parts.writer.reset();
  if (parts.stream && parts.memoryWatch) parts.stream->stopMemoryPressureWatch();
  parts.memoryWatch = false;
  parts.stream.reset();
}

void CaptureEngine::removeFolder(const fs::path& folder) const {
  const fs::path parent = folder.parent_path();
  const auto parentFd = RecordingsFolder::openChecked(parent);
  if (!parentFd) return;
  (void)FolderRemoval::removeFolder(parentFd->get(), folder.filename().string());
}

}  // namespace vx
