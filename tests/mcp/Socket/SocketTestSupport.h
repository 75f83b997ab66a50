#pragma once
// Small helpers of the socket tests: short temporary folders, socket pairs, signals that interrupt.

#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace vx::testing {

// A fresh folder under /tmp, removed at the end; short enough for socket paths inside it.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern = "/tmp/vx-XXXXXX";
    path_ = ::mkdtemp(pattern.data()) ? pattern : std::string{};
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Both ends of a connected stream socket pair, closed at the end unless taken.
struct SocketPair {
  int ends[2] = {-1, -1};
  SocketPair() { ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends); }
  ~SocketPair() {
    closeEnd(0);
    closeEnd(1);
  }
  SocketPair(const SocketPair&) = delete;
  SocketPair& operator=(const SocketPair&) = delete;
  void closeEnd(int i) {
    if (ends[i] >= 0) ::close(ends[i]);
    ends[i] = -1;
  }
};

// Installs a SIGUSR1 handler without SA_RESTART, so that a blocking call hit by the signal returns
// EINTR; the previous handler comes back at the end.
class InterruptingSignal {
 public:
  InterruptingSignal() {
    struct sigaction action {};
    action.sa_handler = [](int) { count().fetch_add(1); };
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    ::sigaction(SIGUSR1, &action, &previous_);
    count() = 0;
  }
  ~InterruptingSignal() { ::sigaction(SIGUSR1, &previous_, nullptr); }
  InterruptingSignal(const InterruptingSignal&) = delete;
  InterruptingSignal& operator=(const InterruptingSignal&) = delete;

  static void send(pthread_t thread) { ::pthread_kill(thread, SIGUSR1); }
  static int delivered() { return count().load(); }

 private:
  static std::atomic<int>& count() {
    static std::atomic<int> delivered{0};
    return delivered;
  }
  struct sigaction previous_ {};
};

}  // namespace vx::testing
