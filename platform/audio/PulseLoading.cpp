// The sound server through its module, loaded with the first stream, player, probe or question to
// a device list. Without the module every one of them answers with the loader's reason, as a
// missing server would.

#include <mutex>

#include "platform/audio/AudioLoading.h"
#include "platform/audio/AudioProbe.h"
#include "platform/audio/pulse/PulseModule.h"
#include "platform/module/Modules.h"

namespace vx {
namespace {

std::expected<const PulseModule*, ModuleError> module() {
  // In two parts, so that another thread's load waits for a part rather than for the whole.
  [[maybe_unused]] static const bool codecsLoaded = (Modules::loadAhead(PulseModule::kLoadedAhead), true);
  return Modules::loaded<PulseModule>();
}

AudioError unavailable(const ModuleError& error) {
  return AudioError(AudioError::Kind::serverUnavailable, error.message());
}

class UnavailableCapture final : public AudioCapture {
 public:
  explicit UnavailableCapture(ModuleError error) : error_(std::move(error)) {}
  std::expected<void, AudioError> start(const AudioSourceChoice&, const AudioStreamFormat& format,
                                        ChunkHandler, EndHandler) override {
    format_ = format;
    return std::unexpected(unavailable(error_));
  }
  void stop() override {}
  AudioStreamFormat format() const override { return format_; }

 private:
  ModuleError error_;
  AudioStreamFormat format_;
};

class UnavailableDevices final : public AudioDevices {
 public:
  explicit UnavailableDevices(ModuleError error) : error_(std::move(error)) {}
  std::expected<std::vector<AudioSourceInfo>, AudioError> sources() const override {
    return std::unexpected(unavailable(error_));
  }
  std::expected<std::optional<std::string>, AudioError> defaultInputName() const override {
    return std::unexpected(unavailable(error_));
  }

 private:
  ModuleError error_;
};

class UnavailablePlayer final : public AudioPlayer {
 public:
  explicit UnavailablePlayer(ModuleError error) : error_(std::move(error)) {}
  std::expected<void, AudioError> play(std::shared_ptr<const PlaybackAudio>) override {
    return std::unexpected(unavailable(error_));
  }
  void stop() override {}
  bool isPlaying() const override { return false; }

 private:
  ModuleError error_;
};

// The module is loaded with the first question rather than with the list: the capture engine
// makes its list at launch, and the load would hold the loader while the first window is drawn.
class LoadingDevices final : public AudioDevices {
 public:
  explicit LoadingDevices(std::optional<std::string> server) : server_(std::move(server)) {}
  std::expected<std::vector<AudioSourceInfo>, AudioError> sources() const override {
    return devices().sources();
  }
  std::expected<std::optional<std::string>, AudioError> defaultInputName() const override {
    return devices().defaultInputName();
  }

 private:
  const AudioDevices& devices() const {
    std::call_once(made_, [this] {
      const auto loaded = module();
      if (loaded) {
        devices_ = (*loaded)->makeDevices(server_);
      } else {
        devices_ = std::make_unique<UnavailableDevices>(loaded.error());
      }
    });
    return *devices_;
  }

  std::optional<std::string> server_;
  mutable std::once_flag made_;
  mutable std::unique_ptr<AudioDevices> devices_;
};

std::unique_ptr<AudioCapture> capture(std::optional<std::string> server,
                                      std::optional<std::chrono::microseconds> fragment) {
  const auto loaded = module();
  if (!loaded) return std::make_unique<UnavailableCapture>(loaded.error());
  return (*loaded)->makeCapture(std::move(server), fragment);
}

}  // namespace

std::expected<void, AudioError> AudioLoading::load() {
  const auto loaded = module();
  if (!loaded) return std::unexpected(unavailable(loaded.error()));
  return {};
}

std::unique_ptr<AudioCapture> makePulseAudioCapture(std::optional<std::string> server) {
  return capture(std::move(server), std::nullopt);
}

std::unique_ptr<AudioCapture> makePulseAudioCapture(std::optional<std::string> server,
                                                    std::chrono::microseconds fragment) {
  return capture(std::move(server), fragment);
}

std::unique_ptr<AudioDevices> makePulseAudioDevices(std::optional<std::string> server) {
  return std::make_unique<LoadingDevices>(std::move(server));
}

std::unique_ptr<AudioPlayer> makePulseAudioPlayer(std::optional<std::string> server) {
  const auto loaded = module();
  if (!loaded) return std::make_unique<UnavailablePlayer>(loaded.error());
  return (*loaded)->makePlayer(std::move(server));
}

std::unique_ptr<SeekableAudioPlayer> makePulseSeekableAudioPlayer(std::shared_ptr<AudioBlockSource> source,
                                                                  MainQueue& mainQueue,
                                                                  std::optional<std::string> server) {
  const auto loaded = module();
  if (!loaded) return nullptr;
  return (*loaded)->makeSeekablePlayer(std::move(source), mainQueue, std::move(server));
}

bool AudioProbe::hasMicrophone(const std::optional<std::string>& server, std::chrono::milliseconds timeout) {
  const auto loaded = module();
  return loaded && (*loaded)->hasMicrophone(server, timeout);
}

}  // namespace vx
