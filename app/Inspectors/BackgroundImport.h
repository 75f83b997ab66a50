#pragma once
// Bringing a picture into the project as its background: a wallpaper, a file from the open panel or
// a dropped file. Only a regular local file that the picture decoder reads within its limits is
// taken; it is copied on a worker under a name that never replaces another picture, and the
// background changes only when the same project is still open by then. Failures go to the model's
// error message.

#include <expected>
#include <filesystem>
#include <functional>
#include <string>

#include "app/Inspectors/PackageFileImport.h"
#include "appmodel/ProjectTicket.h"
#include "core/Project/ProjectPackage.h"

namespace vx {

class AppModel;

namespace BackgroundImport {

// The stored asset name, or the sentence that says why the picture was refused.
using Prepared = PackageFileImport::Prepared;

// The work off the main thread: checks the file and copies it into `package`.
Prepared prepare(const ProjectPackage& package, const std::filesystem::path& source);
// Back on the main thread: the background becomes the image (blur 0) in one edit, or the error is
// shown, only while `ticket`'s project is open. Whether it was applied.
bool apply(AppModel& model, const ProjectTicket& ticket, const Prepared& prepared);

// Both, the first on a worker of its own. Nothing without an open project and package. `done` runs
// on the main thread once the result has been applied or dropped (never when the model has gone).
void start(AppModel& model, const std::filesystem::path& source, std::function<void()> done = {});

}  // namespace BackgroundImport

}  // namespace vx
