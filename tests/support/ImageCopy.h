#pragma once
// The application's image copied into a folder of a test's own together with the modules it loads,
// side by side as the package installs them, where the image's RUNPATH ($ORIGIN) finds them.

#include <filesystem>
#include <string>

namespace vx::testing {

// Copies `image` and every module beside it ("vexmara-*.so") into `folder`; the image's copy.
inline std::filesystem::path copyImageWithModules(const std::filesystem::path& image,
                                                  const std::filesystem::path& folder) {
  namespace fs = std::filesystem;
  for (const fs::directory_entry& entry : fs::directory_iterator(image.parent_path())) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with("vexmara-") && name.ends_with(".so")) fs::copy_file(entry.path(), folder / name);
  }
  const fs::path copy = folder / image.filename();
  fs::copy_file(image, copy);
  return copy;
}

}  // namespace vx::testing
