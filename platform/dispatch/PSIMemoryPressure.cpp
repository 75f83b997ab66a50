#include "platform/dispatch/PSIMemoryPressure.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <string_view>
#include <thread>
#include <utility>

#include "core/Util/FileDescriptor.h"
#include "platform/dispatch/SerialQueue.h"

namespace vx {
namespace {

// Stall microseconds within a window of microseconds. Windows are whole multiples of 2 s, the only
// ones the kernel accepts from unprivileged processes.
constexpr std::string_view warningTrigger = "some 200000 2000000";
constexpr std::string_view criticalTrigger = "full 100000 2000000";

// A descriptor whose POLLPRI means the trigger fired; closed when the kernel refuses the trigger.
FileDescriptor openTrigger(const std::filesystem::path& file, std::string_view trigger) {
  FileDescriptor fd(::open(file.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC));
  if (!fd.valid()) return fd;
  // The kernel wants the terminating zero as part of the write.
  const std::string text(trigger);
  if (::write(fd.get(), text.c_str(), text.size() + 1) < 0) return FileDescriptor();
  return fd;
}

struct PressureDelivery {
  std::atomic<bool> alive{true};
  std::function<void(MemoryPressureLevel)> handler;
};

class PSIWatch final : public MemoryPressureWatch {
 public:
  PSIWatch(const std::filesystem::path& file, SerialQueue& queue,
           std::function<void(MemoryPressureLevel)> handler)
      : delivery_(std::make_shared<PressureDelivery>()),
        warning_(openTrigger(file, warningTrigger)),
        critical_(openTrigger(file, criticalTrigger)),
        wake_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    delivery_->handler = std::move(handler);
    if (!wake_.valid() || (!warning_.valid() && !critical_.valid())) return;
    thread_ = std::thread([this, &queue] { run(queue); });
  }

  ~PSIWatch() override {
    delivery_->alive = false;
    if (thread_.joinable()) {
      const std::uint64_t one = 1;
      [[maybe_unused]] const auto written = ::write(wake_.get(), &one, sizeof one);
      thread_.join();
    }
  }

 private:
  void run(SerialQueue& queue) {
    pollfd fds[3] = {{wake_.get(), POLLIN, 0}, {warning_.get(), POLLPRI, 0}, {critical_.get(), POLLPRI, 0}};
    while (true) {
      if (::poll(fds, 3, -1) < 0) {
        if (errno == EINTR) continue;
        return;
      }
      if (fds[0].revents != 0) return;
      for (int i = 1; i < 3; ++i) {
        // POLLERR: the file went away under us (the cgroup ended); stop watching it.
        if (fds[i].revents & POLLERR) fds[i].fd = -1;
        if (!(fds[i].revents & POLLPRI)) continue;
        const auto level = i == 1 ? MemoryPressureLevel::warning : MemoryPressureLevel::critical;
        queue.async([delivery = delivery_, level] {
          if (delivery->alive) delivery->handler(level);
        });
      }
    }
  }

  std::shared_ptr<PressureDelivery> delivery_;
  FileDescriptor warning_;
  FileDescriptor critical_;
  FileDescriptor wake_;
  std::thread thread_;
};

}  // namespace

std::unique_ptr<MemoryPressureWatch> PSIMemoryPressure::watch(
    SerialQueue& queue, std::function<void(MemoryPressureLevel)> handler) {
  return std::make_unique<PSIWatch>(file_, queue, std::move(handler));
}

bool PSIMemoryPressure::isAvailable() const { return openTrigger(file_, warningTrigger).valid(); }

}  // namespace vx
