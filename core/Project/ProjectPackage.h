#pragma once
// A project on disk: a folder named "<name>.recproj" holding the document ("project.json"), the
// document as it was before its latest change ("project.previous.json"), the editor's place
// ("editor.json") and the media ("assets"). The package also owns the document's JSON form, which
// the agent protocol shows and patches, so that an agent sees exactly what is stored.
//
// Every operation is synchronous and works on files only; saves of one package are expected to come
// from one serial saver.

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/Project/EditorState.h"
#include "core/Project/PackageArchiver.h"
#include "core/Project/ProjectPackageError.h"
#include "core/Util/Date.h"
#include "core/Util/DecodingError.h"

namespace vx {

struct DemoProject;
class JSONWorkspace;

struct ProjectPackage {
  static constexpr std::string_view fileExtension = "recproj";
  static constexpr std::string_view projectFileName = "project.json";
  static constexpr std::string_view backupFileName = "project.previous.json";
  static constexpr std::string_view assetsDirectoryName = "assets";
  static constexpr std::string_view editorStateFileName = "editor.json";
  // The new document during a save; gone once the save has succeeded.
  static constexpr std::string_view temporaryFileName = "project.json.tmp";
  // The file name of every asset name that would not stay a plain file of the assets folder.
  static constexpr std::string_view invalidAssetName = "_invalid-asset";

  using EditorState = vx::EditorState;

  // The package folder. Making a package touches no file.
  std::filesystem::path url;

  // --- Paths (no file access) ---

  std::filesystem::path projectFileURL() const { return url / projectFileName; }
  std::filesystem::path backupFileURL() const { return url / backupFileName; }
  std::filesystem::path editorStateURL() const { return url / editorStateFileName; }
  std::filesystem::path assetsURL() const { return url / assetsDirectoryName; }
  // Where the asset `name` is written; the file need not exist. Writes replace what is there (a
  // link too) rather than writing through it.
  std::filesystem::path assetDestination(std::string_view name) const {
    return assetsURL() / confinedAssetName(name);
  }

  // --- Media (looks at the folder, follows no link) ---

  // Where the asset `name` is read from: its file in the assets folder, which need not exist. Every
  // reader of package media opens this path. A received package may hold a symbolic link (or a
  // device or a pipe) in place of the assets folder or an asset, which would lead a reader to a
  // file outside the package: then this is an empty path, which names no file, and the asset reads
  // as missing.
  std::filesystem::path assetURL(std::string_view name) const;
  // What stands at the asset `name` when it is there but is no file Vexmara reads, in a few words
  // that begin with its file name, as a project file's problem is told ("recording.mov is a link
  // to a device", "… is a pipe, not a movie file", "… can't be read (Permission denied)"); nothing
  // when it is a regular file this user may read, or when nothing is there (it is missing).
  std::optional<std::string> assetProblem(std::string_view name) const;

  // The file name under which an asset name is stored: its last path component, or
  // "_invalid-asset" for a name that has none or holds control characters.
  static std::string confinedAssetName(std::string_view name);

  // --- Document ---

  // Creates the package folder and its "assets" folder with any missing parents. Both must be real
  // folders: a link there (an unpacked archive may hold one) would lead writes elsewhere.
  std::expected<void, ProjectPackageError> createDirectories() const;

  // Writes `project`, stamped with the time of the save, over "project.json" and keeps the file it
  // replaces as "project.previous.json" (unless the bytes are the same). `project` itself is not
  // changed. On failure "project.json" is as it was.
  std::expected<void, ProjectPackageError> save(const DemoProject& project) const;
  // The same, stamped with `modifiedAt`.
  std::expected<void, ProjectPackageError> save(const DemoProject& project, Date modifiedAt) const;
  // The same in the room of a long-lived `workspace` (see JSONWorkspace), as a serial saver keeps.
  std::expected<void, ProjectPackageError> save(const DemoProject& project, JSONWorkspace& workspace) const;
  std::expected<void, ProjectPackageError> save(const DemoProject& project, Date modifiedAt,
                                                JSONWorkspace& workspace) const;

