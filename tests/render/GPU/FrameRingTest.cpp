#include "render/GPU/FrameRing.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace vx {
namespace frame_ring_tests {

// Three stages on threads of their own over many frames: each sees the frames in order in the
// slot n mod slots, no slot is ever in two stages at once, and no more frames are in flight than
// there are slots.
TEST(FrameRing, StagesSeeEveryFrameInOrderAndNeverShareASlot) {
  constexpr std::int64_t kFrames = 400;
  for (int slots : {1, 2, 3}) {
    SCOPED_TRACE(slots);
    FrameRing ring(slots, 3);
    std::array<std::atomic<int>, 3> occupants{};
    std::atomic<int> inFlight{0}, mostInFlight{0}, overlaps{0};
    std::atomic<bool> wrong{false};
    std::array<std::vector<std::int64_t>, 3> seen;
    const auto stage = [&](int which) {
      for (std::int64_t n = 0; n < kFrames; ++n) {
        const auto slot = ring.acquire(which, n);
        if (!slot) return;
        if (*slot != n % slots) wrong = true;
        if (occupants[static_cast<std::size_t>(*slot)].fetch_add(1) != 0) wrong = true;
        if (which == 0) {
          const int now = ++inFlight;
          int most = mostInFlight.load();
          while (now > most && !mostInFlight.compare_exchange_weak(most, now)) {
          }
        }
        if (inFlight.load() > 1) ++overlaps;
        seen[static_cast<std::size_t>(which)].push_back(n);
        std::this_thread::yield();
        occupants[static_cast<std::size_t>(*slot)].fetch_sub(1);
        if (which == 2) --inFlight;
        ring.release(which, n);
      }
    };
    std::thread upload(stage, 0), readBack(stage, 2);
    stage(1);
    upload.join();
    readBack.join();
    EXPECT_FALSE(wrong);
    EXPECT_LE(mostInFlight.load(), slots);
    for (const auto& frames : seen) {
      ASSERT_EQ(std::ssize(frames), kFrames);
      for (std::int64_t n = 0; n < kFrames; ++n) EXPECT_EQ(frames[static_cast<std::size_t>(n)], n);
    }
    if (slots == 1) {
      EXPECT_EQ(overlaps.load(), 0);
    }
  }
}

TEST(FrameRing, StoppingWakesAWaitingStageAndRefusesLaterFrames) {
  FrameRing ring(2, 3);
  ASSERT_EQ(ring.acquire(0, 0), 0);
  // Frame 0 has not left the upload: the composite waits until the ring stops.
  std::optional<int> answered = 7;
  std::thread composite([&] { answered = ring.acquire(1, 0); });
  ring.stop();
  composite.join();
  EXPECT_FALSE(answered);
  EXPECT_TRUE(ring.isStopped());
  EXPECT_FALSE(ring.acquire(0, 1));
  EXPECT_FALSE(ring.acquire(5, 0));
}

}  // namespace frame_ring_tests
}  // namespace vx
