// Zip archives through the archive module, loaded with the first archive.

#include "platform/system/ZipArchiver.h"

#include "platform/module/Modules.h"
#include "platform/system/libarchive/ArchiveModule.h"

namespace vx {

std::expected<void, std::string> ZipArchiver::writeArchive(const std::filesystem::path& folder, int fd,
                                                           const LeaveOut& leaveOut) const {
  const auto module = Modules::loaded<ArchiveModule>();
  if (!module) return std::unexpected(module.error().message());
  return (*module)->writeZip(folder, fd, leaveOut);
}

}  // namespace vx
