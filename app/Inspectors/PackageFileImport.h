#pragma once
// The road a file takes into the open project's package from an inspector: checked and copied on a
// worker, then applied as one edit only while the project it was chosen for is still open. The
// background image and camera LUT imports run on it.

#include <expected>
#include <filesystem>
#include <functional>
#include <string>

#include "appmodel/ProjectTicket.h"
#include "core/Project/ProjectPackage.h"

namespace vx {
class AppModel;
}  // namespace vx

namespace vx::PackageFileImport {

// The stored asset's name, or the message shown in the model's error line.
using Prepared = std::expected<std::string, std::string>;
using Prepare = std::function<Prepared(const ProjectPackage& package, const std::filesystem::path& source)>;
// Writes the stored asset's name into the document; runs inside the import's one edit.
using Use = std::function<void(DemoProject& project, const std::string& asset)>;

// Nothing when `ticket` is no longer the open project; the message for a failed preparation;
// otherwise one edit named `label`. True when the edit was made.
bool apply(AppModel& model, const ProjectTicket& ticket, const Prepared& prepared, const std::string& label,
           const Use& use);

// Prepares `source` on a worker and applies it on the main thread; `done` runs after that, and
// neither runs once the model has gone. Nothing without an open project.
void start(AppModel& model, const std::filesystem::path& source, Prepare prepare, std::string label, Use use,
           std::function<void()> done);

}  // namespace vx::PackageFileImport
