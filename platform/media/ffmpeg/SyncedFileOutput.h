#pragma once
// A movie file written through a descriptor of our own instead of FFmpeg's file protocol, so that
// what the muxer has written can be put on the disk (fdatasync) whenever the writer chooses: a
// recording's fragments are on the disk before anything counts them as kept.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>

#include "platform/media/MediaError.h"

struct AVIOContext;

namespace vx::ffmpeg {

class SyncedFileOutput {
 public:
  // Creates `path` anew (a link there is refused) and its I/O context.
  static std::expected<std::unique_ptr<SyncedFileOutput>, MediaError> create(
      const std::filesystem::path& path);
  ~SyncedFileOutput();
  SyncedFileOutput(const SyncedFileOutput&) = delete;
  SyncedFileOutput& operator=(const SyncedFileOutput&) = delete;

  // For AVFormatContext::pb; the format context must be flagged AVFMT_FLAG_CUSTOM_IO.
  AVIOContext* io() const { return io_; }
  // Bytes handed to the file so far.
  std::int64_t written() const { return written_; }
  // Puts everything written so far on the disk; nothing to do when nothing was written since the
  // last time.
  std::expected<void, MediaError> sync();
  // Flushes the context, syncs and closes the descriptor.
  std::expected<void, MediaError> close();

 private:
  SyncedFileOutput() = default;
  static int write(void* opaque, std::uint8_t* buffer, int size);
  static std::int64_t seek(void* opaque, std::int64_t offset, int whence);

  int fd_ = -1;
  AVIOContext* io_ = nullptr;
  std::int64_t written_ = 0;
  std::int64_t synced_ = 0;
  // The first failure of a write, kept to be told by sync() and close().
  int failure_ = 0;
};

}  // namespace vx::ffmpeg
