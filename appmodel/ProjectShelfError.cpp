#include "appmodel/ProjectShelfError.h"

#include "core/Util/AsciiText.h"

namespace vx {

ProjectShelfError::ProjectShelfError(Kind kind, const std::error_code& error)
    : kind_(kind), detail_(error.message()) {
  if (!detail_.empty()) detail_[0] = AsciiText::lowered(detail_[0]);
}

std::string ProjectShelfError::message() const {
  switch (kind_) {
    case Kind::keepFailed:
      return "Couldn't keep the project: " + detail_ + ".";
    case Kind::renameFailed:
      return "Couldn't rename the project: " + detail_ + ".";
  }
  return {};
}

}  // namespace vx
