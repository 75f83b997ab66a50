#include "core/Util/AtomicFile.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <random>
#include <utility>

#include <fmt/format.h>

#include "core/Util/FileDescriptor.h"
#include "core/Util/LargeMemory.h"

namespace vx::AtomicFile {

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kChunkBytes = std::size_t{1} << 20;
constexpr int kNameAttempts = 64;

std::error_code lastError() { return {errno, std::system_category()}; }

std::unexpected<std::error_code> failure() { return std::unexpected(lastError()); }

fs::path folderOf(const fs::path& path) {
  return path.has_parent_path() ? path.parent_path() : fs::path(".");
}

void syncFolder(const fs::path& folder) {
  // The rename is durable only once the folder's entry is on disk. Filesystems that cannot flush a
  // folder refuse it; the rename itself has happened either way.
  if (const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

constexpr std::size_t kRandomDigits = 16;

// A new name beside `path` that nobody else holds (".project.json.3f9a0c1e7b2d4a65"): `claim` is
// tried with fresh random names until it takes one, or fails otherwise than with EEXIST (then with
// that errno).
template <class Claim>
std::expected<fs::path, std::error_code> claimTemporaryName(const fs::path& path, Claim claim) {
  std::random_device entropy;
  std::mt19937_64 random((static_cast<std::uint64_t>(entropy()) << 32) ^ entropy());
  const fs::path folder = folderOf(path);
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    const fs::path candidate =
        folder / fmt::format(".{}.{:0{}x}", path.filename().string(), random(), kRandomDigits);
    if (claim(candidate)) return candidate;
    if (errno != EEXIST) return failure();
  }
  return std::unexpected(std::make_error_code(std::errc::file_exists));
}

// A new file beside `path` under a name nobody else holds, created with `permissions` less the
// umask (a mkstemp file would always be the owner's alone).
std::expected<std::pair<fs::path, int>, std::error_code> createTemporary(const fs::path& path,
                                                                         unsigned permissions) {
  int fd = -1;
  auto name = claimTemporaryName(path, [&](const fs::path& candidate) {
    fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                static_cast<mode_t>(permissions));
    return fd >= 0;
  });
  if (!name) return std::unexpected(name.error());
  return std::pair{*name, fd};
}

// Copies from the current offset of `in` to that of `out` with reads and writes.
Result copyByReading(int in, int out) {
  std::string buffer(kChunkBytes, '\0');
  for (;;) {
    const ssize_t n = ::read(in, buffer.data(), buffer.size());
    if (n == 0) return {};
    if (n < 0) {
      if (errno == EINTR) continue;
      return failure();
    }
    if (!writeAll(out, std::string_view(buffer.data(), static_cast<std::size_t>(n)))) return failure();
  }
}

bool copyInKernelUnsupported(int error) {
  return error == EXDEV || error == ENOSYS || error == EINVAL || error == EOPNOTSUPP || error == EPERM ||
         error == EBADF;
}

Result copyContents(int in, int out) {
  // A clone shares the blocks of the source (btrfs, XFS): instant for media of any size.
  if (::ioctl(out, FICLONE, in) == 0) return {};
  bool copiedAny = false;
  for (;;) {
    const ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, kChunkBytes * 64, 0);
    // Files that only make their contents when read (procfs and the like) look empty to it.
    if (n == 0) return copiedAny ? Result{} : copyByReading(in, out);
    if (n < 0) {
      if (errno == EINTR) continue;
      // Both offsets have moved past what was copied, so plain reads take over from there.
      if (copyInKernelUnsupported(errno)) return copyByReading(in, out);
      return failure();
    }
    copiedAny = true;
  }
}

}  // namespace

