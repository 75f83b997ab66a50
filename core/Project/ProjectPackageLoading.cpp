// Reading the document from the package, and writing back what a read had to repair.

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>

#include <nlohmann/json.hpp>

#include "core/Project/DemoProject.h"
#include "core/Project/ProjectPackage.h"
#include "core/Project/PackageLock.h"
#include "core/Util/AtomicFile.h"
#include "core/Util/JSONWorkspace.h"

namespace vx {

namespace {

namespace fs = std::filesystem;

// Earlier versions stored typed text under this key; no record of the current form has it. A key
// is the only place the sequence can stand, as a quote inside a JSON string is escaped.
constexpr std::string_view kTypedTextKey = "characters";
constexpr std::string_view kTypedTextNeedle = "\"characters\":";

// Whether the stored text holds the key anywhere. The search skips ahead by up to the needle's
// length on a byte that cannot end it, two thirds of the instructions of libc's search over the
// 18 MB of an hour.
bool holdsTypedText(std::string_view bytes) {
  static const std::boyer_moore_horspool_searcher searcher(kTypedTextNeedle.begin(), kTypedTextNeedle.end());
  return std::search(bytes.begin(), bytes.end(), searcher) != bytes.end();
}

// What the general date reader says of a text it cannot read, which the document's reader words
// as "Unrecognised date '<text>'".
constexpr std::string_view kGeneralDateFailure = "Expected date string to be ISO8601-formatted.";

// A document of an hour's recording is about 18 MB; one beyond this is refused unread, so that a
// crafted file cannot take the memory and the minutes a read of it would.
constexpr std::size_t kLargestDocument = 256 * 1024 * 1024;

ProjectPackageError readFailure(std::string_view file, const std::error_code& error) {
  if (error == std::errc::file_too_large)
    return ProjectPackageError(ProjectPackageError::Kind::readFailed,
                               std::string(file) + ": the file is larger than 256 MB");
  // What the opening refuses without waiting on it.
  if (error == std::errc::is_a_directory)
    return ProjectPackageError(ProjectPackageError::Kind::readFailed,
                               std::string(file) + " is a folder, not a file");
  if (error == std::errc::invalid_argument)
    return ProjectPackageError(ProjectPackageError::Kind::readFailed,
                               std::string(file) + " is not a regular file (a pipe, a device or a socket)");
  return ProjectPackageError(ProjectPackageError::Kind::readFailed, file, error);
}

const nlohmann::json* valueAt(const nlohmann::json& root, const CodingPath& path) {
  const nlohmann::json* value = &root;
  for (const CodingKey& step : path) {
    if (const auto* key = std::get_if<std::string>(&step)) {
      if (!value->is_object()) return nullptr;
      const auto found = value->find(*key);
      if (found == value->end()) return nullptr;
      value = &*found;
    } else {
      const std::int64_t index = std::get<std::int64_t>(step);
      if (!value->is_array() || index < 0 || static_cast<std::size_t>(index) >= value->size()) return nullptr;
      value = &(*value)[static_cast<std::size_t>(index)];
    }
  }
  return value;
}

DecodingError withDocumentDateWording(DecodingError error, std::string_view bytes) {
  if (error.kind != DecodingError::Kind::dataCorrupted || error.debugDescription != kGeneralDateFailure) {
    return error;
  }
  const nlohmann::json root = nlohmann::json::parse(bytes, nullptr, false);
  if (const nlohmann::json* value = valueAt(root, error.codingPath); value && value->is_string()) {
    error.debugDescription = "Unrecognised date '" + value->get<std::string>() + "'";
  }
  return error;
}

std::expected<DemoProject::Read, DecodingError> readDocument(std::string_view bytes,
                                                             JSONWorkspace& workspace) {
  auto read = DemoProject::read(bytes, workspace);
  if (!read) return std::unexpected(withDocumentDateWording(std::move(read.error()), bytes));
  return read;
}

void eraseTypedText(nlohmann::json& value) {
  if (value.is_object()) {
    value.erase(std::string(kTypedTextKey));
    for (auto& [key, child] : value.items()) eraseTypedText(child);
  } else if (value.is_array()) {
    for (auto& child : value) eraseTypedText(child);
  }
}

// The stored text less its typed text, everything else (keys of newer versions too) kept.
std::optional<std::string> withoutTypedText(std::string_view bytes) {
  nlohmann::json root = nlohmann::json::parse(bytes, nullptr, false);
  if (root.is_discarded()) return std::nullopt;
  eraseTypedText(root);
  return root.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

std::expected<DemoProject, DecodingError> ProjectPackage::decode(std::string_view bytes) {
  JSONWorkspace workspace;
  return decode(bytes, workspace);
}

std::expected<DemoProject, DecodingError> ProjectPackage::decode(std::string_view bytes,
                                                                 JSONWorkspace& workspace) {
  auto read = readDocument(bytes, workspace);
  if (!read) return std::unexpected(std::move(read.error()));
  return std::move(read->project);
}

std::expected<DemoProject, ProjectPackageError> ProjectPackage::load() const {
  JSONWorkspace workspace;
  return load(workspace);
}

std::expected<DemoProject, ProjectPackageError> ProjectPackage::load(JSONWorkspace& workspace) const {
  auto bytes = workspace.readFile(projectFileURL(), kLargestDocument);
  if (!bytes) return std::unexpected(readFailure(projectFileName, bytes.error()));
  auto read = readDocument(*bytes, workspace);
  if (!read) return std::unexpected(ProjectPackageError::decoding(projectFileName, read.error()));

  // The document read holds no typed text, and its made-up identity, dates and offset would differ
  // on the next read of the same file: write it back. The file as it was goes to the backup first
  // (less its typed text), so that nothing this version does not know is lost by the rewrite. The
  // rewrite is not a save: "modifiedAt" stays as read.
  const bool hasTypedText = holdsTypedText(*bytes);
  (void)removeSaveLeftovers();
  if (hasTypedText || read->report.differsFromFile()) {
    const PackageLock writing = PackageLock::shared(url);
    const std::optional<std::string> original =
        hasTypedText ? withoutTypedText(*bytes) : std::optional(std::string(*bytes));
    if (original && AtomicFile::write(backupFileURL(), *original)) {
      if (auto encoded = encode(read->project, workspace))
        (void)AtomicFile::write(projectFileURL(), *encoded);
    }
  }
  return std::move(read->project);
}

std::optional<DemoProject> ProjectPackage::loadUnchanged(JSONWorkspace& workspace) const {
  auto bytes = workspace.readFile(projectFileURL(), kLargestDocument);
  if (!bytes) return std::nullopt;
  auto read = readDocument(*bytes, workspace);
  if (!read || read->report.differsFromFile() || holdsTypedText(*bytes)) return std::nullopt;
  return std::move(read->project);
}

std::expected<std::optional<DemoProject>, ProjectPackageError> ProjectPackage::loadBackup() const {
  auto bytes = AtomicFile::read(backupFileURL(), kLargestDocument);
  if (!bytes) {
    if (bytes.error() == std::errc::no_such_file_or_directory) return std::optional<DemoProject>();
    return std::unexpected(readFailure(backupFileName, bytes.error()));
  }
  JSONWorkspace workspace;
  auto read = readDocument(*bytes, workspace);
  if (!read) return std::unexpected(ProjectPackageError::decoding(backupFileName, read.error()));
  return std::optional<DemoProject>(std::move(read->project));
}

}  // namespace vx
