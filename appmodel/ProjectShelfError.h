#pragma once
// Why keeping or renaming a project's package failed, with the sentence the application shows.

#include <string>
#include <system_error>

namespace vx {

class ProjectShelfError {
 public:
  enum class Kind {
    // The package could not be moved into the projects folder.
    keepFailed,
    // The package folder could not be renamed.
    renameFailed,
  };

  ProjectShelfError(Kind kind, const std::error_code& error);

  Kind kind() const { return kind_; }
  // A lower-case phrase: "no space left on device".
  const std::string& detail() const { return detail_; }
  std::string message() const;

  bool operator==(const ProjectShelfError&) const = default;

 private:
  Kind kind_;
  std::string detail_;
};

}  // namespace vx
