#include "app/Inspectors/MusicImport.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <thread>

#include "app/Inspectors/AudioInspectorState.h"
#include "appmodel/AppModel.h"
#include "appmodel/Messages.h"
#include "appmodel/OpenDocument.h"
#include "platform/media/AudioFileReader.h"

namespace vx::MusicImport {

Prepared prepare(const ProjectPackage& package, const std::filesystem::path& source) {
  struct stat info {};
  if (::stat(source.c_str(), &info) != 0)
    return std::unexpected(std::string("Couldn't read the audio file: no such file."));
  if (!S_ISREG(info.st_mode))
    return std::unexpected(std::string("Couldn't read the audio file: not a regular file."));
  const auto reader = AudioFileReader::open(source);
  if (!reader) return std::unexpected("Couldn't read the audio file: " + reader.error().message() + ".");
  const double length = (*reader)->info().duration;
  // A container that states no length would give a clip of none; such a file is refused.
  if (!std::isfinite(length) || length <= 0)
    return std::unexpected(std::string("Couldn't read the audio file: it does not say how long it is."));
  auto stored = package.importAssetUnderFreeName(source, source.filename().string());
  if (!stored) return std::unexpected(stored.error().message());
  return Stored{*stored, length};
}

bool apply(AppModel& model, const ProjectTicket& ticket, double timelineLength, const Prepared& prepared) {
  if (!model.document().isOpen(ticket)) return false;
  if (!prepared) {
    model.messages().errorMessage.set(prepared.error());
    return false;
  }
  const Stored stored = *prepared;
  const double length =
      std::isfinite(timelineLength) ? std::min(std::max(0.0, timelineLength), stored.length) : 0;
  model.document().edit("Add Music", [&](DemoProject& p) {
    p.assetDurations[stored.asset] = stored.length;
    p.upsertAudioTrack(AudioInspectorState::musicTrack(stored.asset, length));
  });
  return true;
}

void start(AppModel& model, const std::filesystem::path& source, std::function<void(bool)> done) {
  const auto ticket = model.document().openProjectTicket();
  const auto& package = model.document().package.get();
  const auto& project = model.document().project.get();
  if (!ticket || !package || !project) return;
  const double timelineLength = project->timeline.duration();
  AppModel* m = &model;
  std::thread([handoff = model.mainHandoff(), m, package = *package, source, ticket = *ticket, timelineLength,
               done = std::move(done)]() mutable {
    Prepared prepared = prepare(package, source);
    if (handoff.alive.expired()) return;
    handoff([m, ticket, timelineLength, prepared = std::move(prepared), done = std::move(done)] {
      const bool applied = apply(*m, ticket, timelineLength, prepared);
      if (done) done(applied);
    });
  }).detach();
}

}  // namespace vx::MusicImport
