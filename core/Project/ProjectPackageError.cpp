#include "core/Project/ProjectPackageError.h"

#include "core/Util/AsciiText.h"

namespace vx {

namespace {

// The system's text ("No such file or directory") as a phrase to follow a colon.
std::string phrase(const std::error_code& error) {
  std::string text = error.message();
  if (!text.empty()) text[0] = AsciiText::lowered(text[0]);
  return text;
}

}  // namespace

ProjectPackageError::ProjectPackageError(Kind kind, std::string_view what, const std::error_code& error)
    : kind_(kind), detail_(std::string(what) + ": " + phrase(error)) {}

ProjectPackageError ProjectPackageError::decoding(std::string_view file, const DecodingError& error) {
  // A file that does not parse fails before any key: there is no place inside it to name.
  const bool nowhere = error.codingPath.empty() && error.kind != DecodingError::Kind::keyNotFound;
  return ProjectPackageError(
      Kind::decodingFailed, std::string(file) + ": " + (nowhere ? error.debugDescription : error.describe()));
}

ProjectPackageError ProjectPackageError::encoding(const EncodingError& error) {
  const std::string path = codingPathText(error.codingPath);
  return ProjectPackageError(Kind::encodingFailed,
                             path.empty() ? error.debugDescription : path + ": " + error.debugDescription);
}

std::string ProjectPackageError::message() const {
  switch (kind_) {
    case Kind::folderUnavailable:
      return "Couldn't create the project folder: " + detail_ + ".";
    case Kind::encodingFailed:
      return "Couldn't save the project because a value can't be written: " + detail_ + ".";
    case Kind::writeFailed:
      return "Couldn't save the project: " + detail_ + ".";
    case Kind::readFailed:
      return "Couldn't read the project: " + detail_ + ".";
    case Kind::decodingFailed:
      return "The project file isn't in the correct format: " + detail_;
    case Kind::importFailed:
      return "Couldn't import the file: " + detail_ + ".";
    case Kind::archiveFailed:
      return "Couldn't package the project: " + detail_;
  }
  return {};
}

}  // namespace vx
