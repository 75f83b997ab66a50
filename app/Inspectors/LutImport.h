#pragma once
// Bringing a .cube colour table into the project as the camera's look. The file is read once, at
// most kMaxBytes, on a worker; those bytes are checked as a table and written whole into the
// package under a new "camera-look-…" name. The look changes only while the same project is still
// open by then. Failures go to the model's error message; the project is then unchanged.

#include <cstddef>
#include <expected>
#include <filesystem>
#include <functional>
#include <string>

#include "app/Inspectors/PackageFileImport.h"
#include "appmodel/ProjectTicket.h"
#include "core/Project/ProjectPackage.h"

namespace vx {

class AppModel;

namespace LutImport {

// A 65-point table in text takes about 7 MB; no table that the renderer takes comes near this.
inline constexpr std::size_t kMaxBytes = 16 * 1024 * 1024;

// "camera-look-" and the first 8 digits of a new UUID, ".cube".
std::string newAssetName();

// The stored asset name, or the sentence that says why the file was refused.
using Prepared = PackageFileImport::Prepared;

// The work off the main thread.
Prepared prepare(const ProjectPackage& package, const std::filesystem::path& source);
// Back on the main thread: look `lut` with the stored table in one edit, or the error, only while
// `ticket`'s project is open. Whether it was applied.
bool apply(AppModel& model, const ProjectTicket& ticket, const Prepared& prepared);
// Both, the first on a worker of its own; nothing without an open project and package. `done` runs
// on the main thread once the result has been applied or dropped.
void start(AppModel& model, const std::filesystem::path& source, std::function<void()> done = {});

}  // namespace LutImport

}  // namespace vx
