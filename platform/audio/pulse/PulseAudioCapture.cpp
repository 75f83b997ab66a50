// Recording streams and the source list over libpulse. Each chunk is stamped by the server's own
// report of the stream, asked for after the chunk has come: where the stream stood at the report's
// moment, and how far behind (a device's buffer) or ahead (a sink's monitor, whose sink renders ahead
// of what it plays) of that moment its newest frame was. A source that delivered nothing for a while
// (an idle or suspended sink still playing out the block it rendered before anyone listened) leaves a
// gap before the chunks that follow, which the file fills with silence.
#include <pulse/introspect.h>
#include <pulse/stream.h>
#include <pulse/timeval.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <deque>
#include <mutex>
#include <vector>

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
// Chunks wait for the server's report of their stream at most this long; past it (a server that does
// not answer) they go on with the stream's last known timing.
constexpr double kLongestWaitSeconds = 0.25;

// A chunk whose report puts it closer than this to where the chunk before it ended follows on from
// it, so that the times handed on stay smooth: a sink's monitor is reported to within a millisecond,
// but a filter source over one (a remapped microphone) wavered by up to 5 ms from chunk to chunk.
// Below the 10 ms in which the files take sound as following on.
constexpr double kFollowOnSeconds = 0.008;

// Host-clock seconds of a moment the server gave on the wall clock.
double hostSecondsOf(const timeval& wall) {
  const double wallNow =
      std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
  const double reported = static_cast<double>(wall.tv_sec) + static_cast<double>(wall.tv_usec) / 1e6;
  return hostClock().seconds() - (wallNow - reported);
}

