// The exporter's movie path: a video pass renders every frame slot on the render thread into
// pooled buffers while the next slot's picture is decoded on a thread of its own and the writer's
// own thread encodes the frames before them, and an audio pass
// feeds the mix into the same writer from "com.vexmara.export.audio". Each pass waits while its
// input is full (the writer's demand sets the pace); the first failure of either pass, of the
// writer or a cancel ends both.
#include <fmt/format.h>

#include <chrono>
#include <future>
#include <mutex>

#include "platform/dispatch/SerialQueue.h"
#include "platform/media/MovieWriter.h"
#include "render/Audio/AudioMixReader.h"
#include "render/Audio/AudioMixer.h"
#include "render/Export/EncoderLog.h"
#include "render/Export/Exporter.h"
#include "render/Export/MovieSettings.h"
#include "render/Export/PicturePrefetch.h"
#include "render/Export/PlanarConversion.h"
#include "render/GPU/GLRenderer.h"
#include "render/Source/VideoFrameSource.h"

namespace vx {

namespace {

constexpr const char* kAudioQueueLabel = "com.vexmara.export.audio";
// Frames of audio handed to the writer at a time: 0.1 s.
constexpr std::int64_t kAudioBlockFrames = 4'800;
// How often a pass that waits for its input looks at the shared stop and cancel flags.
constexpr std::chrono::milliseconds kWaitSlice{50};

ExportError writerError(const MovieWriter& writer, std::string_view otherwise) {
  const auto error = writer.error();
  return ExportError::writerFailed(error ? error->message() : std::string(otherwise));
}

// What both passes share: the first failure, which ends the other pass too.
class PassControl {
 public:
  explicit PassControl(MovieWriter& writer) : writer_(writer) {}

  void fail(ExportFailure failure) {
    {
      std::lock_guard lock(mutex_);
      if (!failure_) failure_ = std::move(failure);
    }
    stopped_.store(true);
    // Wakes the other pass if it waits for its input.
    writer_.cancelWriting();
  }
  bool stopped() const { return stopped_.load(); }
  std::optional<ExportFailure> failure() const {
    std::lock_guard lock(mutex_);
    return failure_;
  }