  // Reads "project.json". When the stored file holds typed text of an earlier version, or lacks
  // values that the read had to make up (an identity, dates, the camera offset), the file is written
  // back from the document read, so that the text leaves the disk and the made-up values stay the
  // same on every later read; the original, less any typed text, is first kept as the backup.
  // Writing back never changes what is returned and never fails the load. Opening also removes
  // what killed saves left behind (removeSaveLeftovers).
  std::expected<DemoProject, ProjectPackageError> load() const;
  // The same in the room of a long-lived `workspace`.
  std::expected<DemoProject, ProjectPackageError> load(JSONWorkspace& workspace) const;
  // The document as load() returns it, where load() would write nothing back; nothing where it
  // would, and where the file cannot be read or decoded (load() then says why). Writes and removes
  // nothing, so it may read ahead of a load on any thread.
  std::optional<DemoProject> loadUnchanged(JSONWorkspace& workspace) const;

  // Whether a file of the package folder or its assets folder is the unfinished new file of a save
  // or an import ("project.json.tmp", ".project.json.tmp.<digits>", ".project.previous.json.<digits>"
  // and the like): a save that ran to its end leaves none.
  static bool isSaveLeftover(std::string_view fileName);
  // Removes the leftovers of killed saves from the package folder and its assets folder, unless a
  // write into the package is running now (it holds its files); returns how many went.
  std::size_t removeSaveLeftovers() const;
  // The same for every package directly inside `folder` (a projects folder); returns how many
  // files went in all.
  static std::size_t removeSaveLeftoversInPackages(const std::filesystem::path& folder);

  // Reads "project.previous.json"; nothing when there is no such file.
  std::expected<std::optional<DemoProject>, ProjectPackageError> loadBackup() const;

  // The document's JSON: keys sorted at every level, no white space, dates with milliseconds.
  static std::expected<std::string, EncodingError> encode(const DemoProject& project);
  // The tolerant reader of the document. A date in neither accepted form fails with the description
  // "Unrecognised date '<text>'".
  static std::expected<DemoProject, DecodingError> decode(std::string_view bytes);
  // The same two in the room of `workspace`; the text encoded is valid until its next use.
  static std::expected<std::string_view, EncodingError> encode(const DemoProject& project,
                                                              JSONWorkspace& workspace);
  static std::expected<DemoProject, DecodingError> decode(std::string_view bytes, JSONWorkspace& workspace);

  // --- Media ---

  // Copies `source` into the assets folder as `confinedAssetName(name)` (the source's file name when
  // no name is given), replacing an asset of that name only once the copy is whole, and returns the
  // name to store in the document. A source that already is that asset is left alone.
  std::expected<std::string, ProjectPackageError> importAsset(
      const std::filesystem::path& source, std::optional<std::string_view> name = std::nullopt) const;

  // Copies `source` into the assets folder without ever replacing an asset: under `name` (reduced as
  // importAsset reduces it) when that is free or already holds the same bytes, else under the first
  // of "<stem>-2<extension>", "<stem>-3<extension>", … that is. An earlier document that points at an
  // asset of that name so keeps its picture. Returns the name to store.
  std::expected<std::string, ProjectPackageError> importAssetUnderFreeName(const std::filesystem::path& source,
                                                                          std::string_view name) const;

  // --- Editor state ---

  // Writes "editor.json"; failures are dropped, the place is only a convenience.
  void saveEditorState(const EditorState& state) const;
  // Reads "editor.json"; nothing when it is missing or unreadable.
  std::optional<EditorState> loadEditorState() const;

  // --- Sharing ---

  // Packs the package folder into an archive at `destination` (one top entry, the folder itself),
  // replacing a regular file there only once the archive is whole. A destination equal to or inside
  // the package, or one that is a folder, a link or any other non-regular file, is refused. The
  // leftovers of killed saves are left out.
  std::expected<void, ProjectPackageError> archive(const std::filesystem::path& destination,
                                                   const PackageArchiver& archiver) const;
};

}  // namespace vx
