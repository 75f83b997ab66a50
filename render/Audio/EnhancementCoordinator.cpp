#include "render/Audio/EnhancementCoordinator.h"

#include <chrono>
#include <system_error>

namespace vx {

namespace {
// How often a waiter looks at its cancel flag.
constexpr auto kCancelPoll = std::chrono::milliseconds(20);
}  // namespace

EnhancementCoordinator& EnhancementCoordinator::shared() {
  static EnhancementCoordinator coordinator;
  return coordinator;
}

EnhancementCoordinator::~EnhancementCoordinator() {
  std::vector<Running> renders;
  {
    std::lock_guard guard(lock_);
    renders.swap(renders_);
  }
  renders.clear();  // joins
}

EnhancementCoordinator::Outcome EnhancementCoordinator::ensure(const std::filesystem::path& destination, Render render,
                                                               const std::atomic<bool>* cancelled) {
  const std::string key = destination.string();
  std::shared_future<Outcome> outcome;
  {
    std::lock_guard guard(lock_);
    // Threads of renders that are over are joined here, so they do not pile up.
    std::erase_if(renders_, [](const Running& r) { return r.done->load(); });
    if (auto found = inFlight_.find(key); found != inFlight_.end()) {
      outcome = found->second;
    } else {
      std::error_code ec;
      if (std::filesystem::exists(destination, ec)) return {};
      auto promise = std::make_shared<std::promise<Outcome>>();
      outcome = promise->get_future().share();
      inFlight_.emplace(key, outcome);
      auto done = std::make_shared<std::atomic<bool>>(false);
      renders_.push_back({done, std::jthread([this, key, promise, done, render = std::move(render)] {
                            Outcome result = render();
                            {
                              std::lock_guard guard(lock_);
                              inFlight_.erase(key);
                            }
                            promise->set_value(std::move(result));
                            done->store(true);
                          })});
    }
  }
  while (outcome.wait_for(kCancelPoll) != std::future_status::ready) {
    if (cancelled && cancelled->load()) return std::unexpected(AudioEnhancer::EnhanceError(AudioEnhancer::EnhanceError::Kind::cancelled));
  }
  return outcome.get();
}

}  // namespace vx
