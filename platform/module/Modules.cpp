#include "platform/module/Modules.h"

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include <fmt/format.h>

namespace vx {

std::string ModuleError::message() const {
  return fmt::format("Vexmara's part {} could not be loaded ({}). Reinstall Vexmara.", module_, detail_);
}

namespace Modules {

namespace {

// The folders the system's loader searches for a library this program loads (its RUNPATH with
// $ORIGIN made this program's folder, then the system's), asked of the program itself: a dlopen
// of a bare name goes by its caller's RUNPATH, and a sanitizer's interceptor in between is such a
// caller without one.
std::vector<std::filesystem::path> askSearchFolders() {
  void* program = ::dlopen(nullptr, RTLD_LAZY);
  Dl_serinfo size{};
  if (program == nullptr || ::dlinfo(program, RTLD_DI_SERINFOSIZE, &size) != 0) return {};
  const std::unique_ptr<Dl_serinfo, decltype(&std::free)> info(static_cast<Dl_serinfo*>(std::malloc(size.dls_size)),
                                                               &std::free);
  if (!info || ::dlinfo(program, RTLD_DI_SERINFOSIZE, info.get()) != 0 ||
      ::dlinfo(program, RTLD_DI_SERINFO, info.get()) != 0) {
    return {};
  }
  std::vector<std::filesystem::path> folders;
  for (unsigned i = 0; i < info->dls_cnt; ++i) {
    if (info->dls_serpath[i].dls_name != nullptr && *info->dls_serpath[i].dls_name == '/')
      folders.emplace_back(info->dls_serpath[i].dls_name);
  }
  return folders;
}

// The same for the whole process: asked once, not with each module's load.
const std::vector<std::filesystem::path>& searchFolders() {
  static const std::vector<std::filesystem::path> folders = askSearchFolders();
  return folders;
}

}  // namespace

std::expected<void*, ModuleError> entry(std::string_view name, const char* entryName) {
  // A name with a folder in it would be looked for from the working folder.
  if (name.empty() || name.find('/') != std::string_view::npos)
    return std::unexpected(ModuleError(std::string(name), "not a module's name"));
  const std::string file = std::string(name) + ".so";
  void* handle = nullptr;
  for (const std::filesystem::path& folder : searchFolders()) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(folder / file, error)) continue;
    // Loaded again, the module is the one already there.
    handle = ::dlopen((folder / file).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
      const char* why = ::dlerror();
      return std::unexpected(ModuleError(std::string(name), why ? why : "it does not load"));
    }
    break;
  }
  if (handle == nullptr) return std::unexpected(ModuleError(std::string(name), "it is not installed"));
  ::dlerror();
  void* found = ::dlsym(handle, entryName);
  if (found == nullptr) {
    const char* why = ::dlerror();
    return std::unexpected(ModuleError(std::string(name), why ? why : "no entry"));
  }
  return found;
}

void loadAhead(const char* soname) {
  // Kept, as every module is, to the end of the process.
  if (::dlopen(soname, RTLD_NOW | RTLD_LOCAL) == nullptr) ::dlerror();
}

}  // namespace Modules
}  // namespace vx