namespace {

// Removes the temporary `name` and passes `error` on.
Result discarded(const fs::path& name, std::error_code error) {
  ::unlink(name.c_str());
  return std::unexpected(error);
}

// Makes the filled temporary `name` durable and renames it over `path`; on failure it goes.
Result commitTemporary(FileDescriptor& fd, const fs::path& name, const fs::path& path,
                       FolderFlush flush = FolderFlush::now) {
  if (::fsync(fd.get()) != 0) return discarded(name, lastError());
  if (!fd.close()) return discarded(name, lastError());
  if (::rename(name.c_str(), path.c_str()) != 0) return discarded(name, lastError());
  if (flush == FolderFlush::now) syncFolder(folderOf(path));
  return {};
}

}  // namespace

Result writeWith(const fs::path& path, const std::function<Result(int fd)>& fill, unsigned permissions) {
  auto temporary = createTemporary(path, permissions);
  if (!temporary) return std::unexpected(temporary.error());
  const fs::path& name = temporary->first;
  FileDescriptor fd(temporary->second);
  if (Result filled = fill(fd.get()); !filled) return discarded(name, filled.error());
  return commitTemporary(fd, name, path);
}

Result write(const fs::path& path, std::string_view bytes, unsigned permissions) {
  return writeWith(
      path,
      [bytes](int fd) -> Result {
        if (!writeAll(fd, bytes)) return failure();
        return {};
      },
      permissions);
}

std::expected<fs::path, std::error_code> setAside(const fs::path& file, const fs::path& path) {
  struct stat info {};
  if (::lstat(file.c_str(), &info) != 0) return failure();
  if (!S_ISREG(info.st_mode)) return std::unexpected(std::make_error_code(std::errc::invalid_argument));
  return claimTemporaryName(path, [&](const fs::path& candidate) {
    return ::link(file.c_str(), candidate.c_str()) == 0;
  });
}

Result writeOver(const fs::path& path, std::string_view bytes, const fs::path& spare, FolderFlush flush) {
  FileDescriptor fd(::open(spare.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC));
  struct stat info {};
  // Another name would see the new bytes written into it.
  if (!fd.valid() || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_nlink != 1) {
    ::unlink(spare.c_str());
    return write(path, bytes);
  }
  if (!writeAll(fd.get(), bytes)) return discarded(spare, lastError());
  if (::ftruncate(fd.get(), static_cast<off_t>(bytes.size())) != 0) return discarded(spare, lastError());
  return commitTemporary(fd, spare, path, flush);
}

Result copy(const fs::path& source, const fs::path& destination) {
  auto in = openRegularFile(source);
  if (!in) return std::unexpected(in.error());
  return writeWith(destination, [&](int out) { return copyContents(in->first.get(), out); });
}

std::expected<std::pair<FileDescriptor, struct stat>, std::error_code> openRegularFile(const fs::path& path,
                                                                                      Links links) {
  // Without O_NONBLOCK the open of a FIFO waits for a writer that may never come; for a regular
  // file the flag changes nothing.
  const int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | (links == Links::refuse ? O_NOFOLLOW : 0);
  FileDescriptor fd(::open(path.c_str(), flags));
  if (!fd.valid()) return failure();
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) return failure();
  if (S_ISDIR(info.st_mode)) return std::unexpected(std::make_error_code(std::errc::is_a_directory));
  if (!S_ISREG(info.st_mode)) return std::unexpected(std::make_error_code(std::errc::invalid_argument));
  return std::pair{std::move(fd), info};
}

Result link(const fs::path& source, const fs::path& destination, FolderFlush flush) {
  struct stat info {};
  if (::lstat(source.c_str(), &info) != 0) return failure();
  if (!S_ISREG(info.st_mode)) return std::unexpected(std::make_error_code(std::errc::invalid_argument));
  // A second name under a name nobody holds, then renamed over the destination.
  auto name = claimTemporaryName(destination, [&](const fs::path& candidate) {
    return ::link(source.c_str(), candidate.c_str()) == 0;
  });
  if (!name) {
    const int error = name.error().value();
    if (error == EPERM || error == EOPNOTSUPP || error == EMLINK || error == EXDEV) {
      return AtomicFile::copy(source, destination);
    }
    return std::unexpected(name.error());
  }
  if (::rename(name->c_str(), destination.c_str()) != 0) {
    const Result failed = failure();
    ::unlink(name->c_str());
    return failed;
  }
  if (flush == FolderFlush::now) syncFolder(folderOf(destination));
  return {};
}

