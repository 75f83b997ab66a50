#include "appmodel/OpenOffer.h"

namespace vx {

std::string OpenOffer::title() const {
  return kind == Kind::previousVersion ? "The project file is damaged" : "The project file is missing";
}

std::string OpenOffer::message() const {
  if (kind == Kind::previousVersion)
    return reason + "\n\nThe version of the project saved before its latest change can be opened instead.";
  return reason + "\n\nIts recording is still in the package: a new project can be made from it.";
}

std::string OpenOffer::actionTitle() const {
  return kind == Kind::previousVersion ? "Open Previous Version" : "Recover Recording";
}

}  // namespace vx
