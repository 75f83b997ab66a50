// The zip writer of the archive module (ArchiveModule.h), which ZipArchiver describes.

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <memory>
#include <string_view>
#include <system_error>
#include <vector>

#include "core/Util/AsciiText.h"
#include "core/Util/FileDescriptor.h"
#include "platform/module/Modules.h"
#include "platform/system/libarchive/ArchiveModule.h"

namespace vx {

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kChunkBytes = std::size_t{1} << 20;

// Deflating these gains next to nothing and costs minutes on an hour of video.
constexpr std::array<std::string_view, 14> kCompressedExtensions = {".mov", ".mp4",  ".m4a",  ".m4v", ".mp3",
                                                                    ".aac", ".jpg",  ".jpeg", ".png", ".heic",
                                                                    ".gif", ".webp", ".zip",  ".gz"};

struct ArchiveFree {
  void operator()(archive* a) const { archive_write_free(a); }
};
struct EntryFree {
  void operator()(archive_entry* e) const { archive_entry_free(e); }
};
using Archive = std::unique_ptr<archive, ArchiveFree>;
using Entry = std::unique_ptr<archive_entry, EntryFree>;

std::string phrase(std::string_view what, int error) {
  std::string text = std::error_code(error, std::system_category()).message();
  if (!text.empty()) text[0] = AsciiText::lowered(text[0]);
  return std::string(what) + ": " + text;
}

std::string archiveFailure(archive* a, std::string_view what) {
  const char* text = archive_error_string(a);
  return std::string(what) + ": " + (text ? text : "the archive could not be written");
}

bool isCompressedMedia(const fs::path& path) {
  const std::string extension = AsciiText::lowercased(path.extension().string());
  return std::ranges::find(kCompressedExtensions, extension) != kCompressedExtensions.end();
}

class ZipWriter {
 public:
  ZipWriter(archive* a, fs::path base) : archive_(a), base_(std::move(base)) {}

  // Adds the entry `name` (relative to the folder that holds the packed folder).
  std::expected<void, std::string> add(const fs::path& name) {
    const fs::path path = base_ / name;
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return std::unexpected(phrase(name.native(), errno));
    if (S_ISDIR(info.st_mode)) return addHeader(name, info, nullptr);
    if (S_ISLNK(info.st_mode)) return addLink(name, path, info);
    if (S_ISREG(info.st_mode)) return addFile(name, path);
    return {};
  }

 private:
  std::expected<void, std::string> addHeader(const fs::path& name, const struct stat& info,
                                             const char* linkTarget) {
    Entry entry(archive_entry_new());
    archive_entry_copy_stat(entry.get(), &info);
    // Names on disk are UTF-8 whatever the process's locale; the archive says so in every header.
    archive_entry_set_pathname_utf8(entry.get(), name.generic_string().c_str());
    if (linkTarget) archive_entry_set_symlink_utf8(entry.get(), linkTarget);
    if (!S_ISREG(info.st_mode)) archive_entry_set_size(entry.get(), 0);
    if (S_ISREG(info.st_mode) && isCompressedMedia(name)) {
      archive_write_zip_set_compression_store(archive_);
    } else {
      archive_write_zip_set_compression_deflate(archive_);
    }
    if (archive_write_header(archive_, entry.get()) < ARCHIVE_WARN) {
      return std::unexpected(archiveFailure(archive_, name.native()));
    }
    return {};
  }

  std::expected<void, std::string> addLink(const fs::path& name, const fs::path& path,
                                           const struct stat& info) {
    std::vector<char> target(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : PATH_MAX) + 1);
    const ssize_t length = ::readlink(path.c_str(), target.data(), target.size() - 1);
    if (length < 0) return std::unexpected(phrase(name.native(), errno));
    target[static_cast<std::size_t>(length)] = '\0';
    return addHeader(name, info, target.data());
  }

  std::expected<void, std::string> addFile(const fs::path& name, const fs::path& path) {
    // The file is opened without following a link that took its place since it was listed.
    const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (file.get() < 0) return std::unexpected(phrase(name.native(), errno));
    struct stat info {};
    if (::fstat(file.get(), &info) != 0) return std::unexpected(phrase(name.native(), errno));
    if (auto header = addHeader(name, info, nullptr); !header) return header;
    std::string buffer(kChunkBytes, '\0');
    off_t copied = 0;
    for (;;) {
      const ssize_t n = ::read(file.get(), buffer.data(), buffer.size());
      if (n < 0) {
        if (errno == EINTR) continue;
        return std::unexpected(phrase(name.native(), errno));
      }
      if (n == 0) break;
      if (archive_write_data(archive_, buffer.data(), static_cast<std::size_t>(n)) < 0) {
        return std::unexpected(archiveFailure(archive_, name.native()));
      }
      copied += n;
    }
    // The entry's header holds the size it had when opened.
    if (copied != info.st_size)
      return std::unexpected(name.native() + ": the file changed while it was packed");
    return {};
  }

  archive* archive_;
  fs::path base_;
};

std::expected<void, std::string> writeZip(const fs::path& folder, int fd,
                                          const PackageArchiver::LeaveOut& leaveOut) {
  fs::path root = folder.lexically_normal();
  if (!root.has_filename()) root = root.parent_path();
  const fs::path top = root.filename();

  struct stat info {};
  if (::lstat(root.c_str(), &info) != 0) return std::unexpected(phrase(top.native(), errno));
  if (!S_ISDIR(info.st_mode)) return std::unexpected(top.native() + ": not a folder");

  // The default walk neither follows links to folders nor enters them.
  std::vector<fs::path> names{top};
  std::error_code error;
  for (fs::recursive_directory_iterator it(root, error), end; !error && it != end; it.increment(error)) {
    const fs::path inside = it->path().lexically_relative(root);
    if (leaveOut && leaveOut(inside)) {
      it.disable_recursion_pending();
      continue;
    }
    names.push_back(top / inside);
  }
  if (error) return std::unexpected(phrase(top.native(), error.value()));
  // Path order puts every folder before what it holds, and makes equal folders give equal archives.
  std::ranges::sort(names);

  const Archive a(archive_write_new());
  if (!a) return std::unexpected(std::string("the archive could not be started"));
  if (archive_write_set_format_zip(a.get()) != ARCHIVE_OK ||
      archive_write_set_format_option(a.get(), "zip", "hdrcharset", "UTF-8") != ARCHIVE_OK ||
      archive_write_open_fd(a.get(), fd) != ARCHIVE_OK) {
    return std::unexpected(archiveFailure(a.get(), top.native()));
  }
  ZipWriter writer(a.get(), root.parent_path());
  for (const fs::path& name : names) {
    if (auto added = writer.add(name); !added) return added;
  }
  if (archive_write_close(a.get()) != ARCHIVE_OK)
    return std::unexpected(archiveFailure(a.get(), top.native()));
  return {};
}

constexpr ArchiveModule kModule{.writeZip = writeZip};

}  // namespace
}  // namespace vx

VEXMARA_MODULE_ENTRY const vx::ArchiveModule* vexmaraArchiveModule() { return &vx::kModule; }
