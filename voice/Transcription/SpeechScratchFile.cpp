#include "voice/Transcription/SpeechScratchFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "core/Util/AtomicFile.h"
#include "core/Util/UUID.h"

namespace vx {
namespace {

std::string fileName() { return std::string(SpeechScratchFile::kPrefix) + UUID::random().uuidString() + ".caf"; }

// $XDG_RUNTIME_DIR when it is a real folder of ours that no one else may enter.
std::optional<std::filesystem::path> runtimeFolder() {
  const char* dir = std::getenv("XDG_RUNTIME_DIR");
  if (!dir || *dir != '/') return std::nullopt;
  struct stat info {};
  if (::lstat(dir, &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid() || (info.st_mode & 0077) != 0) {
    return std::nullopt;
  }
  return std::filesystem::path(dir);
}

}  // namespace

std::expected<SpeechScratchFile, std::string> SpeechScratchFile::reserve() {
  if (auto folder = runtimeFolder()) return SpeechScratchFile(*folder / fileName(), std::nullopt);
  std::error_code ec;
  std::filesystem::path temp = std::filesystem::temp_directory_path(ec);
  if (ec) temp = "/tmp";
  std::string pattern = (temp / "vexmara-speech-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) {
    return std::unexpected("could not make a private folder for the decoded audio (" + std::string(std::strerror(errno)) + ")");
  }
  const std::filesystem::path folder(pattern);
  return SpeechScratchFile(folder / fileName(), folder);
}

SpeechScratchFile SpeechScratchFile::reserveIn(const std::filesystem::path& folder) {
  return SpeechScratchFile(folder / fileName(), std::nullopt);
}

SpeechScratchFile::SpeechScratchFile(SpeechScratchFile&& other) noexcept
    : path_(std::move(other.path_)), ownFolder_(std::move(other.ownFolder_)) {
  other.path_.clear();
  other.ownFolder_.reset();
}

SpeechScratchFile::~SpeechScratchFile() {
  std::error_code ignored;
  if (!path_.empty()) (void)AtomicFile::remove(path_);
  if (ownFolder_) std::filesystem::remove(*ownFolder_, ignored);
}

}  // namespace vx
