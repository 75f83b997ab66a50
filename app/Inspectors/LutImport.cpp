#include "app/Inspectors/LutImport.h"

#include <sys/stat.h>

#include <cctype>
#include <system_error>

#include "app/Inspectors/PackageFileImport.h"
#include "core/Project/CubeLUT.h"
#include "core/Project/DemoProject.h"
#include "core/Util/AtomicFile.h"

namespace vx::LutImport {

namespace {

std::string lutReadFailure(const std::string& reason) {
  return "Couldn't read the .cube file: " + reason + ".";
}

}  // namespace

std::string newAssetName() {
  std::string id = UUID::random().uuidString().substr(0, 8);
  for (char& c : id) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return "camera-look-" + id + ".cube";
}

Prepared prepare(const ProjectPackage& package, const std::filesystem::path& source) {
  struct stat info {};
  if (::stat(source.c_str(), &info) != 0) return std::unexpected(lutReadFailure("no such file"));
  // A pipe or a device would block the read or never end.
  if (!S_ISREG(info.st_mode)) return std::unexpected(lutReadFailure("not a regular file"));
  auto bytes = AtomicFile::read(source, kMaxBytes);
  if (!bytes) {
    if (bytes.error() == std::errc::file_too_large)
      return std::unexpected(std::string("This .cube file is larger than Vexmara reads (16 MB)."));
    return std::unexpected(lutReadFailure(bytes.error().message()));
  }
  if (auto parsed = CubeLUT::parse(*bytes); !parsed) return std::unexpected(parsed.error().message());
  const std::string name = newAssetName();
  std::error_code made;
  std::filesystem::create_directories(package.assetsURL(), made);
  if (auto written = AtomicFile::write(package.assetDestination(name), *bytes); !written)
    return std::unexpected("Couldn't copy the .cube file into the project: " + written.error().message() +
                           ".");
  return name;
}

namespace {

void useLUT(DemoProject& p, const std::string& name) {
  p.camera.lutAsset = name;
  p.camera.look = CameraLook::lut;
}

}  // namespace

bool apply(AppModel& model, const ProjectTicket& ticket, const Prepared& prepared) {
  return PackageFileImport::apply(model, ticket, prepared, "Load LUT", useLUT);
}

void start(AppModel& model, const std::filesystem::path& source, std::function<void()> done) {
  PackageFileImport::start(model, source, prepare, "Load LUT", useLUT, std::move(done));
}

}  // namespace vx::LutImport
