#pragma once
// Makes sure each enhanced copy is rendered once, however many builds of the mix ask for it at the
// same time: the first request for a destination starts its render on a thread of its own, later
// ones wait for that render's outcome, and a copy already on disk is reused at once.

#include <atomic>
#include <expected>
#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "render/Audio/AudioEnhancer.h"

namespace vx {

class EnhancementCoordinator {
 public:
  using Outcome = std::expected<void, AudioEnhancer::EnhanceError>;
  using Render = std::function<Outcome()>;

  // The one coordinator of the process, made on first use.
  static EnhancementCoordinator& shared();

  EnhancementCoordinator() = default;
  // Waits for the renders still running.
  ~EnhancementCoordinator();
  EnhancementCoordinator(const EnhancementCoordinator&) = delete;
  EnhancementCoordinator& operator=(const EnhancementCoordinator&) = delete;

  // Returns once `destination` exists or has just been rendered by `render`, or with the render's
  // error. A caller whose `cancelled` is set stops waiting (with `cancelled`); the render goes on for
  // the others and its copy stays for the next build.
  Outcome ensure(const std::filesystem::path& destination, Render render, const std::atomic<bool>* cancelled = nullptr);

 private:
  std::mutex lock_;
  std::map<std::string, std::shared_future<Outcome>> inFlight_;
  struct Running {
    std::shared_ptr<std::atomic<bool>> done;
    std::jthread thread;
  };
  std::vector<Running> renders_;
};

}  // namespace vx
