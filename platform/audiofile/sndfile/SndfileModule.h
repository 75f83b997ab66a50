#pragma once
// What the audio-file module (vexmara-audiofile.so, with libsndfile and its FLAC, Vorbis, Opus and
// MPEG libraries) gives the program.

#include <expected>
#include <filesystem>
#include <memory>
#include <string_view>

#include "platform/audiofile/PCMFile.h"

namespace vx {

struct SndfileModule {
  static constexpr std::string_view kName = "vexmara-audiofile";
  static constexpr const char* kEntry = "vexmaraAudioFileModule";

  std::expected<std::unique_ptr<PCMFileWriter>, AudioFileError> (*createAt)(const std::filesystem::path& path,
                                                                            int sampleRate, int channels,
                                                                            PCMFileWriter::Creation creation);
  std::expected<std::unique_ptr<PCMFileWriter>, AudioFileError> (*createInto)(int fd, std::string_view name,
                                                                              int sampleRate, int channels);
  std::expected<std::unique_ptr<PCMFileReader>, AudioFileError> (*open)(const std::filesystem::path& path);
};

}  // namespace vx
