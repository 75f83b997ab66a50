#pragma once
// The test sound server (PULSE_SERVER, started by scripts/test.d/pulse.sh) is one for every test
// process that ctest runs side by side: its null sink "vnull" mixes whatever any of them plays.
// Tests that play into it, or measure what its monitor hears, hold SoundServerLock for their length.

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/ScratchFolder.h"

namespace vx::testing {

class SoundServerLock {
 public:
  SoundServerLock() {
    const char* server = std::getenv("PULSE_SERVER");
    std::string name = server ? server : "none";
    for (char& ch : name) {
      if (ch == ':' || ch == '/') ch = '_';
    }
    const auto path = runTemporaryFolder() / ("vexmara-test-pulse" + name + ".lock");
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ >= 0) ::flock(fd_, LOCK_EX);
  }
  ~SoundServerLock() {
    if (fd_ >= 0) ::close(fd_);
  }
  SoundServerLock(const SoundServerLock&) = delete;
  SoundServerLock& operator=(const SoundServerLock&) = delete;

 private:
  int fd_ = -1;
};

}  // namespace vx::testing
