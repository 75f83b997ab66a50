// The package's folders, saving the document with its backup, and the editor's place.

#include "core/Project/ProjectPackage.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <optional>

#include "core/Project/DemoProject.h"
#include "core/Project/PackageLock.h"
#include "core/Util/AtomicFile.h"
#include "core/Util/FileDescriptor.h"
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
  // taken on the way. The new document's bytes are flushed before it takes any name; the folder is
  // flushed once, after the last rename, which makes the renames before it durable with it.
  const fs::path temporary = url / temporaryFileName;
  std::optional<fs::path> spare;
  if (auto same = AtomicFile::holds(projectFileURL(), *bytes); same && !*same) {
    struct stat info {};
    if (::lstat(projectFileURL().c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
      if (auto aside = AtomicFile::setAside(backupFileURL(), temporary)) spare = std::move(*aside);
      (void)AtomicFile::link(projectFileURL(), backupFileURL(), AtomicFile::FolderFlush::withNext);
    }
  }

  const auto flushWithNext = AtomicFile::FolderFlush::withNext;
  const auto written = spare ? AtomicFile::writeOver(temporary, *bytes, *spare, flushWithNext)
                             : AtomicFile::write(temporary, *bytes);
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

namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// The names in the open folder `folder`, read through a copy of its descriptor.
std::vector<std::string> entriesOf(int folder) {
  std::vector<std::string> names;
  const int copy = ::fcntl(folder, F_DUPFD_CLOEXEC, 0);
  if (copy < 0) return names;
  DIR* dir = ::fdopendir(copy);
  if (dir == nullptr) {
    ::close(copy);
    return names;
  }
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  ::closedir(dir);
  return names;
}

std::size_t removeLeftoversIn(int folder) {
  std::size_t removed = 0;
  for (const std::string& name : entriesOf(folder)) {
    if (!ProjectPackage::isSaveLeftover(name)) continue;
    // Only files: a folder or a link of that name is not something a save makes.
    struct stat info {};
    if (::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode)) continue;
    if (::unlinkat(folder, name.c_str(), 0) == 0) ++removed;
  }
  return removed;
}

// The leftovers of the package folder open as `package` and of its assets folder, links never
// followed: a folder swapped for a link meanwhile leads nowhere else. The caller holds the lock.
std::size_t removeLeftoversOfPackage(int package) {
  std::size_t removed = removeLeftoversIn(package);
  const FileDescriptor assets(
      ::openat(package, std::string(ProjectPackage::assetsDirectoryName).c_str(), kFolderFlags));
  if (assets.valid()) removed += removeLeftoversIn(assets.get());
  return removed;
}

}  // namespace

std::size_t ProjectPackage::removeSaveLeftovers() const {
  const auto tidying = PackageLock::tryExclusive(url);
  if (!tidying) return 0;
  const FileDescriptor package(::open(url.c_str(), kFolderFlags));
  return package.valid() ? removeLeftoversOfPackage(package.get()) : 0;
}

std::size_t ProjectPackage::removeSaveLeftoversInPackages(const fs::path& folder) {
  const FileDescriptor parent(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!parent.valid()) return 0;
  const std::string suffix = "." + std::string(fileExtension);
  std::size_t removed = 0;
  for (const std::string& name : entriesOf(parent.get())) {
    if (name.size() <= suffix.size() || !name.ends_with(suffix)) continue;
    const FileDescriptor package(::openat(parent.get(), name.c_str(), kFolderFlags));
    if (!package.valid()) continue;
    // A write running into the package now (another window's save) holds its files.
    const auto tidying = PackageLock::tryExclusive(folder / name);
    if (!tidying) continue;
    removed += removeLeftoversOfPackage(package.get());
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