// Host-clock seconds at which the stream's frame 0 was captured, by one report of the server: at
// the report's moment the stream held `write_index` bytes, and its newest frame had been taken the
// source's latency before, or (a sink's monitor) lay the sink's latency ahead. Nothing from a report
// whose write index the client no longer trusts.
std::optional<double> frameZeroTime(const pa_timing_info& report, const pa_sample_spec& spec) {
  if (report.write_index_corrupt || report.write_index < 0) return std::nullopt;
  const double held =
      static_cast<double>(pa_bytes_to_usec(static_cast<std::uint64_t>(report.write_index), &spec)) /
      PA_USEC_PER_SEC;
  // While the source does not run, its latencies describe no frame being taken.
  const double behind =
      report.playing ? (static_cast<double>(report.source_usec) - static_cast<double>(report.sink_usec)) /
                           PA_USEC_PER_SEC
                     : 0;
  return hostSecondsOf(report.timestamp) - behind - held;
}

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
    pending_.clear();
    framesRead_ = 0;
    framesLost_ = 0;
    frameZero_.reset();
    endOfLast_.reset();
    ended_ = false;

    PulseConnection::Lock lock(**connection);
    auto resolved = resolveSource(**connection, source);
    if (!resolved) return std::unexpected(resolved.error());
    const pa_sample_spec spec{PA_SAMPLE_FLOAT32LE, static_cast<std::uint32_t>(format.sampleRate),
                              static_cast<std::uint8_t>(format.channels)};
    pa_stream* stream = pa_stream_new((*connection)->context(), "Vexmara recording", &spec, nullptr);
    if (!stream)
      return std::unexpected(AudioError(AudioError::Kind::streamFailed, (*connection)->lastError()));
    pa_stream_set_state_callback(stream, onState, this);
    pa_stream_set_read_callback(stream, onRead, this);
    pa_buffer_attr attributes{};
    attributes.maxlength = static_cast<std::uint32_t>(-1);
    attributes.fragsize =
        static_cast<std::uint32_t>(pa_usec_to_bytes(static_cast<pa_usec_t>(fragment_.count()), &spec));
    // A stream stays on the device it was started on: when that goes away the stream ends and the
    // loss is told, rather than the server moving it to another source (a microphone's track would
    // go on with the system sound).
    const auto flags =
        static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY | PA_STREAM_AUTO_TIMING_UPDATE |
                                       PA_STREAM_INTERPOLATE_TIMING | PA_STREAM_DONT_MOVE);
    stream_ = stream;
    spec_ = spec;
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
    if (timingUpdate_) {
      pa_operation_cancel(timingUpdate_);
      pa_operation_unref(timingUpdate_);
      timingUpdate_ = nullptr;
    }
    pending_.clear();
    pa_stream_disconnect(stream_);
    pa_stream_unref(stream_);
    stream_ = nullptr;
  }

  static void onState(pa_stream* stream, void* userdata) {
    auto* self = static_cast<PulseAudioCapture*>(userdata);
    self->connection_->signal();
    if (self->running_ && !PA_STREAM_IS_GOOD(pa_stream_get_state(stream))) self->end();
  }

  static void onRead(pa_stream* stream, std::size_t, void* userdata) {
    auto* self = static_cast<PulseAudioCapture*>(userdata);
    const void* data = nullptr;
    std::size_t bytes = 0;
    const std::size_t frameBytes = pa_frame_size(&self->spec_);
    while (pa_stream_readable_size(stream) > 0) {
      if (pa_stream_peek(stream, &data, &bytes) < 0) return self->end();
      if (bytes == 0) return;
      const auto frames = static_cast<std::int64_t>(bytes / frameBytes);
      if (data) {
        const auto* first = static_cast<const float*>(data);
        self->pending_.push_back(
            {self->framesRead_, self->framesLost_, std::vector<float>(first, first + bytes / sizeof(float))});
        self->framesLost_ = 0;
      } else {
        // A hole in the server's buffer (audio dropped): its time passes without a chunk.
        self->framesLost_ += frames;
      }
      self->framesRead_ += frames;
      pa_stream_drop(stream);
    }
    self->askTiming();
    // A server that does not answer holds no chunk for long.
    if (self->timingUpdate_ && hostClock().seconds() - self->timingAskedAt_ > kLongestWaitSeconds) {
      self->stampUnreported();
      self->deliverPending();
    }
  }

  // With the loop locked: asks for a report of where the stream stands, one at a time; the chunks
  // read meanwhile wait for it.
  void askTiming() {
    if (timingUpdate_ || pending_.empty()) return;
    timingUpdate_ = pa_stream_update_timing_info(stream_, onTiming, this);
    timingAskedAt_ = hostClock().seconds();
  }

  // Without any report yet, the newest frame read is taken as just captured.
  void stampUnreported() {
    if (!frameZero_) frameZero_ = hostClock().seconds() - static_cast<double>(framesRead_) / spec_.rate;
  }

  static void onTiming(pa_stream* stream, int success, void* userdata) {
    auto* self = static_cast<PulseAudioCapture*>(userdata);
    if (self->timingUpdate_) {
      pa_operation_unref(self->timingUpdate_);
      self->timingUpdate_ = nullptr;
    }
    const pa_timing_info* report = success ? pa_stream_get_timing_info(stream) : nullptr;
    if (report) {
      // Nothing is recorded before the stream was asked for: a source that hands out seconds at
      // once (the server's own sine source) is reported as having taken them before.
      if (const auto zero = frameZeroTime(*report, self->spec_))
        self->frameZero_ = std::max(*zero, self->connectedAt_);
    }
    self->stampUnreported();
    self->deliverPending();
  }

  // Hands on every waiting chunk, each at the time the last report gives its first frame.
  void deliverPending() {
    const std::size_t channels = static_cast<std::size_t>(format_.channels);
    while (!pending_.empty()) {
      Pending chunk = std::move(pending_.front());
      pending_.pop_front();
      if (!onChunk_ || chunk.samples.size() < channels) continue;
      double at = *frameZero_ + static_cast<double>(chunk.firstFrame) / spec_.rate;
      // A chunk follows on from the one before it when its report puts it close, and never begins
      // before that one ended: the stream's frames come in the order they were taken, so a report
      // that would put them earlier (its moment stamped late on a busy machine) is not followed.
      if (endOfLast_ && (at < *endOfLast_ || at - *endOfLast_ < kFollowOnSeconds)) at = *endOfLast_;
      const std::size_t frames = chunk.samples.size() / channels;
      endOfLast_ = at + static_cast<double>(frames) / spec_.rate;
      onChunk_(AudioChunk{std::span<const float>(chunk.samples.data(), frames * channels), format_, at,
                          chunk.framesLostBefore});
    }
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
  std::atomic<bool> running_{false};
  bool ended_ = false;
  pa_sample_spec spec_{};
  // Chunks read and not yet stamped, each with its first frame's place in the stream (holes
  // counted) and the frames the server dropped just before it.
  struct Pending {
    std::int64_t firstFrame = 0;
    std::int64_t framesLostBefore = 0;
    std::vector<float> samples;
  };
  std::deque<Pending> pending_;
  std::int64_t framesRead_ = 0;
  std::int64_t framesLost_ = 0;
  pa_operation* timingUpdate_ = nullptr;
  double timingAskedAt_ = 0;
  // Host-clock seconds of the stream's frame 0, by the server's last report.
  std::optional<double> frameZero_;
  // Where the last chunk handed on ended.
  std::optional<double> endOfLast_;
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
