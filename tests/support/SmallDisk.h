#pragma once
// A small disk of a test's own: a tmpfs of `megabytes` mounted on an existing folder (root only),
// unmounted when the object goes, and filled to the last block on request.

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>

#include "support/RunRegardless.h"

namespace vx::testing {

class SmallDisk {
 public:
  SmallDisk(std::filesystem::path at, int megabytes) : at_(std::move(at)) {
    std::filesystem::create_directories(at_);
    mounted_ = std::system(("mount -t tmpfs -o size=" + std::to_string(megabytes) + "m tmpfs '" +
                            at_.string() + "' 2>/dev/null")
                               .c_str()) == 0;
  }
  ~SmallDisk() {
    if (mounted_) runRegardless("umount -l '" + at_.string() + "'");
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  // Whether the disk is there (mounting needs root and a kernel that lets it).
  bool mounted() const { return mounted_; }
  // Whatever room is left goes to the file `name` on it.
  void fill(const std::string& name = "filler") const {
    runRegardless("dd if=/dev/zero of='" + (at_ / name).string() + "' bs=4k 2>/dev/null");
  }

 private:
  std::filesystem::path at_;
  bool mounted_ = false;
};

}  // namespace vx::testing
