#include "appmodel/PathContainment.h"

#include <algorithm>

namespace vx::PathContainment {

namespace fs = std::filesystem;

bool isInside(const fs::path& path, const fs::path& folder) {
  std::error_code error;
  const fs::path resolvedFolder = fs::canonical(folder, error);
  if (error) return false;
  const fs::path absolute = fs::absolute(path, error);
  if (error) return false;
  const fs::path resolvedPath = fs::weakly_canonical(absolute, error);
  if (error) return false;
  return std::mismatch(resolvedFolder.begin(), resolvedFolder.end(), resolvedPath.begin(), resolvedPath.end())
             .first == resolvedFolder.end();
}

}  // namespace vx::PathContainment