 private:
  MovieWriter& writer_;
  mutable std::mutex mutex_;
  std::optional<ExportFailure> failure_;
  std::atomic<bool> stopped_{false};
};

enum class Wait { ready, stop };

// Waits until `ready` answers true; stops when the other pass failed, on cancel, or when the
// writer stopped writing (then that is the failure).
template <class WaitOnce>
Wait waitForInput(MovieWriter& writer, PassControl& control, const std::atomic<bool>& cancelled,
                  WaitOnce waitOnce) {
  for (;;) {
    if (control.stopped()) return Wait::stop;
    if (cancelled.load()) {
      control.fail(ExportError::cancelled());
      return Wait::stop;
    }
    if (waitOnce()) return Wait::ready;
    if (writer.status() != MovieWriter::Status::writing) {
      control.fail(writerError(writer, "append failed"));
      return Wait::stop;
    }
  }
}

}  // namespace

std::expected<std::filesystem::path, ExportFailure> Exporter::exportMovie(const std::filesystem::path& url,
                                                                          const Progress& progress) {
  auto opened = openSources(true);
  if (!opened) return std::unexpected(opened.error());
  Sources sources = std::move(*opened);

  const Size2 canvas = settings().size.evened();
  const std::int64_t fps = settings().fps;
  const auto timescale = static_cast<std::int32_t>(fps);
  auto made = makeMovieFileWriter(url, MovieSettings::fileOptions(settings()));
  if (!made) return std::unexpected(ExportError::writerFailed(made.error().message()));
  MovieWriter& writer = **made;
  if (!writer.addVideoInput(MovieSettings::videoSettings(settings(), canvas))) {
    return std::unexpected(ExportError::writerFailed("video input rejected"));
  }

  AudioMixer mixer(project_, package_);
  auto mix = mixer.build(&cancelled_);
  if (!mix) {
    if (cancelled_.load()) return std::unexpected(ExportError::cancelled());
    return std::unexpected(mix.error());
  }
  // A project with sound that asks for it never gets a silent movie: every failure to write the
  // audio fails the export.
  const bool withAudio = mix->hasAudio && settings().includesAudio;
  if (withAudio && !writer.addAudioInput(MovieSettings::audioSettings())) {
    return std::unexpected(ExportError::writerFailed("audio input rejected"));
  }
  if (!writer.startWriting()) return std::unexpected(writerError(writer, "unknown"));
  EncoderLog::write(writer, MovieSettings::videoSettings(settings(), canvas).codec);
  writer.startSession(MediaTime::make(0, timescale));

  const double duration = effectiveDuration();
  const std::int64_t total = FrameClock::frameCount(fps, duration);
  PassControl control(writer);

  // --- Audio pass ---
  std::optional<SerialQueue> audioQueue;
  if (withAudio) {
    audioQueue.emplace(kAudioQueueLabel, QueuePriority::userInitiated);
    audioQueue->async([&, result = std::move(*mix)]() mutable {
      AudioMixReader reader(std::move(result), duration, &cancelled_);
      std::int64_t position = 0;
      for (;;) {
        if (control.stopped()) return;
        auto block = reader.next(kAudioBlockFrames);
        if (!block) {
          control.fail(cancelled_.load() ? ExportFailure(ExportError::cancelled())
                                         : ExportFailure(block.error()));
          return;
        }
        const auto frames = static_cast<std::int64_t>(block->frameCount());
        if (frames == 0) return;
        if (waitForInput(writer, control, cancelled_,
                         [&] { return writer.waitUntilReadyForAudio(kWaitSlice); }) == Wait::stop)
          return;
        AudioSample sample{std::make_shared<const AudioBuffer>(std::move(*block)),
                           MediaTime::make(position, AudioMixReader::sampleRate),
                           MediaTime::make(frames, AudioMixReader::sampleRate)};
        if (!writer.appendAudio(sample)) {
          control.fail(writerError(writer, "append failed"));
          return;
        }
        position += frames;
      }
    });
  }

  // --- Video pass ---
  onRenderThread([&] {
    auto pool = renderer_->makePixelBufferPool(canvas);
    if (!pool) return control.fail(pool.error());
    auto destination =
        renderer_->makeTexture(static_cast<int>(canvas.width), static_cast<int>(canvas.height));
    if (!destination) return control.fail(destination.error());
    FrameTarget target = makeFrameTarget(canvas);
    const double step = 1.0 / static_cast<double>(fps);
    // Where the encoder takes planes in memory (4:2:0 8-bit, ProRes's 4:2:2 10-bit), the frame
    // is drawn as those planes on the GPU and read back as such; otherwise (a hardware encoder)
    // the BGRA picture is read back and converted by the writer.
    std::optional<PlanarConversion> planar;
    std::optional<OutputPlanes> outputPlanes;
    if (const auto format = writer.planarVideoFormat()) {
      if (auto made = PlanarConversion::make(renderer_->device(), *format)) planar = std::move(*made);
    }
    if (planar) {
      auto planes = planar->planes(static_cast<int>(canvas.width), static_cast<int>(canvas.height));
      if (!planes) return control.fail(planes.error());
      outputPlanes.emplace(*planes);
    }

    std::int64_t slotsDone = 0;
    const auto append = [&](const VideoSample& picture, std::int64_t slot) {
      if (waitForInput(writer, control, cancelled_,
                       [&] { return writer.waitUntilReadyForVideo(kWaitSlice); }) == Wait::stop)
        return false;
      if (!writer.appendVideo(
              picture.withTiming(MediaTime::make(slot, timescale), MediaTime::make(1, timescale)))) {
        control.fail(writerError(writer, "append failed"));
        return false;
      }
      slotsDone = slot + 1;
      if (progress && (slotsDone % 10 == 0 || slotsDone == total)) {
        progress({slotsDone, total, std::string(ExportProgress::rendering)});
      }
      return true;
    };

    // A slot whose recording has no picture shows the frame before it; slots before the first
    // drawn frame show that frame.
    std::optional<VideoSample> last;
    std::int64_t firstWaiting = -1;
    bool decodedAny = false;
    bool readsScreen = false;
    PicturePrefetch prefetch(*this, sources);
    prefetch.request(0);
    for (std::int64_t n = 0; n < total; ++n) {
      if (control.stopped()) return;
      if (cancelled_.load()) return control.fail(ExportError::cancelled());
      auto picture = prefetch.take();
      if (n + 1 < total) prefetch.request(static_cast<double>(n + 1) * step);
      if (!picture) return control.fail(picture.error());
      auto outcome = renderFrame(sources, target, static_cast<double>(n) * step, step, *destination, *picture,
                                 outputPlanes ? &*outputPlanes : nullptr);
      if (!outcome) return control.fail(outcome.error());
      if (*outcome != FrameOutcome::drawnCard) readsScreen = true;
      if (*outcome == FrameOutcome::noScreenPicture) {
        if (last) {
          if (!append(*last, n)) return;
        } else if (firstWaiting < 0) {
          firstWaiting = n;
        }
        continue;
      }
      if (*outcome == FrameOutcome::drawn) decodedAny = true;
      VideoSample frame;
      if (planar) {
        auto planes = planar->readPlanes();
        if (!planes) return control.fail(planes.error());
        frame.planar = std::move(*planes);
      } else {
        auto buffer = renderer_->dequeuePixelBuffer();
        if (!buffer) return control.fail(buffer.error());
        if (auto copied = renderer_->copy(*destination, **buffer); !copied)
          return control.fail(copied.error());
        frame.image = std::move(*buffer);
      }
      last = std::move(frame);
      for (std::int64_t k = std::max<std::int64_t>(firstWaiting, 0); firstWaiting >= 0 && k < n; ++k) {
        if (!append(*last, k)) return;
      }
      firstWaiting = -1;
      if (!append(*last, n)) return;
    }
    // A recording that gave no picture at all is not exported as a movie of title cards or of
    // nothing.
    if (readsScreen && !decodedAny) return control.fail(ExportError::noVideoTrack());
  });

  audioQueue.reset();  // waits for the audio pass
  if (auto failure = control.failure()) return std::unexpected(*failure);

  if (progress) progress({total, total, std::string(ExportProgress::finishing)});
  std::promise<MovieWriter::Status> finished;
  writer.finishWriting(MediaTime::make(total, timescale),
                       [&finished](MovieWriter::Status status) { finished.set_value(status); });
  const MovieWriter::Status status = finished.get_future().get();
  sources.cancel();
  if (status != MovieWriter::Status::completed) return std::unexpected(writerError(writer, "unknown"));
  return url;
}

}  // namespace vx
