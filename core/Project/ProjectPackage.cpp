// The package's folders, saving the document with its backup, and the editor's place.

#include "core/Project/ProjectPackage.h"

#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <optional>

#include "core/Project/DemoProject.h"
#include "core/Project/PackageLock.h"
#include "core/Util/AtomicFile.h"
#include "core/Util/JSONWorkspace.h"

namespace vx {

namespace {

namespace fs = std::filesystem;

// The editor's state is a few hundred bytes; a file far beyond that is not one and is not read.
constexpr std::size_t kLargestEditorState = 1024 * 1024;

// Makes `folder` unless it exists; what exists must be a real folder, not a link to one.
std::expected<void, ProjectPackageError> makeRealFolder(const fs::path& folder, std::string_view role) {
  const auto unavailable = [role](const char* what) {
    return std::unexpected(ProjectPackageError(ProjectPackageError::Kind::folderUnavailable, std::string(role) + what));
  };
  struct stat info {};
  if (::lstat(folder.c_str(), &info) == 0) {
    if (S_ISLNK(info.st_mode)) return unavailable(" is a link");
    if (!S_ISDIR(info.st_mode)) return unavailable(" is a file");
    return {};
  }
  std::error_code error(errno, std::system_category());
  if (error == std::errc::no_such_file_or_directory) fs::create_directories(folder, error);
  if (error) return std::unexpected(ProjectPackageError(ProjectPackageError::Kind::folderUnavailable, role, error));
  return {};
}

}  // namespace

std::expected<void, ProjectPackageError> ProjectPackage::createDirectories() const {
  // "x.recproj/" would make lstat follow a link at x.recproj.
  const fs::path folder = url.has_filename() ? url : url.parent_path();
  if (auto made = makeRealFolder(folder, "the project folder"); !made) return made;
  return makeRealFolder(folder / assetsDirectoryName, "the assets folder");
}

namespace {

Date nowToTheMillisecond() {
  return std::chrono::floor<std::chrono::milliseconds>(std::chrono::system_clock::now());
}

}  // namespace

std::expected<std::string, EncodingError> ProjectPackage::encode(const DemoProject& project) {
  return project.write();
}

std::expected<std::string_view, EncodingError> ProjectPackage::encode(const DemoProject& project,
                                                                      JSONWorkspace& workspace) {
  return project.write(workspace);
}

std::expected<void, ProjectPackageError> ProjectPackage::save(const DemoProject& project) const {
  return save(project, nowToTheMillisecond());
}

std::expected<void, ProjectPackageError> ProjectPackage::save(const DemoProject& project,
                                                              Date modifiedAt) const {
  JSONWorkspace workspace;
  return save(project, modifiedAt, workspace);
}

std::expected<void, ProjectPackageError> ProjectPackage::save(const DemoProject& project,
                                                              JSONWorkspace& workspace) const {
  return save(project, nowToTheMillisecond(), workspace);
}

std::expected<void, ProjectPackageError> ProjectPackage::save(const DemoProject& project, Date modifiedAt,
                                                              JSONWorkspace& workspace) const {
  if (auto made = createDirectories(); !made) return made;
  const PackageLock writing = PackageLock::shared(url);
  DemoProject stamped = project;
  stamped.modifiedAt = modifiedAt;
  auto bytes = encode(stamped, workspace);
  if (!bytes) return std::unexpected(ProjectPackageError::encoding(bytes.error()));

  // The backup is the old file itself, given the backup's name in one step (a hard link renamed over
  // it), so that a crash at any moment leaves the previous backup or the new one, never none; the
  // new document then replaces "project.json" under it. An old file that is not a plain file, or
  // cannot be read, has nothing to keep; a failed backup does not stop the save. The backup that
  // goes is kept aside first and the new document written over it, so that no storage is freed or
  // taken on the way.
  const fs::path temporary = url / temporaryFileName;
  std::optional<fs::path> spare;
  if (auto same = AtomicFile::holds(projectFileURL(), *bytes); same && !*same) {
    struct stat info {};
    if (::lstat(projectFileURL().c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
      if (auto aside = AtomicFile::setAside(backupFileURL(), temporary)) spare = std::move(*aside);
      (void)AtomicFile::link(projectFileURL(), backupFileURL());
    }
  }

  const auto written =
      spare ? AtomicFile::writeOver(temporary, *bytes, *spare) : AtomicFile::write(temporary, *bytes);
  if (!written) {
    return std::unexpected(ProjectPackageError(ProjectPackageError::Kind::writeFailed, temporaryFileName, written.error()));
  }
  if (auto replaced = AtomicFile::replace(temporary, projectFileURL()); !replaced) {
    return std::unexpected(ProjectPackageError(ProjectPackageError::Kind::writeFailed, projectFileName, replaced.error()));
  }
  return {};
}

void ProjectPackage::saveEditorState(const EditorState& state) const {
  const PackageLock writing = PackageLock::shared(url);
  if (auto text = encodeJSON(state)) (void)AtomicFile::write(editorStateURL(), *text);
}

bool ProjectPackage::isSaveLeftover(std::string_view fileName) {
  return fileName == temporaryFileName || AtomicFile::isTemporaryName(fileName);
}

std::size_t ProjectPackage::removeSaveLeftovers() const {
  const auto tidying = PackageLock::tryExclusive(url);
  if (!tidying) return 0;
  std::size_t removed = 0;
  for (const fs::path& folder : {url, assetsURL()}) {
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
      // Only files: a folder of that name is not something a save makes.
      if (it->is_regular_file(error) && isSaveLeftover(it->path().filename().native()) &&
          fs::remove(it->path(), error)) {
        ++removed;
      }
    }
  }
  return removed;
}

std::optional<EditorState> ProjectPackage::loadEditorState() const {
  auto bytes = AtomicFile::read(editorStateURL(), kLargestEditorState);
  if (!bytes) return std::nullopt;
  auto state = decodeJSON<EditorState>(*bytes);
  if (!state) return std::nullopt;
  return *state;
}

}  // namespace vx
