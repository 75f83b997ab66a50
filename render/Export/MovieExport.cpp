// The exporter's movie path: a video pass (MovieVideoPass) draws every frame slot with frames in
// flight while the next slot's picture is decoded on a thread of its own and the writer's own
// thread encodes the frames before them, and an audio pass feeds the mix into the same writer
// from "com.vexmara.export.audio". Each pass waits while its
// input is full (the writer's demand sets the pace); the first failure of either pass, of the
// writer or a cancel ends both.
#include <fmt/format.h>

#include <chrono>
#include <future>
#include <mutex>
#include <optional>

#include "platform/dispatch/SerialQueue.h"
#include "platform/media/MovieWriter.h"
#include "render/Audio/AudioMixReader.h"
#include "render/Audio/AudioMixer.h"
#include "render/Export/EncoderLog.h"
#include "render/Export/Exporter.h"
#include "render/Export/FrameDrawer.h"
#include "render/Export/MovieSettings.h"
#include "render/Export/MovieVideoPass.h"
#include "render/Export/PassControl.h"

namespace vx {

namespace {

constexpr const char* kAudioQueueLabel = "com.vexmara.export.audio";
// Frames of audio handed to the writer at a time: 0.1 s.
constexpr std::int64_t kAudioBlockFrames = 4'800;

}  // namespace

std::expected<std::filesystem::path, ExportFailure> Exporter::exportMovie(const std::filesystem::path& url,
                                                                          const Progress& progress) {
  auto opened = frames_->openSources(true);
  if (!opened) return std::unexpected(opened.error());
  FrameDrawer::Sources sources = std::move(*opened);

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
  if (!writer.startWriting()) return std::unexpected(MoviePass::writerError(writer, "unknown"));
  EncoderLog::write(writer, MovieSettings::videoSettings(settings(), canvas).codec);
  writer.startSession(MediaTime::make(0, timescale));

  const double duration = effectiveDuration();
  const std::int64_t total = FrameClock::frameCount(fps, duration);
  MoviePass::PassControl control(writer);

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
        if (MoviePass::waitForInput(writer, control, cancelled_, [&] {
              return writer.waitUntilReadyForAudio(MoviePass::kWaitSlice);
            }) == MoviePass::Wait::stop)
          return;
        AudioSample sample{std::make_shared<const AudioBuffer>(std::move(*block)),
                           MediaTime::make(position, AudioMixReader::sampleRate),
                           MediaTime::make(frames, AudioMixReader::sampleRate)};
        if (!writer.appendAudio(sample)) {
          control.fail(MoviePass::writerError(writer, "append failed"));
          return;
        }
        position += frames;
      }
    });
  }

  // --- Video pass ---
  std::optional<MovieVideoPass> pass;
  onRenderThread([&] {
    pass.emplace(*frames_, sources, writer, control, cancelled_, progress,
                 MovieVideoPass::Options{.framesInFlight = framesInFlight_,
                                         .compositeLanes = compositeLanes_,
                                         .passesFramesThrough = passesFramesThrough_});
    pass->run();
    compositeLanesDrawn_ = pass->compositeLanes();
  });
  // The pass's lanes, slots and textures go on the render thread; after the last frame, while the
  // encoder drains the frames it holds.
  const auto dropPass = [&] { onRenderThread([&] { pass.reset(); }); };

  audioQueue.reset();  // waits for the audio pass
  if (auto failure = control.failure()) {
    dropPass();
    return std::unexpected(*failure);
  }

  if (progress) progress({total, total, std::string(ExportProgress::finishing)});
  std::promise<MovieWriter::Status> finished;
  writer.finishWriting(MediaTime::make(total, timescale),
                       [&finished](MovieWriter::Status status) { finished.set_value(status); });
  dropPass();
  // The renderer and its context go on the render thread while the decoders go here, both while
  // the encoder drains: made again should this exporter draw once more, they would otherwise go
  // after the file is done, some 25 ms at the end of every export on a software rasteriser.
  dropOwnRendererSoon();
  // Nothing reads the recordings once the pass is gone: their decoders (a thread pool and its
  // frames each) go while the encoder drains, not after it.
  sources = {};
  const MovieWriter::Status status = finished.get_future().get();
  if (status != MovieWriter::Status::completed)
    return std::unexpected(MoviePass::writerError(writer, "unknown"));
  return url;
}

}  // namespace vx
