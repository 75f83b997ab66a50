#pragma once
// A stand-in for the application on the agent socket: accepts one connection, keeps the request
// line, answers with fixed reply lines (any bytes, well-formed or not) and closes.

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace vx::testing {

class ScriptedApp {
 public:
  ScriptedApp(const std::string& path, std::vector<std::string> replies) : replies_(std::move(replies)) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    ::unlink(path.c_str());
    listening_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    ::bind(listening_, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    ::listen(listening_, 4);
    thread_ = std::jthread([this] { serve(); });
  }
  ~ScriptedApp() {
    if (thread_.joinable()) thread_.join();
    ::close(listening_);
  }
  ScriptedApp(const ScriptedApp&) = delete;
  ScriptedApp& operator=(const ScriptedApp&) = delete;

  // Everything the bridge wrote, once it closed its end or the replies were sent and it stopped.
  std::string received() {
    if (thread_.joinable()) thread_.join();
    return received_;
  }

 private:
  void serve() {
    pollfd waiting{listening_, POLLIN, 0};
    if (::poll(&waiting, 1, 20000) != 1) return;
    const int fd = ::accept(listening_, nullptr, nullptr);
    if (fd < 0) return;
    // The request line first, so that replies never race the request.
    char byte;
    while (::read(fd, &byte, 1) == 1) {
      received_.push_back(byte);
      if (byte == '\n') break;
    }
    for (const auto& line : replies_) (void)::send(fd, line.data(), line.size(), MSG_NOSIGNAL);
    ::shutdown(fd, SHUT_WR);
    // Whatever else comes, until the peer closes.
    char block[4096];
    ssize_t n;
    while ((n = ::read(fd, block, sizeof block)) > 0) received_.append(block, static_cast<std::size_t>(n));
    ::close(fd);
  }

  std::vector<std::string> replies_;
  int listening_ = -1;
  std::string received_;
  std::jthread thread_;
};

}  // namespace vx::testing
