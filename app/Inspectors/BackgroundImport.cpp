#include "app/Inspectors/BackgroundImport.h"

#include <sys/stat.h>


#include "app/Inspectors/CanvasBackgroundState.h"
#include "app/Inspectors/PackageFileImport.h"
#include "platform/image/ImageDecoder.h"

namespace vx::BackgroundImport {

Prepared prepare(const ProjectPackage& package, const std::filesystem::path& source) {
  struct stat info {};
  if (::stat(source.c_str(), &info) != 0) {
    return std::unexpected(ImageError(ImageError::Kind::unreadable, "no such file").message());
  }
  // A pipe or a device would block the copy or never end; a folder is no picture.
  if (!S_ISREG(info.st_mode)) {
    return std::unexpected(ImageError(ImageError::Kind::unreadable, "not a regular file").message());
  }
  if (auto decoded = ImageDecoder::decodeFile(source); !decoded)
    return std::unexpected(decoded.error().message());
  auto stored = package.importAssetUnderFreeName(source, CanvasBackgroundState::assetName(source));
  if (!stored) return std::unexpected(stored.error().message());
  return *stored;
}

namespace {

void useBackgroundImage(DemoProject& p, const std::string& name) { p.background = BackgroundStyle::image(name, 0); }

}  // namespace

bool apply(AppModel& model, const ProjectTicket& ticket, const Prepared& prepared) {
  return PackageFileImport::apply(model, ticket, prepared, "Background Image", useBackgroundImage);
}

void start(AppModel& model, const std::filesystem::path& source, std::function<void()> done) {
  PackageFileImport::start(model, source, prepare, "Background Image", useBackgroundImage, std::move(done));
}

}  // namespace vx::BackgroundImport
