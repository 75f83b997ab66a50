#pragma once
// The real vexmara-mcp as a child process, spoken to through pipes as an MCP client would.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "core/Util/LargeMemory.h"

extern char** environ;

namespace vx::testing {

class BridgeProcess {
 public:
  // Starts `executable` with XDG_DATA_HOME set to `dataHome`, so that it looks for the socket there;
  // through `wrapper` (a program and its arguments, such as setpriv) when one is given.
  BridgeProcess(const std::string& executable, const std::string& dataHome,
                std::vector<std::string> wrapper = {}) {
    int input[2], output[2], errors[2];
    ::pipe2(input, O_CLOEXEC);
    ::pipe2(output, O_CLOEXEC);
    ::pipe2(errors, O_CLOEXEC);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, errors[1], STDERR_FILENO);

    std::vector<std::string> variables;
    for (char** v = environ; *v != nullptr; ++v) {
      if (std::strncmp(*v, "XDG_DATA_HOME=", 14) != 0) variables.emplace_back(*v);
    }
    variables.push_back("XDG_DATA_HOME=" + dataHome);
    std::vector<char*> envp;
    for (auto& v : variables) envp.push_back(v.data());
    envp.push_back(nullptr);
    std::vector<std::string> words = std::move(wrapper);
    words.push_back(executable);
    std::vector<char*> argv;
    for (auto& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    spawned_ = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0;
    posix_spawn_file_actions_destroy(&actions);
    ::close(input[0]);
    ::close(output[1]);
    ::close(errors[1]);
    input_ = input[1];
    output_ = output[0];
    errors_ = errors[0];
  }

  ~BridgeProcess() {
    closeInput();
    if (spawned_ && !status_) {
      ::kill(pid_, SIGKILL);
      int status;
      ::waitpid(pid_, &status, 0);
    }
    closeOutput();
    ::close(errors_);
  }
  BridgeProcess(const BridgeProcess&) = delete;
  BridgeProcess& operator=(const BridgeProcess&) = delete;

  bool spawned() const { return spawned_; }
  pid_t pid() const { return pid_; }

  void write(std::string_view text) {
    while (!text.empty()) {
      const ssize_t n = ::write(input_, text.data(), text.size());
      if (n <= 0) return;
      text.remove_prefix(static_cast<std::size_t>(n));
    }
  }
  // Grows both pipes of the standard streams to `bytes` (as the bridge grows its output), so that a
  // plain program run in its place relays through pipes as large.
  void growPipes(int bytes) {
    (void)::fcntl(input_, F_SETPIPE_SZ, bytes);
    (void)::fcntl(output_, F_SETPIPE_SZ, bytes);
  }
  void closeInput() {
    if (input_ >= 0) ::close(input_);
    input_ = -1;
  }
  void closeOutput() {
    if (output_ >= 0) ::close(output_);
    output_ = -1;
  }

  // The next line of standard output without its line feed; nothing when none comes in time or
  // the output has ended.
  std::optional<std::string> readLine(std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
      // Only the bytes that came since the last look can hold the line feed.
      if (const auto end = pending_.find('\n', scanned_); end != std::string::npos) {
        std::string line = pending_.substr(0, end);
        pending_.erase(0, end + 1);
        scanned_ = 0;
        return line;
      }
      scanned_ = pending_.size();
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      pollfd ready{output_, POLLIN, 0};
      if (left.count() <= 0 || ::poll(&ready, 1, static_cast<int>(left.count())) != 1) return std::nullopt;
      // Straight into the pending text, in blocks large enough for a screenshot-sized line.
      constexpr std::size_t block = std::size_t{1} << 20;
      const std::size_t filled = pending_.size();
      if (filled + block > pending_.capacity())
        reserveLargeText(pending_, std::max(2 * pending_.capacity(), filled + block));
      ssize_t n = 0;
      pending_.resize_and_overwrite(filled + block, [&](char* data, std::size_t) {
        n = ::read(output_, data + filled, block);
        return filled + (n > 0 ? static_cast<std::size_t>(n) : 0);
      });
      if (n <= 0) return std::nullopt;
    }
  }

  // The length of the next line, whose bytes are read and dropped: a measurement's peer that
  // checks only the size keeps no copy of a large answer. Nothing when none comes in time.
  std::optional<std::size_t> skipLine(std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::size_t length = 0;
    std::string_view block = pending_;
    for (;;) {
      if (const auto end = block.find('\n'); end != std::string_view::npos) {
        length += end;
        // What follows the line feed is the start of the next line.
        pending_.assign(block.substr(end + 1));
        scanned_ = 0;
        return length;
      }
      length += block.size();
      pending_.clear();
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      pollfd ready{output_, POLLIN, 0};
      if (left.count() <= 0 || ::poll(&ready, 1, static_cast<int>(left.count())) != 1) return std::nullopt;
      // One block, filled again and again: memory that stays touched and in the cache.
      if (!skipped_) skipped_ = std::make_unique_for_overwrite<char[]>(skipBytes);
      const ssize_t n = ::read(output_, skipped_.get(), skipBytes);
      if (n <= 0) return std::nullopt;
      block = std::string_view(skipped_.get(), static_cast<std::size_t>(n));
    }
  }

  // Everything on standard output until it ends (the bridge has exited).
  std::string readToEnd() {
    std::string all = std::exchange(pending_, {});
    scanned_ = 0;
    char block[65536];
    ssize_t n;
    while ((n = ::read(output_, block, sizeof block)) > 0) all.append(block, static_cast<std::size_t>(n));
    return all;
  }

  // The raw wait status once the bridge has ended; nothing when it is still running after `timeout`.
  std::optional<int> waitForExit(std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!status_) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        status_ = status;
      } else if (std::chrono::steady_clock::now() > deadline) {
        return std::nullopt;
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
    }
    return status_;
  }

  // Standard error, read once the bridge has exited.
  std::string errors() {
    std::string all;
    char block[4096];
    ssize_t n;
    while ((n = ::read(errors_, block, sizeof block)) > 0) all.append(block, static_cast<std::size_t>(n));
    return all;
  }

 private:
  pid_t pid_ = -1;
  bool spawned_ = false;
  std::optional<int> status_;
  int input_ = -1;
  int output_ = -1;
  int errors_ = -1;
  std::string pending_;
  std::size_t scanned_ = 0;
  static constexpr std::size_t skipBytes = std::size_t{1} << 20;
  std::unique_ptr<char[]> skipped_;
};

}  // namespace vx::testing
