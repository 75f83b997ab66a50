#pragma once
// The exports under way, each an entry in a folder of our own listing the files it leaves behind
// when it never finishes (a hidden partial movie, an empty name claimed for it). An entry is locked
// for as long as its export runs; a lock that can be taken means its process is gone (killed, or
// its machine lost power), and the next start removes what the entry lists.

#include <filesystem>
#include <optional>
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
  std::filesystem::path path;
  bool operator==(const Leftover&) const = default;
};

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

  Entry(Entry&&) noexcept = default;
  Entry& operator=(Entry&&) noexcept;
  ~Entry();

 private:
  Entry(std::filesystem::path path, FileDescriptor fd) : path_(std::move(path)), fd_(std::move(fd)) {}
  void remove();
  std::filesystem::path path_;
  FileDescriptor fd_;
};

// Removes the leftovers of every entry in `folder` whose export is no longer running, and the
// entry; returns how many entries went. Entries that are locked, unreadable or no regular file stay.
int sweep(const std::filesystem::path& folder);

}  // namespace vx::ExportLedger
