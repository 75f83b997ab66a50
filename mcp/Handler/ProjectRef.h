#pragma once
// How a saved project is named to an agent.

#include <optional>
#include <string>

#include "core/Util/Date.h"

namespace vx {

struct ProjectRef {
  std::string id;  // the project's UUID in upper case: the project_id every project tool takes
  std::string name;
  std::string path;     // the package folder
  double duration = 0;  // of the edited video (the timeline), seconds
  Date created;
  // After a take: what the recording lost, in its ready sheet's words ("The microphone was on but
  // recorded nothing."); nothing when it kept everything, and for every other ref.
  std::optional<std::string> warning{};

  bool operator==(const ProjectRef&) const = default;
};

}  // namespace vx
