// Recording streams and the source list over libpulse. A stream's chunks are stamped from the
// sample count since its first chunk, re-anchored on the host clock when audio went missing (an
// overrun, a suspended device), so that times stay smooth and never run backwards.
#include <pulse/introspect.h>
#include <pulse/stream.h>
#include <pulse/timeval.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>

#include "platform/audio/AudioCapture.h"
#include "platform/audio/pulse/PulseConnection.h"
#include "platform/audio/pulse/PulseModule.h"
#include "platform/dispatch/Clock.h"

namespace vx {

namespace {

using pulse::PulseConnection;

// Chunks the server is asked to deliver unless told otherwise: 10 ms, the frame of the voice
// processing.
constexpr std::chrono::microseconds kDefaultFragment{10'000};
// A chunk's measured time further than this from where the sample count puts it re-anchors the
// stream.
constexpr double kReanchorSeconds = 0.05;
// The stretch of audio over which every chunk must have come late for the anchor to move on.
constexpr double kSettleSeconds = 0.25;

struct SourceLookup {
  const PulseConnection* connection;
  bool found = false;
  bool isMonitor = false;
};

// The source a choice names on the server, and whether it is a sink's monitor.
struct ResolvedSource {
  std::string name;
  bool isMonitor = false;
};

std::expected<ResolvedSource, AudioError> resolveSource(const PulseConnection& connection,
                                                        const AudioSourceChoice& choice) {
  auto names = connection.serverNames();
  if (!names) return std::unexpected(names.error());
  std::string name;
  switch (choice.kind) {
    case AudioSourceChoice::Kind::defaultInput:
      name = names->defaultSource;
      break;
    case AudioSourceChoice::Kind::named:
      name = choice.name;
      break;
    case AudioSourceChoice::Kind::systemAudio: {
      if (names->defaultSink.empty()) {
        return std::unexpected(AudioError(AudioError::Kind::sourceNotFound, "no default output"));
      }
      struct Answer {
        const PulseConnection* connection;
        std::string monitor;
      } answer{&connection, {}};
      auto onSink = [](pa_context*, const pa_sink_info* info, int eol, void* userdata) {
        auto* a = static_cast<Answer*>(userdata);
        if (eol == 0 && info && info->monitor_source_name) a->monitor = info->monitor_source_name;
        if (eol != 0) a->connection->signal();
      };
      if (!connection.await(pa_context_get_sink_info_by_name(connection.context(), names->defaultSink.c_str(),
                                                             onSink, &answer))) {
        return std::unexpected(AudioError(AudioError::Kind::serverUnavailable, connection.lastError()));
      }
      if (answer.monitor.empty()) {
        return std::unexpected(AudioError(AudioError::Kind::sourceNotFound, names->defaultSink + ".monitor"));
      }
      return ResolvedSource{answer.monitor, true};
    }
  }
  if (name.empty())
    return std::unexpected(AudioError(AudioError::Kind::sourceNotFound, "no default microphone"));
  SourceLookup lookup{&connection};
  auto onSource = [](pa_context*, const pa_source_info* info, int eol, void* userdata) {
    auto* l = static_cast<SourceLookup*>(userdata);
    if (eol == 0 && info) {
      l->found = true;
      l->isMonitor = info->monitor_of_sink != PA_INVALID_INDEX;
    }
    if (eol != 0) l->connection->signal();
  };
  // An unknown name ends the lookup with an error rather than an answer; both end the operation.
  if (!connection.await(
          pa_context_get_source_info_by_name(connection.context(), name.c_str(), onSource, &lookup)) &&
      !PA_CONTEXT_IS_GOOD(pa_context_get_state(connection.context()))) {
    return std::unexpected(AudioError(AudioError::Kind::serverUnavailable, connection.lastError()));
  }
  if (!lookup.found) return std::unexpected(AudioError(AudioError::Kind::sourceNotFound, name));
  return ResolvedSource{name, lookup.isMonitor};
}

class PulseAudioCapture final : public AudioCapture {
 public:
  PulseAudioCapture(std::optional<std::string> server, std::chrono::microseconds fragment)
      : server_(std::move(server)), fragment_(std::max(fragment, std::chrono::microseconds(1'000))) {}
  ~PulseAudioCapture() override { stop(); }

  std::expected<void, AudioError> start(const AudioSourceChoice& source, const AudioStreamFormat& format,
                                        ChunkHandler onChunk, EndHandler onEnd) override {
    std::lock_guard guard(mutex_);
    if (connection_) return std::unexpected(AudioError(AudioError::Kind::alreadyStarted));
    pendingRelease_.reset();
    if (format.sampleRate <= 0 || format.sampleRate > static_cast<int>(PA_RATE_MAX) || format.channels <= 0 ||
        format.channels > static_cast<int>(PA_CHANNELS_MAX)) {
      return std::unexpected(AudioError(AudioError::Kind::streamFailed, "unusable format"));
    }
    auto connection = PulseConnection::open(server_);
    if (!connection) return std::unexpected(connection.error());
    format_ = format;
    onChunk_ = std::move(onChunk);
    onEnd_ = std::move(onEnd);
    anchor_.reset();
    framesSinceAnchor_ = 0;
    ended_ = false;

    PulseConnection::Lock lock(**connection);
    auto resolved = resolveSource(**connection, source);
    if (!resolved) return std::unexpected(resolved.error());
    monitor_ = resolved->isMonitor;
    const pa_sample_spec spec{PA_SAMPLE_FLOAT32LE, static_cast<std::uint32_t>(format.sampleRate),
                              static_cast<std::uint8_t>(format.channels)};
    pa_stream* stream = pa_stream_new((*connection)->context(), "Vexmara recording", &spec, nullptr);
    if (!stream)
      return std::unexpected(AudioError(AudioError::Kind::streamFailed, (*connection)->lastError()));
    pa_stream_set_state_callback(stream, onState, this);
    pa_stream_set_read_callback(stream, onRead, this);
    pa_stream_set_overflow_callback(stream, onOverflow, this);
    pa_buffer_attr attributes{};
    attributes.maxlength = static_cast<std::uint32_t>(-1);
    attributes.fragsize = static_cast<std::uint32_t>(
        pa_usec_to_bytes(static_cast<pa_usec_t>(fragment_.count()), &spec));
    // A stream stays on the device it was started on: when that goes away the stream ends and the
    // loss is told, rather than the server moving it to another source (a microphone's track would
    // go on with the system sound).
    const auto flags =
        static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY | PA_STREAM_AUTO_TIMING_UPDATE |
                                       PA_STREAM_INTERPOLATE_TIMING | PA_STREAM_DONT_MOVE);
    stream_ = stream;
    connection_ = std::move(*connection);
    connectedAt_ = hostClock().seconds();
    if (pa_stream_connect_record(stream, resolved->name.c_str(), &attributes, flags) < 0) {
      return failStart(AudioError::Kind::streamFailed);
    }
    for (;;) {
      const pa_stream_state_t state = pa_stream_get_state(stream);
      if (state == PA_STREAM_READY) break;
      if (!PA_STREAM_IS_GOOD(state)) return failStart(AudioError::Kind::streamFailed);
      connection_->wait();
    }
    running_ = true;
    return {};
  }

  void stop() override {
    std::unique_ptr<PulseConnection> connection;
    {
      std::lock_guard guard(mutex_);
      if (!connection_) return;
      {
        PulseConnection::Lock lock(*connection_);
        running_ = false;
        releaseStream();
      }
      connection = std::move(connection_);
    }
    connection.reset();  // ends the loop's thread: no callback runs after this
  }

  AudioStreamFormat format() const override {
    std::lock_guard guard(mutex_);
    return format_;
  }

 private:
  // With the loop locked, during start: undoes the stream and reports why.
  std::unexpected<AudioError> failStart(AudioError::Kind kind) {
    AudioError error(kind, connection_->lastError());
    releaseStream();
    // The loop's lock is held by the caller's Lock, so the connection is let go after it unlocks.
    pendingRelease_ = std::move(connection_);
    return std::unexpected(error);
  }

  void releaseStream() {
    if (!stream_) return;
    pa_stream_set_state_callback(stream_, nullptr, nullptr);
    pa_stream_set_read_callback(stream_, nullptr, nullptr);
    pa_stream_set_overflow_callback(stream_, nullptr, nullptr);
    pa_stream_disconnect(stream_);
    pa_stream_unref(stream_);
    stream_ = nullptr;
  }

  static void onState(pa_stream* stream, void* userdata) {
    auto* self = static_cast<PulseAudioCapture*>(userdata);
    self->connection_->signal();
    if (self->running_ && !PA_STREAM_IS_GOOD(pa_stream_get_state(stream))) self->end();
  }

  static void onOverflow(pa_stream*, void* userdata) {
    // Dropped audio shows as a jump of the host clock against the sample count; re-anchor then.
    static_cast<PulseAudioCapture*>(userdata)->overflowed_ = true;
  }

  static void onRead(pa_stream* stream, std::size_t, void* userdata) {
    auto* self = static_cast<PulseAudioCapture*>(userdata);
    const void* data = nullptr;
    std::size_t bytes = 0;
    while (pa_stream_readable_size(stream) > 0) {
      if (pa_stream_peek(stream, &data, &bytes) < 0) return self->end();
      if (bytes == 0) return;
      if (data)
        self->deliver(static_cast<const float*>(data), bytes / sizeof(float));
      else
        self->overflowed_ = true;  // a hole in the server's buffer
      pa_stream_drop(stream);
    }
  }

  void deliver(const float* data, std::size_t count) {
    const std::size_t channels = static_cast<std::size_t>(format_.channels);
    const std::size_t frames = count / channels;
    if (frames == 0) return;
    const double rate = format_.sampleRate;
    // A record stream's latency is the age of its first unread frame, the first of this chunk. Told
    // as negative, that frame lies that long ahead, and is stamped then (libpulse allows it; a null
    // sink's monitor here always told it as positive).
    pa_usec_t latency = 0;
    int negative = 0;
    const double chunkSeconds = static_cast<double>(frames) / rate;
    double delay = chunkSeconds;
    if (pa_stream_get_latency(stream_, &latency, &negative) == 0) {
      const double told = static_cast<double>(latency) / PA_USEC_PER_SEC;
      // A device that records holds a chunk's first frame at least as long as the chunk is,
      // whatever the estimate says: one that delivers seconds at once would otherwise be stamped
      // seconds late. Until the server has sent timing, that is all that is known. A monitor has
      // no such floor: a sink hands its monitor each block as it renders it, as the block's first
      // frame is played and the rest is still to come, and a null sink's monitor told the first
      // frame as a fifth of a millisecond old in its 5 ms chunks, which the floor stamped 4.8 ms
      // early. A filter source over a monitor (a microphone remapped from one) keeps the floor: it
      // hands on each block about a block after the sink played its first frame (4 to 6 ms in its
      // 5 ms chunks, where the monitor's own came within a millisecond), while the latency it tells
      // begins under a millisecond and creeps up to several.
      delay = negative ? -told : monitor_ ? told : std::max(told, chunkSeconds);
    }
    const double measured = hostClock().seconds() - delay;
    std::int64_t lost = 0;
    double at = measured;
    if (anchor_) {
      const double expected = *anchor_ + static_cast<double>(framesSinceAnchor_) / rate;
      // Only a jump forward (audio that never came) moves the anchor; a chunk that seems early is
      // the latency estimate wavering, and times never run backwards.
      if (measured - expected <= kReanchorSeconds && !(overflowed_ && measured > expected)) {
        at = expected;
        // A stream whose every chunk over a while came later than its anchor says was anchored too
        // early: on the estimate of its first chunks, which for a sink's monitor hold the idle sink's
        // long latency and settle only once something plays. The anchor moves on by the least it
        // was late, which the estimate's wavering cannot make more than it truly was.
        leastLate_ = std::min(leastLate_, measured - expected);
        lateFrames_ += static_cast<std::int64_t>(frames);
        if (lateFrames_ >= std::llround(kSettleSeconds * rate)) {
          if (leastLate_ > 0) *anchor_ += leastLate_;
          leastLate_ = INFINITY;
          lateFrames_ = 0;
        }
      } else {
        leastLate_ = INFINITY;
        lateFrames_ = 0;
        lost = std::llround((measured - expected) * rate);
        anchor_ = measured;
        framesSinceAnchor_ = 0;
      }
    } else {
      // Nothing is recorded before the stream was asked for: a source that hands out seconds at
      // once (the server's own sine source, a device that buffers) would otherwise put its first
      // block that long before the take began, and the picture would play against its end.
      at = std::max(measured, connectedAt_);
      anchor_ = at;
      leastLate_ = INFINITY;
      lateFrames_ = 0;
    }
    overflowed_ = false;
    framesSinceAnchor_ += static_cast<std::int64_t>(frames);
    if (onChunk_) onChunk_(AudioChunk{std::span<const float>(data, frames * channels), format_, at, lost});
  }

  void end() {
    if (ended_) return;
    ended_ = true;
    running_ = false;
    if (onEnd_) onEnd_(AudioError(AudioError::Kind::streamLost));
  }

  const std::optional<std::string> server_;
  const std::chrono::microseconds fragment_;
  mutable std::mutex mutex_;
  std::unique_ptr<PulseConnection> connection_;
  std::unique_ptr<PulseConnection> pendingRelease_;
  AudioStreamFormat format_;
  ChunkHandler onChunk_;
  EndHandler onEnd_;
  // Touched on the loop's thread, or with the loop locked.
  pa_stream* stream_ = nullptr;
  // Whether the stream records a sink's monitor itself (a filter source over one is timed as a
  // device that records).
  bool monitor_ = false;
  std::atomic<bool> running_{false};
  bool ended_ = false;
  bool overflowed_ = false;
  std::optional<double> anchor_;
  std::int64_t framesSinceAnchor_ = 0;
  // The least any chunk since `lateFrames_` frames ago came later than the anchor put it.
  double leastLate_ = INFINITY;
  std::int64_t lateFrames_ = 0;
  // Host-clock seconds at which the stream was asked to record.
  double connectedAt_ = 0;
};

class PulseAudioDevices final : public AudioDevices {
 public:
  explicit PulseAudioDevices(std::optional<std::string> server) : server_(std::move(server)) {}

  std::expected<std::vector<AudioSourceInfo>, AudioError> sources() const override {
    auto connection = PulseConnection::open(server_);
    if (!connection) return std::unexpected(connection.error());
    struct Answer {
      const PulseConnection* connection;
      std::vector<AudioSourceInfo> sources;
    } answer{connection->get(), {}};
    auto onSource = [](pa_context*, const pa_source_info* info, int eol, void* userdata) {
      auto* a = static_cast<Answer*>(userdata);
      if (eol == 0 && info) {
        a->sources.push_back({info->name ? info->name : "", info->description ? info->description : "",
                              info->monitor_of_sink != PA_INVALID_INDEX, info->sample_spec.channels,
                              static_cast<int>(info->sample_spec.rate)});
      }
      if (eol != 0) a->connection->signal();
    };
    PulseConnection::Lock lock(**connection);
    if (!(*connection)->await(pa_context_get_source_info_list((*connection)->context(), onSource, &answer))) {
      return std::unexpected(AudioError(AudioError::Kind::serverUnavailable, (*connection)->lastError()));
    }
    return answer.sources;
  }

  std::expected<std::optional<std::string>, AudioError> defaultInputName() const override {
    auto all = sources();
    if (!all) return std::unexpected(all.error());
    auto connection = PulseConnection::open(server_);
    if (!connection) return std::unexpected(connection.error());
    PulseConnection::Lock lock(**connection);
    auto names = (*connection)->serverNames();
    if (!names) return std::unexpected(names.error());
    for (const AudioSourceInfo& source : *all) {
      if (source.name == names->defaultSource && !source.isMonitor) return std::optional(source.name);
    }
    return std::optional<std::string>();
  }

 private:
  const std::optional<std::string> server_;
};

}  // namespace

namespace pulse {

std::unique_ptr<AudioCapture> makeCapture(std::optional<std::string> server,
                                          std::optional<std::chrono::microseconds> fragment) {
  return std::make_unique<PulseAudioCapture>(std::move(server), fragment.value_or(kDefaultFragment));
}

std::unique_ptr<AudioDevices> makeDevices(std::optional<std::string> server) {
  return std::make_unique<PulseAudioDevices>(std::move(server));
}

}  // namespace pulse
}  // namespace vx
