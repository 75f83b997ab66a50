#pragma once
// Bringing an audio file into the project as its background music. On a worker the file's length
// is read and the file is copied into the package under a name that never replaces other bytes;
// the music track is set only while the same project is still open by then. Its clip lasts the
// timeline's length or the file's, whichever is shorter, and the file's length is recorded with
// the project's asset lengths.

#include <expected>
#include <filesystem>
#include <functional>
#include <string>

#include "appmodel/ProjectTicket.h"
#include "core/Project/ProjectPackage.h"

namespace vx {

class AppModel;

namespace MusicImport {

struct Stored {
  std::string asset;
  double length = 0;  // seconds of the file
  bool operator==(const Stored&) const = default;
};

// The stored file, or the sentence that says why it was refused.
using Prepared = std::expected<Stored, std::string>;

Prepared prepare(const ProjectPackage& package, const std::filesystem::path& source);
// On the main thread: the music track in one edit (its clip at most `timelineLength` long), or the
// error, only while `ticket`'s project is open. Whether it was applied.
bool apply(AppModel& model, const ProjectTicket& ticket, double timelineLength, const Prepared& prepared);
// Both, the first on a worker; nothing without an open project and package. `done` runs on the
// main thread once the result has been applied (true) or dropped or reported (false).
void start(AppModel& model, const std::filesystem::path& source, std::function<void(bool applied)> done = {});

}  // namespace MusicImport

}  // namespace vx
