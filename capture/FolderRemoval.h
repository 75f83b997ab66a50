#pragma once
// Deleting a folder tree without ever following a symbolic link: every step works on an open
// folder descriptor, so a link (or a folder swapped for one meanwhile) is removed itself and what it
// points to is never touched.

#include <string>
#include <system_error>

namespace vx::FolderRemoval {

// Removes the folder `name` (one path component) inside the open folder `parentFd`, with
// everything in it. Fails with ELOOP or ENOTDIR when `name` is a link or no folder.
std::error_code removeFolder(int parentFd, const std::string& name);

}  // namespace vx::FolderRemoval
