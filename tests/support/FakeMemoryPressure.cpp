#include "tests/support/FakeMemoryPressure.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/dispatch/SerialQueue.h"

namespace vx {
namespace {

struct Delivery {
  SerialQueue* queue = nullptr;
  std::atomic<bool> alive{true};
  std::function<void(MemoryPressureLevel)> handler;
};

}  // namespace

struct FakeMemoryPressure::State {
  mutable std::mutex mutex;
  std::vector<std::shared_ptr<Delivery>> deliveries;
};

namespace {

class FakeWatch final : public MemoryPressureWatch {
 public:
  FakeWatch(std::shared_ptr<FakeMemoryPressure::State> state, std::shared_ptr<Delivery> delivery)
      : state_(std::move(state)), delivery_(std::move(delivery)) {}
  ~FakeWatch() override {
    delivery_->alive = false;
    std::scoped_lock hold(state_->mutex);
    std::erase(state_->deliveries, delivery_);
  }

 private:
  std::shared_ptr<FakeMemoryPressure::State> state_;
  std::shared_ptr<Delivery> delivery_;
};

}  // namespace

FakeMemoryPressure::FakeMemoryPressure() : state_(std::make_shared<State>()) {}
FakeMemoryPressure::~FakeMemoryPressure() = default;

std::unique_ptr<MemoryPressureWatch> FakeMemoryPressure::watch(
    SerialQueue& queue, std::function<void(MemoryPressureLevel)> handler) {
  auto delivery = std::make_shared<Delivery>();
  delivery->queue = &queue;
  delivery->handler = std::move(handler);
  std::scoped_lock hold(state_->mutex);
  state_->deliveries.push_back(delivery);
  return std::make_unique<FakeWatch>(state_, std::move(delivery));
}

void FakeMemoryPressure::signal(MemoryPressureLevel level) {
  std::scoped_lock hold(state_->mutex);
  for (const auto& delivery : state_->deliveries) {
    delivery->queue->async([delivery, level] {
      if (delivery->alive) delivery->handler(level);
    });
  }
}

std::size_t FakeMemoryPressure::liveWatches() const {
  std::scoped_lock hold(state_->mutex);
  return state_->deliveries.size();
}

}  // namespace vx
