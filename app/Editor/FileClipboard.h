#pragma once
// A file on the clipboard, to paste into a chat or an e-mail: a URL list, plus the form GNOME's
// file manager and its kin read ("x-special/gnome-copied-files").

#include <filesystem>

namespace vx::FileClipboard {

// Whether the clipboard holds the file afterwards.
bool copy(const std::filesystem::path& file);

}  // namespace vx::FileClipboard
