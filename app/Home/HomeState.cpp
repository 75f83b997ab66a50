#include "app/Home/HomeState.h"

#include <algorithm>
#include <cmath>

#include "app/Home/DateText.h"
#include "appmodel/PathContainment.h"
#include "core/Util/ControlCharacters.h"

namespace vx::HomeState {

Card card(const RecentProject& project, bool isBusy) {
  // Shown as plain text: a direction override in the name would show its end first.
  return Card{plainText(project.name),
              isBusy ? std::string(kSharing) : DateText::abbreviated(project.modified), project.isUnsaved,
              isBusy};
}

std::string fittedDetail(std::string_view detail, const std::function<bool(std::string_view)>& fits) {
  if (fits(detail)) return std::string(detail);
  const std::size_t at = detail.rfind(" at ");
  if (at != std::string_view::npos && fits(detail.substr(0, at))) return std::string(detail.substr(0, at));
  return std::string(detail);
}

double gridColumn(double widestCard) {
  if (!(widestCard > kMinimumColumn)) return kMinimumColumn;
  return std::min(widestCard, kWidestNameColumn);
}

int gridColumns(double width, double column) {
  const double least = std::max(column, kMinimumColumn);
  const double fitting = std::floor((width + kGridSpacing) / (least + kGridSpacing));
  if (!(fitting >= 1)) return 1;
  return static_cast<int>(std::min(fitting, 1000.0));
}

std::string proposedShareName(const RecentProject& project) {
  return project.name + std::string(kShareSuffix);
}

std::optional<std::string> trashRefusal(const std::filesystem::path& entry,
                                        const std::optional<std::filesystem::path>& openPackage) {
  if (!openPackage) return std::nullopt;
  // The same folder under another spelling (a link, "..") counts: compared as the file system sees it.
  if (PathContainment::isInside(*openPackage, entry)) return std::string(kOpenProjectRefusal);
  return std::nullopt;
}

}  // namespace vx::HomeState
