#pragma once
// What the sound-server module (vexmara-pulse.so, with libpulse and the codec libraries it brings)
// gives the program: the recording streams, device lists, players and the microphone probe behind
// the platform's audio interfaces, loaded with the first of them.

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/audio/AudioCapture.h"
#include "platform/audio/AudioPlayer.h"
#include "platform/audio/SeekableAudioPlayer.h"

namespace vx {

class MainQueue;

namespace pulse {

// `fragment` absent: the stream's default delivery size.
std::unique_ptr<AudioCapture> makeCapture(std::optional<std::string> server,
                                          std::optional<std::chrono::microseconds> fragment);
std::unique_ptr<AudioDevices> makeDevices(std::optional<std::string> server);
std::unique_ptr<AudioPlayer> makePlayer(std::optional<std::string> server);
// Nothing when the source is empty or the server takes no stream.
std::unique_ptr<SeekableAudioPlayer> makeSeekablePlayer(std::shared_ptr<AudioBlockSource> source,
                                                        MainQueue& mainQueue,
                                                        std::optional<std::string> server);
bool hasMicrophone(const std::optional<std::string>& server, std::chrono::milliseconds timeout);

}  // namespace pulse

struct PulseModule {
  static constexpr std::string_view kName = "vexmara-pulse";
  static constexpr const char* kEntry = "vexmaraPulseModule";
  // libpulse's common library brings libsndfile and its seven codec libraries, about a third of
  // the module's load: loaded on their own first.
  static constexpr const char* kLoadedAhead = "libsndfile.so.1";

  decltype(&pulse::makeCapture) makeCapture;
  decltype(&pulse::makeDevices) makeDevices;
  decltype(&pulse::makePlayer) makePlayer;
  decltype(&pulse::makeSeekablePlayer) makeSeekablePlayer;
  decltype(&pulse::hasMicrophone) hasMicrophone;
};

}  // namespace vx
