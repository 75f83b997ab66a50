#pragma once
// What the media module (vexmara-media.so, with FFmpeg and every codec library it brings) gives the
// program: the movie writers and readers, the audio files, the movie's facts and the pass-through
// export. The program loads it when it first reads or writes a movie.

#include <expected>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "platform/media/AudioFileReader.h"
#include "platform/media/AudioFileWriter.h"
#include "platform/media/MediaError.h"
#include "platform/media/MovieAsset.h"
#include "platform/media/MovieComposition.h"
#include "platform/media/MovieWriter.h"
#include "platform/media/VideoTrackReader.h"

namespace vx {

struct FFmpegModule {
  static constexpr std::string_view kName = "vexmara-media";
  static constexpr const char* kEntry = "vexmaraMediaModule";

  std::expected<std::unique_ptr<MovieWriter>, MediaError> (*openMovieFileWriter)(const std::filesystem::path& path,
                                                                                 const MovieFileOptions& options);
  bool (*hasHardwareHEVC)();
  std::expected<std::unique_ptr<AudioFileReader>, MediaError> (*openAudioFileReader)(const std::filesystem::path& path,
                                                                                     AudioReadFormat output);
  std::expected<std::unique_ptr<AudioFileReader>, MediaError> (*openAudioBytesReader)(std::string bytes,
                                                                                      AudioReadFormat output);
  std::expected<std::unique_ptr<AudioFileWriter>, MediaError> (*createAudioFileWriter)(
      const std::filesystem::path& path, const AudioSettings& settings);
  std::expected<std::unique_ptr<VideoTrackReader>, MediaError> (*openVideoTrackReader)(
      const std::filesystem::path& path, VideoTrackReader::Use use);
  std::expected<MovieInfo, MediaError> (*readMovieInfo)(const std::filesystem::path& path);
  std::expected<void, MediaError> (*writePassthrough)(const MovieComposition& composition,
                                                      const std::filesystem::path& output);
};

// The module's functions.
namespace ffmpeg {
std::expected<std::unique_ptr<MovieWriter>, MediaError> openMovieFileWriter(const std::filesystem::path& path,
                                                                            const MovieFileOptions& options);
bool hasHardwareHEVC();
std::expected<std::unique_ptr<AudioFileReader>, MediaError> openAudioFileReader(const std::filesystem::path& path,
                                                                                AudioReadFormat output);
std::expected<std::unique_ptr<AudioFileReader>, MediaError> openAudioBytesReader(std::string bytes,
                                                                                 AudioReadFormat output);
std::expected<std::unique_ptr<AudioFileWriter>, MediaError> createAudioFileWriter(const std::filesystem::path& path,
                                                                                  const AudioSettings& settings);
std::expected<std::unique_ptr<VideoTrackReader>, MediaError> openVideoTrackReader(const std::filesystem::path& path,
                                                                                  VideoTrackReader::Use use);
std::expected<MovieInfo, MediaError> readMovieInfo(const std::filesystem::path& path);
std::expected<void, MediaError> writePassthrough(const MovieComposition& composition,
                                                 const std::filesystem::path& output);
}  // namespace ffmpeg

}  // namespace vx
