#include "appmodel/PackageName.h"

#include <fmt/format.h>

#include "core/Project/ProjectPackage.h"
#include "core/Util/ControlCharacters.h"

namespace vx::PackageName {

std::string fileSafe(std::string_view name) {
  std::string safe = fileNameFrom(name);
  // A name of nothing but dots and spaces gets dashes in their place.
  if (safe.empty()) safe = std::string(name.size(), '-');
  return safe;
}

std::string candidate(std::string_view safeName, int number) {
  if (number <= 1) return fmt::format("{}.{}", safeName, ProjectPackage::fileExtension);
  return fmt::format("{} {}.{}", safeName, number, ProjectPackage::fileExtension);
}

}  // namespace vx::PackageName
