#pragma once
// Replacing files whole, so that a reader sees the old contents or the new, never half of them, and
// a failed write leaves the old file as it was.
//
// Every write goes to a new file with a unique hidden name in the destination's folder, is flushed
// to disk, renamed over the destination and made durable by flushing the folder. A link at the
// destination is replaced by the new file, never written through.

#include <sys/stat.h>

#include <expected>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include "core/Util/FileDescriptor.h"

namespace vx::AtomicFile {

using Result = std::expected<void, std::error_code>;

// When a change of names is made durable: at once, the folder flushed after it, or together with the
// caller's next change in the same folder that flushes it, so that a run of renames that must land
// in order (a journaling file system keeps them in order) costs one flush of the folder.
enum class FolderFlush { now, withNext };

// Permission bits of a new file: the usual ones (less the umask), or readable by its owner alone,
// for what a recording leaves in its working folder.
inline constexpr unsigned kUsualPermissions = 0666;
inline constexpr unsigned kOwnerOnly = 0600;

// Writes `bytes` as the new contents of `path`.
Result write(const std::filesystem::path& path, std::string_view bytes,
             unsigned permissions = kUsualPermissions);

// Makes the new contents of `path` by handing `fill` the open descriptor of the new file; an error
// of `fill` ends the write with `path` untouched.
Result writeWith(const std::filesystem::path& path, const std::function<Result(int fd)>& fill,
                 unsigned permissions = kUsualPermissions);

// Copies the regular file `source` (links followed) to `destination`: a clone where the filesystem
// shares blocks, else a copy inside the kernel, else plain reads and writes.
Result copy(const std::filesystem::path& source, const std::filesystem::path& destination);

// Makes `destination` another name of the regular file `source` (one folder), replacing what was
// there in one step; where the file system has no hard links, a copy made as `copy` makes it.
Result link(const std::filesystem::path& source, const std::filesystem::path& destination,
            FolderFlush flush = FolderFlush::now);

// Gives the regular file `file` (links not followed) a second name, a new temporary one beside
// `path`, so that once `file`'s own name has gone to another file its storage can take the next
// contents of `path` (writeOver).
std::expected<std::filesystem::path, std::error_code> setAside(const std::filesystem::path& file,
                                                               const std::filesystem::path& path);

// Writes `bytes` as the new contents of `path` as `write` does, but over the storage of `spare` (a
// name made by setAside), which is given up: overwriting blocks a file already has spares the file
// system allocating new ones and freeing the old, which for a large file costs more than writing
// it. A spare that is not a regular file of that one name is never written; a new file is then made.
Result writeOver(const std::filesystem::path& path, std::string_view bytes,
                 const std::filesystem::path& spare, FolderFlush flush = FolderFlush::now);

// Whether the regular file at `path` holds exactly `bytes` (false for anything else there), read
// through a mapping of the file rather than into a buffer.
std::expected<bool, std::error_code> holds(const std::filesystem::path& path, std::string_view bytes);

// Renames `from` over `to` (one folder, one filesystem) and flushes the folder.
Result replace(const std::filesystem::path& from, const std::filesystem::path& to);

// The regular file at `path` opened for reading, with its status; a folder fails with
// is_a_directory, anything else that is not a regular file (a FIFO, a device, a socket) with
// invalid_argument, without waiting on it. With Links::refuse a link at `path` fails with ELOOP.
enum class Links { follow, refuse };
std::expected<std::pair<FileDescriptor, struct stat>, std::error_code> openRegularFile(
    const std::filesystem::path& path, Links links = Links::follow);

// Removes the file at `path` (a link there is removed itself) from a descriptor of its folder,
// opened without following a link in the folder's own place: a folder swapped for a link leads the
// removal nowhere else, and a folder at `path` is never removed. Nothing there is no failure.
Result remove(const std::filesystem::path& path);

// Whether `fileName` is the name of a write's new file (".<name>.<16 hex digits>"), which only a
// write that was killed leaves behind.
bool isTemporaryName(std::string_view fileName);

// The whole contents of a file. What is not a regular file fails as openRegularFile says; a file
// larger than `limit` bytes fails with file_too_large before anything is read (or as soon as it
// grows beyond it while being read).
std::expected<std::string, std::error_code> read(const std::filesystem::path& path,
                                                 std::size_t limit = std::numeric_limits<std::size_t>::max());
// The same into `bytes`, whose room is reused, with at least `spare` bytes of capacity past the end.
std::expected<void, std::error_code> read(const std::filesystem::path& path, std::string& bytes,
                                          std::size_t spare = 0,
                                          std::size_t limit = std::numeric_limits<std::size_t>::max());

}  // namespace vx::AtomicFile
