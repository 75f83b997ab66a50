#pragma once
// Reads the first audio track of a file as blocks of planar 32-bit floats, at the file's own rate
// and channel count or converted to the ones asked for. Blocks stream: however long the file, only
// one decoded packet and the block asked for are held.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/media/MediaError.h"

namespace vx {

// One channel's samples after another, each channel the same length.
using PlanarAudio = std::vector<std::vector<float>>;

struct AudioFileInfo {
  int sampleRate = 0;
  int channels = 0;
  // Seconds, from the container; 0 when it does not say.
  double duration = 0;
  bool operator==(const AudioFileInfo&) const = default;
};

// What a reader delivers: 0 keeps the file's own rate or channel count.
struct AudioReadFormat {
  int sampleRate = 0;
  int channels = 0;
};

class AudioFileReader {
 public:
  // Opens `path` (a local file of a known audio or movie container) and its first audio track.
  static std::expected<std::unique_ptr<AudioFileReader>, MediaError> open(const std::filesystem::path& path,
                                                                          AudioReadFormat output = {});
  // The same over encoded bytes in memory (an MP3 the speech service sent), which the reader keeps.
  static std::expected<std::unique_ptr<AudioFileReader>, MediaError> openBytes(std::string bytes,
                                                                               AudioReadFormat output = {});
  virtual ~AudioFileReader() = default;

  // The file's own format.
  virtual const AudioFileInfo& info() const = 0;
  // The delivered format.
  virtual int sampleRate() const = 0;
  virtual int channels() const = 0;

  // Goes to `seconds` into the track, counted from its first sample as reading from the start counts
  // (a track that begins late in its movie too): the next block starts at that frame of the
  // delivered rate.
  virtual std::expected<void, MediaError> seek(double seconds) = 0;
  // Replaces `planar` with up to `frames` frames (one vector per delivered channel); 0 frames at the
  // end of the track.
  virtual std::expected<std::int64_t, MediaError> read(PlanarAudio& planar, std::int64_t frames) = 0;
};

}  // namespace vx
