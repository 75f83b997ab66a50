#include "platform/module/Modules.h"

#include <dlfcn.h>

#include <fmt/format.h>

namespace vx {

std::string ModuleError::message() const {
  return fmt::format("Vexmara's part {} could not be loaded ({}). Reinstall Vexmara.", module_, detail_);
}

namespace Modules {

std::expected<void*, ModuleError> entry(std::string_view name, const char* entryName) {
  const std::string file = std::string(name) + ".so";
  // A bare name: the loader looks in this program's RUNPATH, never in the working folder. Loaded
  // again, the module is the one already there.
  void* handle = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* why = ::dlerror();
    return std::unexpected(ModuleError(std::string(name), why ? why : "not found"));
  }
  ::dlerror();
  void* found = ::dlsym(handle, entryName);
  if (found == nullptr) {
    const char* why = ::dlerror();
    return std::unexpected(ModuleError(std::string(name), why ? why : "no entry"));
  }
  return found;
}

}  // namespace Modules
}  // namespace vx
