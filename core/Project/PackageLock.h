#pragma once
// Who is writing into a package folder: every write holds the folder shared, and tidying up what
// killed writes left behind takes it exclusively, only when no write holds it (flock on the folder).

#include <filesystem>
#include <optional>

namespace vx {

class PackageLock {
 public:
  // Held by a write for as long as it runs; a folder that cannot be opened is not locked, and the
  // write goes on (it then fails on its own, or tidying simply finds the folder unlocked).
  static PackageLock shared(const std::filesystem::path& folder);
  // Nothing while any write holds the folder.
  static std::optional<PackageLock> tryExclusive(const std::filesystem::path& folder);

  PackageLock(PackageLock&& other) noexcept;
  PackageLock& operator=(PackageLock&&) = delete;
  ~PackageLock();

 private:
  explicit PackageLock(int fd) : fd_(fd) {}
  int fd_;
};

}  // namespace vx
