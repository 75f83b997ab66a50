// PCM files through the audio-file module, loaded with the first one read or written.

#include "platform/audiofile/PCMFile.h"

#include "platform/audiofile/sndfile/SndfileModule.h"
#include "platform/module/Modules.h"

namespace vx {

namespace {
std::expected<const SndfileModule*, AudioFileError> audioFiles() {
  auto module = Modules::table<SndfileModule>(SndfileModule::kName, SndfileModule::kEntry);
  if (!module) return std::unexpected(AudioFileError(module.error().message()));
  return *module;
}
}  // namespace

std::expected<std::unique_ptr<PCMFileWriter>, AudioFileError> createCAFWriter(const std::filesystem::path& path,
                                                                              int sampleRate, int channels,
                                                                              PCMFileWriter::Creation creation) {
  const auto module = audioFiles();
  if (!module) return std::unexpected(module.error());
  return (*module)->createAt(path, sampleRate, channels, creation);
}

std::expected<std::unique_ptr<PCMFileWriter>, AudioFileError> createCAFWriter(int fd, std::string_view name,
                                                                              int sampleRate, int channels) {
  const auto module = audioFiles();
  if (!module) return std::unexpected(module.error());
  return (*module)->createInto(fd, name, sampleRate, channels);
}

std::expected<std::unique_ptr<PCMFileReader>, AudioFileError> openPCMReader(const std::filesystem::path& path) {
  const auto module = audioFiles();
  if (!module) return std::unexpected(module.error());
  return (*module)->open(path);
}

}  // namespace vx
