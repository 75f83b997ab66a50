// Movies and audio files through the media module, which the first of them loads: FFmpeg brings
// some sixty libraries (every codec it was built with), which no launch should wait for.

#include "platform/media/MediaLoading.h"
#include "platform/media/ffmpeg/FFmpegModule.h"
#include "platform/module/Modules.h"

namespace vx {

namespace {
std::expected<const FFmpegModule*, MediaError> media(MediaError::Kind failure) {
  auto module = Modules::loaded<FFmpegModule>();
  if (!module) return std::unexpected(MediaError(failure, module.error().message()));
  return *module;
}
}  // namespace

std::expected<void, MediaError> MediaLoading::load() {
  const auto module = media(MediaError::Kind::readFailed);
  if (!module) return std::unexpected(module.error());
  return {};
}

std::expected<std::unique_ptr<MovieWriter>, MediaError> makeMovieWriter(const std::filesystem::path& path) {
  return makeMovieFileWriter(path, MovieFileOptions{});
}

std::expected<std::unique_ptr<MovieWriter>, MediaError> makeRecordingMovieWriter(const std::filesystem::path& path) {
  return makeMovieFileWriter(path, MovieFileOptions{.fragmentSeconds = kRecordingFragmentSeconds});
}

std::expected<std::unique_ptr<MovieWriter>, MediaError> makeMovieFileWriter(const std::filesystem::path& path,
                                                                            const MovieFileOptions& options) {
  const auto module = media(MediaError::Kind::encoderUnavailable);
  if (!module) return std::unexpected(module.error());
  return (*module)->openMovieFileWriter(path, options);
}

bool hasHardwareHEVCEncoder() {
  const auto module = media(MediaError::Kind::encoderUnavailable);
  return module && (*module)->hasHardwareHEVC();
}

std::expected<std::unique_ptr<AudioFileReader>, MediaError> AudioFileReader::open(const std::filesystem::path& path,
                                                                                  AudioReadFormat output) {
  const auto module = media(MediaError::Kind::readFailed);
  if (!module) return std::unexpected(module.error());
  return (*module)->openAudioFileReader(path, output);
}

std::expected<std::unique_ptr<AudioFileReader>, MediaError> AudioFileReader::openBytes(std::string bytes,
                                                                                       AudioReadFormat output) {
  const auto module = media(MediaError::Kind::readFailed);
  if (!module) return std::unexpected(module.error());
  return (*module)->openAudioBytesReader(std::move(bytes), output);
}

std::expected<std::unique_ptr<AudioFileWriter>, MediaError> AudioFileWriter::create(const std::filesystem::path& path,
                                                                                    const AudioSettings& settings) {
  const auto module = media(MediaError::Kind::encoderUnavailable);
  if (!module) return std::unexpected(module.error());
  return (*module)->createAudioFileWriter(path, settings);
}

std::expected<std::unique_ptr<VideoTrackReader>, MediaError> VideoTrackReader::open(const std::filesystem::path& path,
                                                                                    Use use) {
  const auto module = media(MediaError::Kind::readFailed);
  if (!module) return std::unexpected(module.error());
  return (*module)->openVideoTrackReader(path, use);
}

std::expected<MovieInfo, MediaError> loadMovieInfo(const std::filesystem::path& path) {
  const auto module = media(MediaError::Kind::readFailed);
  if (!module) return std::unexpected(module.error());
  return (*module)->readMovieInfo(path);
}

std::expected<void, MediaError> exportPassthrough(const MovieComposition& composition,
                                                  const std::filesystem::path& output) {
  const auto module = media(MediaError::Kind::writeFailed);
  if (!module) return std::unexpected(module.error());
  return (*module)->writePassthrough(composition, output);
}

}  // namespace vx
