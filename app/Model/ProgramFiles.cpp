#include "app/Model/ProgramFiles.h"

#include <unistd.h>

#include <array>
#include <cstdlib>
#include <string>
#include <system_error>

namespace vx::ProgramFiles {

namespace fs = std::filesystem;

namespace {
// <prefix>/lib/vexmara holds the image; <prefix>/bin the launcher.
constexpr std::string_view kPrivateFolder = "vexmara";
constexpr std::string_view kLibraryFolder = "lib";
constexpr std::string_view kBinaryFolder = "bin";
}  // namespace

std::vector<fs::path> imageCandidates(const fs::path& launcher) {
  const fs::path folder = launcher.parent_path();
  std::vector<fs::path> out;
  if (folder.filename() == kBinaryFolder)
    out.push_back(folder.parent_path() / kLibraryFolder / kPrivateFolder / kImageName);
  out.push_back(folder / kImageName);
  return out;
}

fs::path launcher(const fs::path& image) {
  if (image.filename() != kImageName) return image;
  const fs::path folder = image.parent_path();
  if (folder.filename() == kPrivateFolder && folder.parent_path().filename() == kLibraryFolder)
    return folder.parent_path().parent_path() / kBinaryFolder / kLauncherName;
  return folder / kLauncherName;
}

std::optional<fs::path> ownFile() {
  std::array<char, 4096> buffer{};
  const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  if (length <= 0) return std::nullopt;
  std::string path(buffer.data(), static_cast<std::size_t>(length));
  // A program rebuilt while it ran reads "<path> (deleted)"; the new file at the path is the one to start.
  constexpr std::string_view kDeleted = " (deleted)";
  if (path.ends_with(kDeleted)) {
    std::string original = path.substr(0, path.size() - kDeleted.size());
    std::error_code error;
    if (fs::exists(original, error)) path = std::move(original);
  }
  return fs::path(path);
}

std::optional<fs::path> ownLauncher() {
  const auto own = ownFile();
  if (!own) return std::nullopt;
  // A launcher under another name ("vexmara copy") says so; only one that would start this very
  // image is taken at its word.
  if (const char* named = std::getenv(kLauncherVariable); named && *named == '/' && own->filename() == kImageName) {
    for (const fs::path& image : imageCandidates(named)) {
      std::error_code error;
      if (fs::equivalent(image, *own, error)) return fs::path(named);
    }
  }
  return launcher(*own);
}

}  // namespace vx::ProgramFiles
