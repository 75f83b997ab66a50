#pragma once
// A recording stream from the sound server: a microphone, or the system audio (what the default
// output plays, taken from its monitor). PCM arrives on the stream's own thread, stamped on the host
// clock.

#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/audio/AudioError.h"

namespace vx {

// Where a stream records from.
struct AudioSourceChoice {
  enum class Kind {
    // The server's default source (the default microphone).
    defaultInput,
    // The source with the name in `name` ("alsa_input.usb-…", "vsine").
    named,
    // The monitor of the server's default sink: everything the computer plays.
    systemAudio,
  };
  Kind kind = Kind::defaultInput;
  std::string name;

  static AudioSourceChoice defaultInput() { return {}; }
  static AudioSourceChoice named(std::string sourceName) { return {Kind::named, std::move(sourceName)}; }
  static AudioSourceChoice systemAudio() { return {Kind::systemAudio, {}}; }

  bool operator==(const AudioSourceChoice&) const = default;
};

// The PCM a stream delivers: interleaved 32-bit floats in -1…1.
struct AudioStreamFormat {
  int sampleRate = 48'000;
  int channels = 2;

  bool operator==(const AudioStreamFormat&) const = default;
};

// One delivery of a stream.
struct AudioChunk {
  // Interleaved, `format.channels` values per frame.
  std::span<const float> samples;
  AudioStreamFormat format;
  // Host-clock seconds (hostClock()) at which the first frame was captured.
  double hostTime = 0;
  // Frames the server dropped just before this chunk (an overrun); 0 normally.
  std::int64_t framesLost = 0;

  std::size_t frameCount() const {
    return format.channels > 0 ? samples.size() / static_cast<std::size_t>(format.channels) : 0;
  }
};

// A source the server offers for recording.
struct AudioSourceInfo {
  // The server's name of the source, the identifier a choice uses.
  std::string name;
  // What people read ("Built-in Audio Analog Stereo").
  std::string description;
  // True for a sink's monitor (system audio) rather than a microphone.
  bool isMonitor = false;
  // The source's own channel count and rate; 0 when the server did not say.
  int channels = 0;
  int sampleRate = 0;

  bool operator==(const AudioSourceInfo&) const = default;
};

class AudioCapture {
 public:
  // Runs on the stream's thread for each delivery; the samples are only valid during the call.
  using ChunkHandler = std::function<void(const AudioChunk&)>;
  // Runs once, on the stream's thread, when the stream ends on its own (the device went away, the
  // server quit). Not called after stop().
  using EndHandler = std::function<void(const AudioError&)>;

  virtual ~AudioCapture() = default;

  // Starts delivering. `format` asks for a rate and channel count (the server converts). Returns
  // once the stream records, or with the reason it cannot.
  virtual std::expected<void, AudioError> start(const AudioSourceChoice& source,
                                                const AudioStreamFormat& format, ChunkHandler onChunk,
                                                EndHandler onEnd = {}) = 0;
  // Ends the stream; no handler runs once this has returned. Safe to call more than once.
  virtual void stop() = 0;
  // The format the chunks come in (as asked), once started.
  virtual AudioStreamFormat format() const = 0;
};

// The server's sources and defaults, asked without recording anything.
class AudioDevices {
 public:
  virtual ~AudioDevices() = default;
  // Sources, microphones and monitors alike, in the server's order.
  virtual std::expected<std::vector<AudioSourceInfo>, AudioError> sources() const = 0;
  // The name of the default source, nothing when the server has none (or it is a monitor).
  virtual std::expected<std::optional<std::string>, AudioError> defaultInputName() const = 0;
};

// Recording through libpulse (PulseAudio, or PipeWire's Pulse server). `server` absent: libpulse's
// default ($PULSE_SERVER, then the user's own server). Never starts a server.
std::unique_ptr<AudioCapture> makePulseAudioCapture(std::optional<std::string> server = std::nullopt);
// The same, asking the server for chunks of about `fragment` (10 ms above: the voice processing's
// frame; a level meter reads at a slower pace).
std::unique_ptr<AudioCapture> makePulseAudioCapture(std::optional<std::string> server,
                                                    std::chrono::microseconds fragment);
std::unique_ptr<AudioDevices> makePulseAudioDevices(std::optional<std::string> server = std::nullopt);

}  // namespace vx
