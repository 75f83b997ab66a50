#pragma once
// The exports under way, each an entry in a folder of our own listing the files it leaves behind
// when it never finishes (a hidden partial movie, an empty name claimed for it). An entry is locked
// for as long as its export runs; a lock that can be taken means its process is gone (killed, or
// its machine lost power), and the next start removes what the entry lists: only the very files
// the export made (the same device and inode), reached from the root without following a link,
// and of a partial movie only a name of the partial pattern.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Util/FileDescriptor.h"

namespace vx::ExportLedger {

enum class LeftoverKind {
  // A file of the export's own, removed whatever it holds.
  partial,
  // A final name claimed by an empty file; removed only while it is still empty.
  claim,
};

struct Leftover {
  LeftoverKind kind = LeftoverKind::partial;
  // The file's absolute path, its folder as it really lies (no link on the way).
  std::filesystem::path path;
  // The file the export made: another file given its name meanwhile is never removed.
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  bool operator==(const Leftover&) const = default;
};

// The file `name` in the open folder `folderFD` as it is now, its folder named as it really lies;
// nothing when it is not a regular file there.
std::optional<Leftover> leftover(LeftoverKind kind, int folderFD, std::string_view name);
// The same for the file at `path`.
std::optional<Leftover> leftover(LeftoverKind kind, const std::filesystem::path& path);

// The hidden name a partial movie for `destinationName` is written under, beside it:
// ".<stem>.<16 hex digits>.partial<extension>", the stem (and an extension too long for the rest)
// cut on a character boundary so that the name fits the file system's 255 bytes.
std::string partialName(const std::filesystem::path& destinationName, std::uint64_t random);
// Whether `fileName` is one that partialName makes.
bool isPartialName(std::string_view fileName);

// An entry's text, and the leftovers read from one: those of an unknown kind, a relative path or
// no device and inode are left out, and a text that is no entry lists none.
std::string entryText(const std::vector<Leftover>& leftovers);
std::vector<Leftover> readEntry(std::string_view text);

// "$XDG_DATA_HOME/Vexmara/Exporting" (default "~/.local/share"); nothing without a home folder.
std::optional<std::filesystem::path> defaultFolder();

// One export's entry, locked while it lives and removed when it goes (the export ended, however).
class Entry {
 public:
  // An entry in `folder` (created, owner only) listing `leftovers` (absolute paths). Nothing when
  // the entry cannot be written: the export runs on without one.
  static std::optional<Entry> open(const std::filesystem::path& folder,
                                   const std::vector<Leftover>& leftovers);
  // In the default folder.
  static std::optional<Entry> open(const std::vector<Leftover>& leftovers);

  // Lists `leftovers` in place of what the entry listed; false when the entry could not be
  // rewritten (it then lists what it did).
  bool record(const std::vector<Leftover>& leftovers);

  Entry(Entry&&) noexcept = default;
  Entry& operator=(Entry&&) noexcept;
  ~Entry();

 private:
  Entry(std::filesystem::path path, FileDescriptor fd) : path_(std::move(path)), fd_(std::move(fd)) {}
  void remove();
  std::filesystem::path path_;
  FileDescriptor fd_;
};

struct SweepResult {
  // Entries of exports no longer running, gone now.
  int entries = 0;
  // Files of theirs removed.
  int files = 0;
  bool operator==(const SweepResult&) const = default;
};

// Removes the leftovers of every entry in `folder` whose export is no longer running, and the
// entry. Entries that are locked, unreadable or no regular file stay.
SweepResult sweep(const std::filesystem::path& folder);

}  // namespace vx::ExportLedger
