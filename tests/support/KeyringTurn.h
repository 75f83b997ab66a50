#pragma once
// The test script's keyring (scripts/test.d/keyring.sh), one test at a time: the tests that use the
// speech key's one item run in parallel processes under ctest, so they take turns through a lock
// file.

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <string>

namespace vx::testing {

class KeyringTurn {
 public:
  // Whether the test script started a keyring; without one nothing may touch the user's own.
  static bool available() { return std::getenv("VEXMARA_TEST_KEYRING") != nullptr; }

  // Waits for the turn, then runs `tidy` (which clears the item the tests share); runs it again
  // when the turn ends.
  explicit KeyringTurn(std::function<void()> tidy) : tidy_(std::move(tidy)) {
    const char* tmp = std::getenv("VEXMARA_TEST_TMP");
    const std::string path = std::string(tmp ? tmp : "/tmp") + "/vexmara-keyring-item.lock";
    lock_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lock_ >= 0 && ::flock(lock_, LOCK_EX) != 0) {
      ::close(lock_);
      lock_ = -1;
    }
    if (lock_ >= 0 && tidy_) tidy_();
  }
  ~KeyringTurn() {
    if (lock_ < 0) return;
    if (tidy_) tidy_();
    ::close(lock_);
  }
  KeyringTurn(const KeyringTurn&) = delete;
  KeyringTurn& operator=(const KeyringTurn&) = delete;

  bool held() const { return lock_ >= 0; }

 private:
  std::function<void()> tidy_;
  int lock_ = -1;
};

}  // namespace vx::testing
