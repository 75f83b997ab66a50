#pragma once
// A stand-in for the application on the agent socket that takes any number of connections, keeps
// every request line, answers each with a fixed reply (or holds the call open when there is none),
// and notices when the bridge closes a connection. It can listen as another user, so that peers
// see the socket as that user's.

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace vx::testing {

class HoldingApp {
 public:
  // `listenAs`: the effective user id under which the socket is bound and listened on.
  HoldingApp(const std::string& path, std::string reply = {}, std::optional<uid_t> listenAs = {})
      : reply_(std::move(reply)) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    ::unlink(path.c_str());
    ::pipe2(wake_, O_CLOEXEC);
    if (listenAs) ::seteuid(*listenAs);
    listening_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    ::bind(listening_, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    ::listen(listening_, 64);
    if (listenAs) ::seteuid(0);
    thread_ = std::jthread([this] { serve(); });
  }
  ~HoldingApp() {
    (void)::write(wake_[1], "x", 1);
    thread_.join();
    for (const auto& [fd, pending] : open_) ::close(fd);
    ::close(listening_);
    ::close(wake_[0]);
    ::close(wake_[1]);
  }
  HoldingApp(const HoldingApp&) = delete;
  HoldingApp& operator=(const HoldingApp&) = delete;

  // Waits until `count` request lines have come (or a generous time has passed); gives them all.
  std::vector<std::string> waitForRequests(std::size_t count) {
    std::unique_lock hold(lock_);
    changed_.wait_for(hold, std::chrono::seconds(20), [&] { return requests_.size() >= count; });
    return requests_;
  }
  // Waits until the bridge has closed `count` connections; false when it has not in a generous time.
  bool waitForHangUps(std::size_t count) {
    std::unique_lock hold(lock_);
    return changed_.wait_for(hold, std::chrono::seconds(20), [&] { return hangUps_ >= count; });
  }
  std::size_t connections() {
    const std::lock_guard hold(lock_);
    return accepted_;
  }

 private:
  void serve() {
    for (;;) {
      std::vector<pollfd> watched{{wake_[0], POLLIN, 0}, {listening_, POLLIN, 0}};
      for (const auto& [fd, pending] : open_) watched.push_back({fd, POLLIN, 0});
      if (::poll(watched.data(), watched.size(), -1) < 0) continue;
      if (watched[0].revents != 0) return;
      if (watched[1].revents & POLLIN) {
        const int fd = ::accept4(listening_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd >= 0) {
          open_.emplace(fd, std::string());
          const std::lock_guard hold(lock_);
          ++accepted_;
        }
      }
      for (std::size_t i = 2; i < watched.size(); ++i) {
        if (watched[i].revents == 0) continue;
        const int fd = watched[i].fd;
        char block[65536];
        const ssize_t n = ::read(fd, block, sizeof block);
        if (n <= 0) {
          ::close(fd);
          open_.erase(fd);
          const std::lock_guard hold(lock_);
          ++hangUps_;
          changed_.notify_all();
          continue;
        }
        std::string& pending = open_[fd];
        pending.append(block, static_cast<std::size_t>(n));
        for (auto end = pending.find('\n'); end != std::string::npos; end = pending.find('\n')) {
          {
            const std::lock_guard hold(lock_);
            requests_.push_back(pending.substr(0, end));
            changed_.notify_all();
          }
          pending.erase(0, end + 1);
          if (!reply_.empty()) (void)::send(fd, reply_.data(), reply_.size(), MSG_NOSIGNAL);
        }
      }
    }
  }

  const std::string reply_;
  int listening_ = -1;
  int wake_[2] = {-1, -1};
  std::map<int, std::string> open_;  // the serving thread's own
  std::mutex lock_;
  std::condition_variable changed_;
  std::vector<std::string> requests_;
  std::size_t accepted_ = 0;
  std::size_t hangUps_ = 0;
  std::jthread thread_;
};

}  // namespace vx::testing
