#include "capture/AtomicFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <vector>

namespace vx::AtomicFile {

namespace {

std::error_code lastError() { return {errno, std::system_category()}; }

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

}  // namespace

std::expected<void, std::error_code> write(const std::filesystem::path& path, std::string_view bytes) {
  const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
  std::string pattern = (folder / ("." + path.filename().string() + ".XXXXXX")).string();
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int fd = mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) return std::unexpected(lastError());
  const auto fail = [&] {
    const std::error_code error = lastError();
    unlink(name.data());
    return std::unexpected(error);
  };
  if (!writeAll(fd, bytes) || fsync(fd) != 0) {
    const auto failure = fail();
    close(fd);
    return failure;
  }
  if (close(fd) != 0) return fail();
  if (rename(name.data(), path.c_str()) != 0) return fail();
  // The rename is durable only once the folder's entry is on disk.
  if (const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
    fsync(dir);
    close(dir);
  }
  return {};
}

std::expected<std::string, std::error_code> read(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::unexpected(std::error_code(errno ? errno : ENOENT, std::system_category()));
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::unexpected(std::make_error_code(std::errc::io_error));
  return bytes;
}

}  // namespace vx::AtomicFile
