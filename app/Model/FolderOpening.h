#pragma once
// Showing a folder or a file in the desktop's file manager with a word when it cannot be done: the
// notice that says so with the folder's path, and the calls that ask the file manager and hand that
// notice to the model's messages. The calls block for a moment (the bus, xdg-open's answer): run them off the
// main thread.

#include <filesystem>

#include "appmodel/MainHandoff.h"
#include "appmodel/Notice.h"

namespace vx {

class Messages;

namespace FolderOpening {

inline constexpr const char* kNotOpenedTitle = "The folder could not be opened";

// "No file manager opened it. The folder is at: <folder>"
Notice notOpened(const std::filesystem::path& folder);

// Opens `folder`; a failure becomes the notice in `messages`. `toMain` is the model's handoff, taken
// on the main thread: the messages are touched there only, and only while the model exists.
void openFolder(const MainHandoff& toMain, Messages& messages, const std::filesystem::path& folder);
// Shows `file` selected in its folder; a failure becomes the notice naming that folder.
void reveal(const MainHandoff& toMain, Messages& messages, const std::filesystem::path& file);

}  // namespace FolderOpening

}  // namespace vx
