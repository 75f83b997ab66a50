// The seekable player on libpulse: one playback stream, fed by a worker that renders the sound
// block by block from a reader opened at the last seek. A seek drops what the stream holds and
// refills it from the new place; pause and play cork and uncork the stream; the position heard is
// the frames written since the seek less the stream's latency.

#include <pulse/error.h>
#include <pulse/stream.h>
#include <pulse/timeval.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/audio/SeekableAudioPlayer.h"
#include "platform/audio/pulse/PulseConnection.h"
#include "platform/audio/pulse/PulseModule.h"
#include "platform/dispatch/MainQueue.h"

namespace vx {
namespace {

// The stream holds about this much ahead of what is heard.
constexpr int kTargetMilliseconds = 120;
// Frames rendered per block at most.
constexpr std::int64_t kBlockFrames = 2400;
// How long the worker rests when the stream is full or there is nothing to render.
constexpr auto kWorkerRest = std::chrono::milliseconds(5);

class PulseSeekableAudioPlayer final : public SeekableAudioPlayer {
 public:
  PulseSeekableAudioPlayer(std::shared_ptr<AudioBlockSource> source, MainQueue& mainQueue,
                           std::unique_ptr<pulse::PulseConnection> connection)
      : source_(std::move(source)), mainQueue_(mainQueue), connection_(std::move(connection)) {
    connect();
    if (stream_) worker_ = std::jthread([this](std::stop_token stop) { run(stop); });
  }

  ~PulseSeekableAudioPlayer() override {
    if (worker_.joinable()) {
      worker_.request_stop();
      wake_.notify_all();
      worker_.join();
    }
    std::vector<std::function<void(bool)>> unfinished;
    {
      std::lock_guard lock(mutex_);
      if (pending_ && pending_->completion) unfinished.push_back(std::move(pending_->completion));
      if (answering_) unfinished.push_back(std::move(answering_));
    }
    for (auto& completion : unfinished) mainQueue_.async([completion] { completion(false); });
    if (stream_) {
      pulse::PulseConnection::Lock lock(*connection_);
      pa_stream_set_state_callback(stream_, nullptr, nullptr);
      pa_stream_disconnect(stream_);
      pa_stream_unref(stream_);
    }
  }

  void seek(double seconds, std::function<void(bool)> completion) override {
    std::function<void(bool)> superseded;
    {
      std::lock_guard lock(mutex_);
      if (pending_) superseded = std::move(pending_->completion);
      pending_ = Seek{std::isfinite(seconds) ? std::clamp(seconds, 0.0, std::max(source_->duration(), 0.0)) : 0.0,
                      std::move(completion)};
    }
    if (superseded) mainQueue_.async([superseded] { superseded(false); });
    wake_.notify_all();
  }

  void play() override { cork(false); }
  void pause() override { cork(true); }

  double currentTime() const override {
    std::lock_guard lock(mutex_);
    if (!hasPosition_ || !stream_) return NAN;
    const double written = static_cast<double>(writtenFrames_) / source_->sampleRate();
    double heard = 0;
    {
      pulse::PulseConnection::Lock loop(*connection_);
      const pa_timing_info* info = pa_stream_get_timing_info(stream_);
      if (!info || readStart_ < 0) return base_;
      // What the server has taken since the seek, less what its sink still holds, and the time
      // since that was measured while it plays.
      heard = static_cast<double>(info->read_index - readStart_) / bytesPerSecond_ -
              static_cast<double>(info->sink_usec) / 1e6;
      if (info->playing && !corked_) {
        timeval now{};
        pa_gettimeofday(&now);
        heard += static_cast<double>(pa_timeval_diff(&now, &info->timestamp)) / 1e6;
      }
    }
    return base_ + std::clamp(heard, 0.0, written);
  }

  bool isReady() const override {
    if (!stream_) return false;
    pulse::PulseConnection::Lock lock(*connection_);
    return pa_stream_get_state(stream_) == PA_STREAM_READY;
  }

 private:
  struct Seek {
    double seconds = 0;
    std::function<void(bool)> completion;
  };

  void connect() {
    pulse::PulseConnection::Lock lock(*connection_);
    pa_sample_spec spec{};
    spec.format = PA_SAMPLE_FLOAT32LE;
    spec.rate = static_cast<std::uint32_t>(source_->sampleRate());
    spec.channels = static_cast<std::uint8_t>(std::clamp(source_->channels(), 1, 32));
    frameBytes_ = sizeof(float) * spec.channels;
    bytesPerSecond_ = static_cast<double>(frameBytes_) * spec.rate;
    pa_stream* stream = pa_stream_new(connection_->context(), "Preview", &spec, nullptr);
    if (!stream) return;
    pa_stream_set_state_callback(
        stream, [](pa_stream*, void* self) { static_cast<PulseSeekableAudioPlayer*>(self)->connection_->signal(); },
        this);
    pa_buffer_attr attr{};
    attr.maxlength = static_cast<std::uint32_t>(-1);
    attr.tlength = static_cast<std::uint32_t>(pa_usec_to_bytes(kTargetMilliseconds * 1000, &spec));
    // No pre-buffering: the stream starts as soon as it is uncorked (it is filled while corked), and
    // a flush does not stall it waiting for a refill.
    attr.prebuf = 0;
    attr.minreq = static_cast<std::uint32_t>(-1);
    attr.fragsize = static_cast<std::uint32_t>(-1);
    const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_START_CORKED | PA_STREAM_INTERPOLATE_TIMING |
                                                      PA_STREAM_AUTO_TIMING_UPDATE | PA_STREAM_ADJUST_LATENCY);
    if (pa_stream_connect_playback(stream, nullptr, &attr, flags, nullptr, nullptr) < 0) {
      pa_stream_unref(stream);
      return;
    }
    for (;;) {
      const pa_stream_state_t state = pa_stream_get_state(stream);
      if (state == PA_STREAM_READY) break;
      if (!PA_STREAM_IS_GOOD(state)) {
        pa_stream_set_state_callback(stream, nullptr, nullptr);
        pa_stream_unref(stream);
        return;
      }
      connection_->wait();
    }
    stream_ = stream;
    corked_ = true;
  }

