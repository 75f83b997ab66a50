#include "app/Inspectors/BackgroundImport.h"

#include <sys/stat.h>

#include <thread>

#include "app/Inspectors/CanvasBackgroundState.h"
#include "appmodel/AppModel.h"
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

bool apply(AppModel& model, const ProjectTicket& ticket, const Prepared& prepared) {
  if (!model.isOpen(ticket)) return false;
  if (!prepared) {
    model.errorMessage.set(prepared.error());
    return false;
  }
  const std::string name = *prepared;
  model.edit("Background Image", [&](DemoProject& p) { p.background = BackgroundStyle::image(name, 0); });
  return true;
}

void start(AppModel& model, const std::filesystem::path& source, std::function<void()> done) {
  const auto ticket = model.openProjectTicket();
  const auto& package = model.package.get();
  if (!ticket || !package || !model.project.get()) return;
  AppModel* m = &model;
  // The model's handoff runs the result only while the model exists, so the thread may outlive it.
  std::thread([handoff = model.mainHandoff(), m, package = *package, source, ticket = *ticket,
               done = std::move(done)]() mutable {
    Prepared prepared = prepare(package, source);
    // The model goes before the main queue; once it has gone, nothing is left to tell.
    if (handoff.alive.expired()) return;
    handoff([m, ticket, prepared = std::move(prepared), done = std::move(done)] {
      apply(*m, ticket, prepared);
      if (done) done();
    });
  }).detach();
}

}  // namespace vx::BackgroundImport