std::expected<bool, std::error_code> holds(const fs::path& path, std::string_view bytes) {
  FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
  if (!fd.valid()) return errno == ELOOP ? std::expected<bool, std::error_code>(false) : failure();
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) return failure();
  if (!S_ISREG(info.st_mode) || static_cast<std::uint64_t>(info.st_size) != bytes.size()) return false;
  if (bytes.empty()) return true;
  void* mapped = ::mmap(nullptr, bytes.size(), PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd.get(), 0);
  if (mapped == MAP_FAILED) return failure();
  const bool same = std::memcmp(mapped, bytes.data(), bytes.size()) == 0;
  ::munmap(mapped, bytes.size());
  return same;
}

Result replace(const fs::path& from, const fs::path& to) {
  if (::rename(from.c_str(), to.c_str()) != 0) return failure();
  syncFolder(folderOf(to));
  return {};
}

std::expected<std::string, std::error_code> read(const fs::path& path, std::size_t limit) {
  std::string bytes;
  if (auto read = AtomicFile::read(path, bytes, 0, limit); !read) return std::unexpected(read.error());
  return bytes;
}

std::expected<void, std::error_code> read(const fs::path& path, std::string& bytes, std::size_t spare,
                                          std::size_t limit) {
  auto opened = openRegularFile(path);
  if (!opened) return std::unexpected(opened.error());
  const FileDescriptor fd = std::move(opened->first);
  const struct stat& info = opened->second;
  // Read straight into the result, sized from the file and grown should the file grow meanwhile.
  // Reused room is not cleared first: what is read overwrites it.
  const std::size_t expected = static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 0);
  const auto tooLarge = [] { return std::unexpected(std::make_error_code(std::errc::file_too_large)); };
  if (expected > limit) return tooLarge();
  if (bytes.capacity() < expected + 1 + spare) {
    bytes.clear();
    reserveLargeText(bytes, expected + 1 + spare);
  }
  bytes.resize(expected + 1);
  std::size_t used = 0;
  for (;;) {
    if (used == bytes.size()) bytes.resize(bytes.size() + kChunkBytes);
    const ssize_t n = ::read(fd.get(), bytes.data() + used, bytes.size() - used);
    if (n == 0) {
      bytes.resize(used);
      if (bytes.capacity() < used + spare) reserveLargeText(bytes, used + spare);
      return {};
    }
    if (n < 0) {
      if (errno == EINTR) continue;
      return failure();
    }
    used += static_cast<std::size_t>(n);
    if (used > limit) return tooLarge();
  }
}

bool isTemporaryName(std::string_view fileName) {
  // "." + at least one character of the name + "." + the random digits.
  if (fileName.size() < kRandomDigits + 3 || fileName.front() != '.') return false;
  const std::string_view digits = fileName.substr(fileName.size() - kRandomDigits);
  if (fileName[fileName.size() - kRandomDigits - 1] != '.') return false;
  return std::ranges::all_of(digits, [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

Result remove(const fs::path& path) {
  const fs::path name = path.filename();
  if (name.empty() || name == "." || name == "..")
    return std::unexpected(std::make_error_code(std::errc::invalid_argument));
  const fs::path parent = path.has_parent_path() ? path.parent_path() : fs::path(".");
  const FileDescriptor folder(::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!folder.valid()) {
    if (errno == ENOENT) return {};
    return std::unexpected(std::error_code(errno, std::generic_category()));
  }
  if (::unlinkat(folder.get(), name.c_str(), 0) == 0 || errno == ENOENT) return {};
  return std::unexpected(std::error_code(errno, std::generic_category()));
}

}  // namespace vx::AtomicFile
