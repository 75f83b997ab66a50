#pragma once
// The failures of the project package's file operations, each with the sentence the application
// shows unchanged.

#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include "core/Util/DecodingError.h"

namespace vx {

class ProjectPackageError {
 public:
  enum class Kind {
    // The package folder or its "assets" folder could not be made, or is a link or a file.
    folderUnavailable,
    // The document holds a value JSON cannot hold (a number that is not finite).
    encodingFailed,
    // The new "project.json" could not be written or put in place; the old one is intact.
    writeFailed,
    // A document file could not be read.
    readFailed,
    // A document file is not a readable document.
    decodingFailed,
    // A media file could not be copied into the assets folder.
    importFailed,
    // The zip archive of the package could not be made.
    archiveFailed,
  };

  ProjectPackageError(Kind kind, std::string detail) : kind_(kind), detail_(std::move(detail)) {}
  // `what` names the file or the step ("project.json"), `error` says how it failed.
  ProjectPackageError(Kind kind, std::string_view what, const std::error_code& error);
  static ProjectPackageError decoding(std::string_view file, const DecodingError& error);
  static ProjectPackageError encoding(const EncodingError& error);

  Kind kind() const { return kind_; }
  // A lower-case phrase on what failed: "project.json: permission denied".
  const std::string& detail() const { return detail_; }
  std::string message() const;

  bool operator==(const ProjectPackageError&) const = default;

 private:
  Kind kind_;
  std::string detail_;
};

}  // namespace vx
