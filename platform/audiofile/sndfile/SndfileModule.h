#pragma once
// What the audio-file module (vexmara-audiofile.so, with libsndfile and its codec libraries) gives
// the program: the CAF writers and the PCM reader behind PCMFile.h, loaded with the first file.

#include <string_view>

#include "platform/audiofile/PCMFile.h"

namespace vx {

namespace sndfile {

std::expected<std::unique_ptr<PCMFileWriter>, AudioFileError> createWriter(const std::filesystem::path& path,
                                                                           int sampleRate, int channels,
                                                                           PCMFileWriter::Creation creation);
std::expected<std::unique_ptr<PCMFileWriter>, AudioFileError> createWriterOn(int fd, std::string_view name,
                                                                             int sampleRate, int channels);
std::expected<std::unique_ptr<PCMFileReader>, AudioFileError> openReader(const std::filesystem::path& path);

}  // namespace sndfile

struct SndfileModule {
  static constexpr std::string_view kName = "vexmara-audiofile";
  static constexpr const char* kEntry = "vexmaraSndfileModule";

  decltype(&sndfile::createWriter) createWriter;
  decltype(&sndfile::createWriterOn) createWriterOn;
  decltype(&sndfile::openReader) openReader;
};

}  // namespace vx