  void cork(bool corked) {
    if (!stream_) return;
    pulse::PulseConnection::Lock lock(*connection_);
    if (corked_ == corked) return;
    corked_ = corked;
    if (pa_operation* operation = pa_stream_cork(stream_, corked ? 1 : 0, nullptr, nullptr))
      pa_operation_unref(operation);
  }

  void run(std::stop_token stop) {
    std::unique_ptr<AudioBlockReader> reader;
    while (!stop.stop_requested()) {
      std::optional<Seek> seek;
      {
        std::unique_lock lock(mutex_);
        if (pending_) {
          seek = std::move(pending_);
          pending_.reset();
        }
      }
      if (seek) {
        reader = source_->open(seek->seconds);
        std::int64_t readStart = -1;
        {
          pulse::PulseConnection::Lock loop(*connection_);
          pa_operation* flushed = pa_stream_flush(
              stream_, [](pa_stream*, int, void* c) { static_cast<pulse::PulseConnection*>(c)->signal(); },
              connection_.get());
          if (flushed) connection_->await(flushed);
          pa_operation* timed = pa_stream_update_timing_info(
              stream_, [](pa_stream*, int, void* c) { static_cast<pulse::PulseConnection*>(c)->signal(); },
              connection_.get());
          if (timed) connection_->await(timed);
          // The new sound is heard from where the server's read index stands after the flush.
          if (const pa_timing_info* info = pa_stream_get_timing_info(stream_)) readStart = info->read_index;
        }
        {
          std::lock_guard lock(mutex_);
          base_ = seek->seconds;
          readStart_ = readStart;
          writtenFrames_ = 0;
          hasPosition_ = true;
          answering_ = std::move(seek->completion);
        }
      }
      const Fed fed = reader ? feed(*reader) : Fed::ended;
      const bool wrote = fed == Fed::wrote;
      // The seek is answered once its first sound is in the stream (or there is none to give).
      std::function<void(bool)> answer;
      {
        std::lock_guard lock(mutex_);
        if (answering_ && fed != Fed::full) {
          answer = std::move(answering_);
          answering_ = nullptr;
        }
      }
      if (answer) mainQueue_.async([answer] { answer(true); });
      if (!wrote) {
        std::unique_lock lock(mutex_);
        wake_.wait_for(lock, kWorkerRest, [&] { return pending_.has_value() || stop.stop_requested(); });
      }
    }
  }

  enum class Fed { wrote, full, ended };

  // Writes what the stream has room for.
  Fed feed(AudioBlockReader& reader) {
    std::size_t room = 0;
    {
      pulse::PulseConnection::Lock loop(*connection_);
      const std::size_t writable = pa_stream_writable_size(stream_);
      if (writable == static_cast<std::size_t>(-1)) return Fed::full;
      room = writable / frameBytes_;
    }
    if (room == 0) return Fed::full;
    const std::int64_t frames = std::min<std::int64_t>(static_cast<std::int64_t>(room), kBlockFrames);
    std::vector<float> block = reader.next(frames);
    if (block.empty()) return Fed::ended;
    {
      std::lock_guard lock(mutex_);
      // A seek arrived while this block was rendered: it belongs to the old place.
      if (pending_) return Fed::wrote;
    }
    {
      pulse::PulseConnection::Lock loop(*connection_);
      if (pa_stream_write(stream_, block.data(), block.size() * sizeof(float), nullptr, 0, PA_SEEK_RELATIVE) < 0)
        return Fed::full;
    }
    std::lock_guard lock(mutex_);
    writtenFrames_ += static_cast<std::int64_t>(block.size() / static_cast<std::size_t>(source_->channels()));
    return Fed::wrote;
  }

  std::shared_ptr<AudioBlockSource> source_;
  MainQueue& mainQueue_;
  std::unique_ptr<pulse::PulseConnection> connection_;
  pa_stream* stream_ = nullptr;
  std::size_t frameBytes_ = 8;
  double bytesPerSecond_ = 384'000;
  bool corked_ = true;  // under the loop's lock

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::optional<Seek> pending_;
  std::function<void(bool)> answering_;
  double base_ = 0;
  // The server's read index (bytes) when the sound of the last seek began; -1: not known.
  std::int64_t readStart_ = -1;
  std::int64_t writtenFrames_ = 0;
  bool hasPosition_ = false;
  std::jthread worker_;
};

}  // namespace

std::unique_ptr<SeekableAudioPlayer> pulse::makeSeekablePlayer(std::shared_ptr<AudioBlockSource> source,
                                                               MainQueue& mainQueue,
                                                               std::optional<std::string> server) {
  if (!source || source->sampleRate() <= 0 || source->channels() <= 0) return nullptr;
  auto connection = pulse::PulseConnection::open(server);
  if (!connection) return nullptr;
  auto player = std::make_unique<PulseSeekableAudioPlayer>(std::move(source), mainQueue, std::move(*connection));
  if (!player->isReady()) return nullptr;
  return player;
}

}  // namespace vx
