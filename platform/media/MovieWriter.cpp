#include "platform/media/MovieWriter.h"

#include <thread>

namespace vx {

namespace {

// A writer without a signal of its own is asked this often.
constexpr std::chrono::milliseconds kPollInterval{2};

template <class Ready>
bool pollUntil(const MovieWriter& writer, std::chrono::milliseconds timeout, Ready ready) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (ready()) return true;
    if (writer.status() != MovieWriter::Status::writing || std::chrono::steady_clock::now() >= deadline)
      return false;
    std::this_thread::sleep_for(kPollInterval);
  }
}

}  // namespace

bool MovieWriter::waitUntilReadyForVideo(std::chrono::milliseconds timeout) const {
  return pollUntil(*this, timeout, [this] { return isReadyForVideo(); });
}

bool MovieWriter::waitUntilReadyForAudio(std::chrono::milliseconds timeout) const {
  return pollUntil(*this, timeout, [this] { return isReadyForAudio(); });
}

}  // namespace vx
