// Writing the sample recording as a movie.

#include <chrono>
#include <future>
#include <system_error>
#include <thread>

#include "platform/media/EncoderSettings.h"
#include "tests/support/RedactionFixture.h"

namespace vx {

namespace {

constexpr std::int64_t kBitRate = 12'000'000;
constexpr auto kInputWait = std::chrono::milliseconds(2);

ExportError writerFailure(const MovieWriter& writer, std::string_view fallback) {
  if (auto error = writer.error()) return ExportError::writerFailed(error->message());
  return ExportError::writerFailed(std::string(fallback));
}

}  // namespace

std::expected<void, ExportError> RedactionFixture::writeMovie(const std::filesystem::path& url, int fps,
                                                              std::stop_token stop,
                                                              const MovieWriterFactory& makeWriter) const {
  if (fps <= 0) return std::unexpected(ExportError::writerFailed("no frame rate"));
  std::error_code ignored;
  std::filesystem::remove(url, ignored);

  auto made = makeWriter(url);
  if (!made) return std::unexpected(ExportError::writerFailed(made.error().message()));
  MovieWriter& writer = **made;
  VideoSettings settings;
  settings.codec = VideoCodec::h264;
  settings.width = static_cast<std::int64_t>(size.width);
  settings.height = static_cast<std::int64_t>(size.height);
  settings.compression.averageBitRate = kBitRate;
  settings.compression.maxKeyFrameInterval = fps;
  settings.compression.profileLevel = VideoProfile::h264High;
  settings.expectedFrameRate = fps;
  if (auto added = writer.addVideoInput(settings); !added)
    return std::unexpected(ExportError::writerFailed(added.error().message()));
  if (auto started = writer.startWriting(); !started)
    return std::unexpected(ExportError::writerFailed(started.error().message()));
  writer.startSession(MediaTime::make(0, fps));

  const auto frames = static_cast<std::int64_t>(fps * duration);
  for (std::int64_t k = 0; k < frames; ++k) {
    if (stop.stop_requested()) {
      writer.cancelWriting();
      return std::unexpected(ExportError::cancelled());
    }
    auto picture = frame(static_cast<double>(k) / fps);
    if (!picture) {
      writer.cancelWriting();
      return std::unexpected(
          ExportError::writerFailed("no picture to draw frame " + std::to_string(k) + " into"));
    }
    while (!writer.isReadyForVideo()) {
      if (stop.stop_requested()) {
        writer.cancelWriting();
        return std::unexpected(ExportError::cancelled());
      }
      if (writer.status() == MovieWriter::Status::failed)
        return std::unexpected(writerFailure(writer, "unknown"));
      std::this_thread::sleep_for(kInputWait);
    }
    const VideoSample sample{std::make_shared<const PixelBuffer>(std::move(*picture)),
                             MediaTime::make(k, fps), MediaTime::make(1, fps)};
    if (!writer.appendVideo(sample)) {
      const ExportError failure = writerFailure(writer, "append failed");
      writer.cancelWriting();
      return std::unexpected(failure);
    }
  }

  auto finished = std::make_shared<std::promise<MovieWriter::Status>>();
  std::future<MovieWriter::Status> status = finished->get_future();
  writer.finishWriting(MediaTime::make(frames, fps),
                       [finished](MovieWriter::Status s) { finished->set_value(s); });
  if (status.get() != MovieWriter::Status::completed)
    return std::unexpected(writerFailure(writer, "unknown"));
  return {};
}

}  // namespace vx
