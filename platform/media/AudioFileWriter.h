#pragma once
// Writes planar float audio as AAC into an MPEG-4 audio file (".m4a"), block by block.

#include <expected>
#include <filesystem>
#include <memory>

#include "platform/media/AudioFileReader.h"
#include "platform/media/EncoderSettings.h"
#include "platform/media/MediaError.h"

namespace vx {

class AudioFileWriter {
 public:
  // Creates `path` (replacing a file there) for audio of `settings`' rate and channel count.
  static std::expected<std::unique_ptr<AudioFileWriter>, MediaError> create(const std::filesystem::path& path,
                                                                            const AudioSettings& settings);
  virtual ~AudioFileWriter() = default;
  // `planar` holds one vector per channel of the settings, all the same length.
  virtual std::expected<void, MediaError> append(const PlanarAudio& planar) = 0;
  // Encodes what is left, closes the file and flushes it to disk.
  virtual std::expected<void, MediaError> finish() = 0;
};

}  // namespace vx
