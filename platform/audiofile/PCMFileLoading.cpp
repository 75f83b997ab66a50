// Audio files through the audio-file module, loaded with the first file written or read.

#include "platform/audiofile/PCMFile.h"
#include "platform/audiofile/sndfile/SndfileModule.h"
#include "platform/module/Modules.h"

namespace vx {
namespace {

std::expected<const SndfileModule*, AudioFileError> module() {
  const auto loaded = Modules::loaded<SndfileModule>();
  if (!loaded) return std::unexpected(AudioFileError(loaded.error().message()));
  return *loaded;
}

}  // namespace

std::expected<std::unique_ptr<PCMFileWriter>, AudioFileError> createCAFWriter(
    const std::filesystem::path& path, int sampleRate, int channels, PCMFileWriter::Creation creation) {
  const auto loaded = module();
  if (!loaded) return std::unexpected(loaded.error());
  return (*loaded)->createWriter(path, sampleRate, channels, creation);
}

std::expected<std::unique_ptr<PCMFileWriter>, AudioFileError> createCAFWriter(int fd, std::string_view name,
                                                                              int sampleRate, int channels) {
  const auto loaded = module();
  if (!loaded) return std::unexpected(loaded.error());
  return (*loaded)->createWriterOn(fd, name, sampleRate, channels);
}

std::expected<std::unique_ptr<PCMFileReader>, AudioFileError> openPCMReader(
    const std::filesystem::path& path) {
  const auto loaded = module();
  if (!loaded) return std::unexpected(loaded.error());
  return (*loaded)->openReader(path);
}

}  // namespace vx
