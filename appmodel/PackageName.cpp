#include "appmodel/PackageName.h"

#include <fmt/format.h>

#include "core/Project/ProjectPackage.h"

namespace vx::PackageName {

std::string fileSafe(std::string_view name) {
  std::string safe(name);
  for (char& ch : safe) {
    if (ch == '/' || ch == ':') ch = '-';
  }
  return safe;
}

std::string candidate(std::string_view safeName, int number) {
  if (number <= 1) return fmt::format("{}.{}", safeName, ProjectPackage::fileExtension);
  return fmt::format("{} {}.{}", safeName, number, ProjectPackage::fileExtension);
}

}  // namespace vx::PackageName
