#pragma once
// Uncompressed audio files of 32-bit float samples: Core Audio Format (".caf") files written block
// by block, and any PCM file libsndfile reads (CAF, WAV, AIFF, FLAC) read back in blocks.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace vx {

class AudioFileError {
 public:
  explicit AudioFileError(std::string detail) : detail_(std::move(detail)) {}
  // "voiceover-….caf was not created (Permission denied)".
  const std::string& message() const { return detail_; }
  bool operator==(const AudioFileError&) const = default;

 private:
  std::string detail_;
};

class PCMFileWriter {
 public:
  enum class Creation {
    // Replaces a file at the path.
    replace,
    // Fails when anything exists at the path; the new file is readable by its owner alone.
    exclusiveOwnerOnly,
  };

  virtual ~PCMFileWriter() = default;
  // Interleaved frames.
  virtual std::expected<void, AudioFileError> write(std::span<const float> samples) = 0;
  // Finishes the header; the file is complete once this has succeeded.
  virtual std::expected<void, AudioFileError> close() = 0;
};

// A CAF file of 32-bit float samples.
std::expected<std::unique_ptr<PCMFileWriter>, AudioFileError> createCAFWriter(
    const std::filesystem::path& path, int sampleRate, int channels,
    PCMFileWriter::Creation creation = PCMFileWriter::Creation::replace);
// The same into the open, empty file `fd`, which stays open (a temporary file that is renamed into
// place once complete); `name` names the file in errors.
std::expected<std::unique_ptr<PCMFileWriter>, AudioFileError> createCAFWriter(int fd, std::string_view name,
                                                                              int sampleRate, int channels);

class PCMFileReader {
 public:
  virtual ~PCMFileReader() = default;
  virtual int sampleRate() const = 0;
  virtual int channels() const = 0;
  virtual std::int64_t frames() const = 0;
  // Up to `samples.size() / channels()` interleaved frames; the count read, 0 at the end.
  virtual std::expected<std::size_t, AudioFileError> read(std::span<float> samples) = 0;
};

std::expected<std::unique_ptr<PCMFileReader>, AudioFileError> openPCMReader(const std::filesystem::path& path);

}  // namespace vx
