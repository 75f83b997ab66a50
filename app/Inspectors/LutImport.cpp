#include "app/Inspectors/LutImport.h"

#include <sys/stat.h>

#include <cctype>
#include <system_error>
#include <thread>

#include "appmodel/AppModel.h"
#include "core/Project/CubeLUT.h"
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

bool apply(AppModel& model, const ProjectTicket& ticket, const Prepared& prepared) {
  if (!model.isOpen(ticket)) return false;
  if (!prepared) {
    model.errorMessage.set(prepared.error());
    return false;
  }
  const std::string name = *prepared;
  model.edit("Load LUT", [&](DemoProject& p) {
    p.camera.lutAsset = name;
    p.camera.look = CameraLook::lut;
  });
  return true;
}

void start(AppModel& model, const std::filesystem::path& source, std::function<void()> done) {
  const auto ticket = model.openProjectTicket();
  const auto& package = model.package.get();
  if (!ticket || !package || !model.project.get()) return;
  AppModel* m = &model;
  std::thread([handoff = model.mainHandoff(), m, package = *package, source, ticket = *ticket,
               done = std::move(done)]() mutable {
    Prepared prepared = prepare(package, source);
    if (handoff.alive.expired()) return;
    handoff([m, ticket, prepared = std::move(prepared), done = std::move(done)] {
      apply(*m, ticket, prepared);
      if (done) done();
    });
  }).detach();
}

}  // namespace vx::LutImport
