#pragma once
// Deleting a folder tree without ever following a symbolic link or leaving the file system it lies
// on: every step works on an open folder descriptor, so a link (or a folder swapped for one
// meanwhile) is removed itself and what it points to is never touched, and a folder that is a
// mount point (another disk, or a bind mount of a folder elsewhere) is left with what it holds.

#include <string>
#include <system_error>

namespace vx::FolderRemoval {

// Removes the folder `name` (one path component) inside the open folder `parentFd`, with
// everything in it. Fails with ELOOP or ENOTDIR when `name` is a link or no folder, and with EXDEV
// when it, or a folder inside it, is on another mount than `parentFd` (nothing below that is
// touched, so the folders above it stay too).
std::error_code removeFolder(int parentFd, const std::string& name);

// Whether the open folder `childFd` lies on the same mount as the open folder `parentFd`: the same
// device, the same mount, and not itself the root of a mount.
bool onSameMount(int parentFd, int childFd);

}  // namespace vx::FolderRemoval
