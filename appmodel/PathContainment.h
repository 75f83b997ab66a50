#pragma once
// Whether a package lies in a folder, as the file system sees it: deleting an unsaved recording
// must never reach a kept project or a folder that only looks like the staging folder.

#include <filesystem>

namespace vx::PathContainment {

// Whether `path` lies inside `folder` (or is it), compared component by component after both are
// made canonical (links resolved), so that "…/Unsaved old/x.recproj" is not inside "…/Unsaved" and
// a link in the folder counts where it leads. A folder that cannot be resolved holds nothing.
bool isInside(const std::filesystem::path& path, const std::filesystem::path& folder);

}  // namespace vx::PathContainment
