#include "render/Export/ExportDestination.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <random>
#include <system_error>

#include <fmt/format.h>

#include "core/Util/OpenFolderPath.h"
#include "platform/media/FileFailureReason.h"

namespace vx {

namespace {

constexpr int kNameAttempts = 16;

// The export's sentence already says that writing failed: the detail says where, and why once.
ExportError fileError(std::string_view where, std::error_code error) {
  return ExportError::writerFailed(fileFailure(where, error.value()));
}

// The folder as the person chose it: one reached through a descriptor (an agent's export, written
// into the folder that was checked) is named by where that folder lies, never by the descriptor.
std::filesystem::path shownFolder(const std::filesystem::path& folderPath, int folderFD) {
  if (!folderPath.string().starts_with("/proc/self/fd/")) return folderPath;
  if (folderFD >= 0) return OpenFolderPath::current(folderFD).value_or(folderPath);
  std::error_code unread;
  const std::filesystem::path target = std::filesystem::read_symlink(folderPath, unread);
  return unread ? folderPath : target;
}

}  // namespace

std::expected<ExportDestination, ExportFailure> ExportDestination::make(
    const std::filesystem::path& destination) {
  if (destination.empty() || !destination.has_filename()) {
    return std::unexpected(ExportError::writerFailed("no file name"));
  }
  const std::filesystem::path folderPath = destination.has_parent_path() ? destination.parent_path() : ".";
  FileDescriptor folder(::open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!folder.valid()) {
    const std::error_code error(errno, std::generic_category());
    return std::unexpected(
        fileError(fmt::format("no new file may be made in {}", shownFolder(folderPath, -1).string()), error));
  }
  std::random_device entropy;
  std::mt19937_64 random((static_cast<std::uint64_t>(entropy()) << 32) ^ entropy());
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    // The extension stays last, so anything that looks at it sees the destination's kind.
    const std::string candidate = ExportLedger::partialName(destination.filename(), random());
    const int fd =
        ::openat(folder.get(), candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0) {
      ::close(fd);
      std::optional<ExportLedger::Entry> ledger;
      if (auto leftover =
              ExportLedger::leftover(ExportLedger::LeftoverKind::partial, folder.get(), candidate))
        ledger = ExportLedger::Entry::open({*leftover});
      return ExportDestination(destination, std::move(folder), candidate, std::move(ledger));
    }
    if (errno != EEXIST) {
      const std::error_code error(errno, std::generic_category());
      return std::unexpected(fileError(
          fmt::format("no new file may be made in {}", shownFolder(folderPath, folder.get()).string()),
          error));
    }
  }
  return std::unexpected(ExportError::writerFailed("no free temporary name"));
}

ExportDestination::ExportDestination(ExportDestination&& other) noexcept
    : destination_(std::move(other.destination_)),
      folder_(std::move(other.folder_)),
      temporary_(std::exchange(other.temporary_, {})),
      ledger_(std::exchange(other.ledger_, std::nullopt)) {}

ExportDestination& ExportDestination::operator=(ExportDestination&& other) noexcept {
  if (this != &other) {
    discard();
    destination_ = std::move(other.destination_);
    folder_ = std::move(other.folder_);
    temporary_ = std::exchange(other.temporary_, {});
    ledger_ = std::exchange(other.ledger_, std::nullopt);
  }
  return *this;
}

ExportDestination::~ExportDestination() { discard(); }

std::filesystem::path ExportDestination::temporaryPath() const {
  return OpenFolderPath::through(folder_.get(), temporary_);
}

void ExportDestination::discard() {
  if (temporary_.empty()) return;
  ::unlinkat(folder_.get(), temporary_.c_str(), 0);
  temporary_.clear();
  ledger_.reset();
}

std::expected<void, ExportFailure> ExportDestination::commit() {
  if (temporary_.empty())
    return std::unexpected(ExportError::writerFailed("the export was already finished"));
  const int fd = ::openat(folder_.get(), temporary_.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0 || ::fsync(fd) != 0) {
    const std::error_code error(errno, std::generic_category());
    if (fd >= 0) ::close(fd);
    return std::unexpected(fileError("the finished movie did not reach the disk", error));
  }
  ::close(fd);
  const std::string name = destination_.filename().string();
  if (::renameat(folder_.get(), temporary_.c_str(), folder_.get(), name.c_str()) != 0) {
    const std::error_code error(errno, std::generic_category());
    return std::unexpected(fileError(fmt::format("{} was not replaced", name), error));
  }
  ::fsync(folder_.get());
  temporary_.clear();
  ledger_.reset();
  return {};
}

}  // namespace vx
