#include "platform/media/ffmpeg/SyncedFileOutput.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/media/ffmpeg/FFmpegModule.h"
#include "platform/media/ffmpeg/FFmpegSupport.h"

namespace vx::ffmpeg {

namespace {
constexpr int kBufferSize = 64 * 1024;
}  // namespace

std::expected<std::unique_ptr<SyncedFileOutput>, MediaError> SyncedFileOutput::create(
    const std::filesystem::path& path) {
  auto file = std::unique_ptr<SyncedFileOutput>(new SyncedFileOutput());
  file->fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (file->fd_ < 0) {
    return std::unexpected(writeError(MediaError::Kind::fileFailed, AVERROR(errno)));
  }
  auto* buffer = static_cast<std::uint8_t*>(av_malloc(kBufferSize));
  if (buffer) file->io_ = avio_alloc_context(buffer, kBufferSize, 1, file.get(), nullptr, write, seek);
  if (!file->io_) {
    av_free(buffer);
    return std::unexpected(MediaError(MediaError::Kind::fileFailed, "out of memory"));
  }
  file->io_->seekable = AVIO_SEEKABLE_NORMAL;
  return file;
}

SyncedFileOutput::~SyncedFileOutput() {
  if (io_) {
    av_freep(&io_->buffer);
    avio_context_free(&io_);
  }
  if (fd_ >= 0) ::close(fd_);
}

int SyncedFileOutput::write(void* opaque, std::uint8_t* buffer, int size) {
  auto* file = static_cast<SyncedFileOutput*>(opaque);
  if (file->failure_) return AVERROR(file->failure_);
  int done = 0;
  while (done < size) {
    const ssize_t n = ::write(file->fd_, buffer + done, static_cast<std::size_t>(size - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      file->failure_ = n < 0 ? errno : ENOSPC;
      return AVERROR(file->failure_);
    }
    done += static_cast<int>(n);
  }
  file->written_ += done;
  return done;
}

std::int64_t SyncedFileOutput::seek(void* opaque, std::int64_t offset, int whence) {
  auto* file = static_cast<SyncedFileOutput*>(opaque);
  if (whence == AVSEEK_SIZE) {
    const off_t here = ::lseek(file->fd_, 0, SEEK_CUR);
    const off_t end = ::lseek(file->fd_, 0, SEEK_END);
    if (here < 0 || end < 0 || ::lseek(file->fd_, here, SEEK_SET) < 0) return AVERROR(errno);
    return end;
  }
  const off_t at = ::lseek(file->fd_, static_cast<off_t>(offset), whence & ~AVSEEK_FORCE);
  return at < 0 ? AVERROR(errno) : at;
}

std::expected<void, MediaError> SyncedFileOutput::sync() {
  if (failure_) return std::unexpected(writeError(MediaError::Kind::writeFailed, AVERROR(failure_)));
  if (written_ == synced_) return {};
  if (::fdatasync(fd_) != 0) {
    failure_ = errno;
    return std::unexpected(writeError(MediaError::Kind::writeFailed, AVERROR(failure_)));
  }
  synced_ = written_;
  return {};
}

std::expected<void, MediaError> SyncedFileOutput::close() {
  if (fd_ < 0) return {};
  avio_flush(io_);
  auto synced = sync();
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0 && synced)
    return std::unexpected(writeError(MediaError::Kind::fileFailed, AVERROR(errno)));
  return synced;
}

}  // namespace vx::ffmpeg
