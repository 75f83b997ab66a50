#include "capture/MediaRecorder.h"

#include <algorithm>
#include <future>
#include <system_error>

#include "capture/CameraMovieOutput.h"
#include "capture/MediaRecorderLink.h"
#include "capture/MicrophoneMovieOutput.h"
#include "capture/VoiceMicRecorder.h"
#include "platform/media/FileFailureReason.h"

namespace vx {

namespace {

constexpr const char* kVoiceFile = "microphone.m4a";
constexpr const char* kMicrophoneFile = "microphone.mov";
constexpr const char* kCameraFile = "camera.mov";

}  // namespace

MediaRecorder::Platform MediaRecorder::systemPlatform() {
  Platform platform;
  platform.microphones = makePulseAudioDevices();
  platform.makeAudioCapture = [] { return makePulseAudioCapture(); };
  platform.makeVoiceProcessor = [](int sampleRate) { return makeWebRTCVoiceProcessor(sampleRate); };
  platform.cameras = makeV4L2CameraDevices();
  platform.makeWriter = makeRecordingMovieWriter;
  return platform;
}

MediaRecorder::MediaRecorder(std::filesystem::path directory, Platform platform)
    : directory_(std::move(directory)),
      platform_(std::move(platform)),
      link_(std::make_shared<MediaRecorderLink>()) {
  link_->recorder = this;
}

MediaRecorder::~MediaRecorder() {
  // Callbacks that come later (a writer still closing its file) find no recorder.
  link_->cut();
  voice_.reset();
  audioOutput_.reset();
  videoOutput_.reset();
}

std::expected<void, CaptureError> MediaRecorder::start(bool microphone, bool camera,
                                                       const std::optional<std::string>& cameraDeviceID,
                                                       const std::optional<std::string>& microphoneDeviceID,
                                                       bool cleansVoice) {
  std::error_code error;
  std::filesystem::create_directories(directory_, error);
  if (error) {
    return std::unexpected(
        CaptureError::writerFailed(fileFailure("the recording folder was not created", error.value())));
  }

  std::optional<std::string> defaultInput;
  if (platform_.microphones) {
    if (auto name = platform_.microphones->defaultInputName()) defaultInput = *name;
  }
  if (microphone) {
    if (auto started = startMicrophone(microphoneDeviceID, cleansVoice, defaultInput); !started)
      return started;
  }
  if (camera) {
    if (auto started = startCamera(cameraDeviceID); !started) return started;
  }
  return {};
}

std::expected<void, CaptureError> MediaRecorder::startMicrophone(
    const std::optional<std::string>& deviceID, bool cleansVoice,
    const std::optional<std::string>& defaultInput) {
  // Voice processing works on the default input only; another device goes the plain way.
  if (cleansVoice && (!deviceID || deviceID == defaultInput) && platform_.makeAudioCapture &&
      platform_.makeVoiceProcessor) {
    auto voice = std::make_unique<VoiceMicRecorder>(directory_ / kVoiceFile, platform_.makeAudioCapture(),
                                                    platform_.makeVoiceProcessor, platform_.makeWriter,
                                                    platform_.stopTimeout);
    voice->onFault = [link = link_](std::optional<RecordingFault::Kind> diskFault) {
      link->with([&](MediaRecorder& r) { r.didLoseDevice(Medium::microphone, diskFault); });
    };
    voice->onFirstSample = [link = link_](double hostTime) {
      link->with([&](MediaRecorder& r) { r.didStartRecording(Medium::microphone, hostTime); });
    };
    if (voice->start()) {
      std::lock_guard lock(lock_);
      microphoneURL_ = voice->url();
      voice_ = std::move(voice);
      return {};
    }
    // A voice path that cannot start gives way to the plain microphone, silently.
    voice->stop();
  }

  // The given device, else the default one, else no microphone at all.
  std::optional<std::string> device;
  if (platform_.microphones) {
    if (auto sources = platform_.microphones->sources(); sources && deviceID) {
      const bool known = std::any_of(sources->begin(), sources->end(), [&](const AudioSourceInfo& s) {
        return s.name == *deviceID && !s.isMonitor;
      });
      if (known) device = deviceID;
    }
  }
  if (!device) device = defaultInput;
  if (!device || !platform_.makeAudioCapture) return {};

  return startOutput(
      std::make_unique<MicrophoneMovieOutput>(platform_.makeAudioCapture(), AudioSourceChoice::named(*device),
                                              platform_.makeWriter),
      directory_ / kMicrophoneFile);
}

std::expected<void, CaptureError> MediaRecorder::startCamera(const std::optional<std::string>& deviceID) {
  if (!platform_.cameras) return {};
  const auto cameras = platform_.cameras->cameras();
  // The given camera, else the first the system lists (its default).
  const auto chosen = std::find_if(cameras.begin(), cameras.end(), [&](const CameraDeviceInfo& c) {
    return deviceID && c.uniqueID == *deviceID;
  });
  const CameraDeviceInfo* device = chosen != cameras.end() ? &*chosen
                                   : cameras.empty()       ? nullptr
                                                           : &cameras.front();
  if (!device) return {};
  auto camera = platform_.cameras->open(device->uniqueID);
  if (!camera) return std::unexpected(CaptureError::writerFailed(camera.error().message()));

  return startOutput(std::make_unique<CameraMovieOutput>(std::move(*camera), platform_.makeWriter),
                     directory_ / kCameraFile);
}

std::expected<void, CaptureError> MediaRecorder::startOutput(std::unique_ptr<MediaMovieOutput> output,
                                                             const std::filesystem::path& url) {
  if (auto started = output->startRecording(url, link_); !started) return started;
  const bool camera = output->medium() == Medium::camera;
  (camera ? videoOutput_ : audioOutput_) = std::move(output);
  std::lock_guard lock(lock_);
  (camera ? cameraURL_ : microphoneURL_) = url;
  ++expectedCount_;
  return {};
}

void MediaRecorder::pause() {
  if (voice_) voice_->setPaused(true);
  if (audioOutput_) audioOutput_->pauseRecording();
  if (videoOutput_) videoOutput_->pauseRecording();
}

void MediaRecorder::resume() {
  if (voice_) voice_->setPaused(false);
  if (audioOutput_) audioOutput_->resumeRecording();
  if (videoOutput_) videoOutput_->resumeRecording();
}

MediaRecorder::Output MediaRecorder::stop() {
  if (voice_) {
    const bool wrote = voice_->stop();
    const auto first = voice_->firstSampleHostTime();
    std::lock_guard lock(lock_);
    micStart_ = wrote ? first : std::nullopt;
    if (!wrote) microphoneURL_.reset();
    voice_.reset();
  }

  auto done = std::make_shared<std::promise<Output>>();
  auto result = done->get_future();
  bool waits = false;
  {
    // The check that every file has ended and the pending completion go under one lock, so that a
    // file ending meanwhile either is counted here or finds the completion.
    std::lock_guard lock(lock_);
    waits = finishedCount_ < expectedCount_;
    if (waits) continuation_ = [done](Output output) { done->set_value(std::move(output)); };
  }
  // Devices whose files ended already (a camera unplugged) are stopped too; that ends nothing more.
  if (audioOutput_) audioOutput_->stopRecording();
  if (videoOutput_) videoOutput_->stopRecording();
  if (!waits) {
    std::lock_guard lock(lock_);
    return outputLocked();
  }

  if (result.wait_for(platform_.stopTimeout) == std::future_status::ready) return result.get();
  {
    std::lock_guard lock(lock_);
    if (continuation_) {
      // Still not closed: the devices whose files did not end count as lost.
      continuation_ = nullptr;
      if (audioOutput_ && !microphoneFinished_) microphoneURL_.reset();
      if (videoOutput_ && !cameraFinished_) cameraURL_.reset();
      return outputLocked();
    }
  }
  // The last file ended just as the wait ran out; its callback completes the result now.
  return result.get();
}

void MediaRecorder::setFaultHandler(std::function<void(RecordingFault::Kind)> handler) {
  std::lock_guard lock(lock_);
  onFault_ = std::move(handler);
}

void MediaRecorder::didLoseDevice(Medium medium, std::optional<RecordingFault::Kind> diskFault) {
  std::function<void(RecordingFault::Kind)> tell;
  {
    std::lock_guard lock(lock_);
    tell = onFault_;
  }
  if (!tell) return;
  if (diskFault) return tell(*diskFault);
  tell(medium == Medium::camera ? RecordingFault::Kind::cameraLost : RecordingFault::Kind::microphoneLost);
}

void MediaRecorder::didStartRecording(Medium medium, double hostTime) {
  std::lock_guard lock(lock_);
  (medium == Medium::camera ? cameraStart_ : micStart_) = hostTime;
}

void MediaRecorder::didFinishRecording(Medium medium, const std::optional<std::string>& error) {
  std::function<void(Output)> completion;
  Output output;
  {
    std::lock_guard lock(lock_);
    finishedLocked(medium, error.has_value());
    if (finishedCount_ >= expectedCount_) completion = std::exchange(continuation_, nullptr);
    output = outputLocked();
  }
  if (completion) completion(std::move(output));
}

void MediaRecorder::finishedLocked(Medium medium, bool failed) {
  bool& finished = medium == Medium::camera ? cameraFinished_ : microphoneFinished_;
  // A file ends once; a second report (a device lost while its file closes) changes nothing.
  if (finished) return;
  finished = true;
  ++finishedCount_;
  if (failed) (medium == Medium::camera ? cameraURL_ : microphoneURL_).reset();
}

MediaRecorder::Output MediaRecorder::soFar() const {
  std::lock_guard lock(lock_);
  return outputLocked();
}

MediaRecorder::Output MediaRecorder::outputLocked() const {
  return {microphoneURL_, cameraURL_, micStart_, cameraStart_};
}

std::vector<CameraDeviceInfo> MediaRecorder::availableCameras(const Platform& platform) {
  return platform.cameras ? platform.cameras->cameras() : std::vector<CameraDeviceInfo>();
}

std::vector<AudioSourceInfo> MediaRecorder::availableMicrophones(const Platform& platform) {
  std::vector<AudioSourceInfo> microphones;
  if (!platform.microphones) return microphones;
  if (auto sources = platform.microphones->sources()) {
    std::copy_if(sources->begin(), sources->end(), std::back_inserter(microphones),
                 [](const AudioSourceInfo& s) { return !s.isMonitor; });
  }
  return microphones;
}

}  // namespace vx
