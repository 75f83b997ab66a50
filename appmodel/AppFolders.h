#pragma once
// The folders the application keeps projects in: new recordings wait in the unsaved-projects
// folder of the user's data folder until they are kept in the videos folder or discarded.

#include <expected>
#include <filesystem>
#include <system_error>

namespace vx::AppFolders {

// "$XDG_DATA_HOME/Vexmara/Unsaved", beside the recordings folder; created (mode 0700) on every
// read, a failure to create it left to the first write into it.
std::filesystem::path stagingDirectory();

// The user's videos folder (as `xdg-user-dir VIDEOS` names it, default "~/Videos") with "Vexmara"
// appended; created on every read, a failure ignored.
std::filesystem::path projectsDirectory();

// Whether `path` lies inside `folder` (or is it), compared component by component after both are
// made canonical, so that "…/Unsaved old/x.recproj" is not inside "…/Unsaved". A path that cannot
// be resolved is inside nothing.
bool isInside(const std::filesystem::path& path, const std::filesystem::path& folder);

}  // namespace vx::AppFolders
