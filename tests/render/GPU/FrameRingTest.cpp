#include "render/GPU/FrameRing.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace vx {
namespace frame_ring_tests {

constexpr int kStages = 3;
constexpr int kMiddle = 1;

// Three stages over many frames, the middle one on `lanes` threads and the others on one each:
// every stage sees every frame once in slot n mod slots, each lane its own frames in order, a
// stage takes a frame only after the stage before finished it (and the first only after the last
// finished the frame a ring before), no slot is ever held twice at once, and no more frames are
// in flight than there are slots.
TEST(FrameRing, StagesAndLanesSeeEveryFrameInOrderAndNeverShareASlot) {
  constexpr std::int64_t kFrames = 300;
  struct Case {
    int slots;
    int lanes;
  };
  const Case cases[] = {{1, 1}, {2, 1}, {3, 1}, {2, 2}, {3, 2}, {4, 2}, {5, 2},
                        {3, 3}, {4, 3}, {5, 3}, {6, 3}, {2, 3}, {6, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.slots << " slots, " << c.lanes << " lanes");
    FrameRing ring(c.slots, {1, c.lanes, 1});
    ASSERT_EQ(ring.slotCount(), c.slots);
    ASSERT_EQ(ring.lanes(kMiddle), c.lanes);
    std::vector<std::atomic<int>> occupants(static_cast<std::size_t>(c.slots));
    // Per stage, whether it finished each frame.
    std::vector<std::unique_ptr<std::atomic<bool>[]>> finished;
    for (int s = 0; s < kStages; ++s) finished.push_back(std::make_unique<std::atomic<bool>[]>(kFrames));
    std::atomic<int> inFlight{0}, mostInFlight{0}, overlaps{0}, wrong{0};
    std::mutex seenLock;
    std::array<std::vector<std::int64_t>, kStages> seen;
    const auto run = [&](int stage, int lane, int lanes) {
      for (std::int64_t n = lane; n < kFrames; n += lanes) {
        if (ring.laneOf(stage, n) != lane) ++wrong;
        const auto slot = ring.acquire(stage, n);
        if (!slot) return;
        if (*slot != n % c.slots) ++wrong;
        if (stage > 0 && !finished[static_cast<std::size_t>(stage - 1)][n]) ++wrong;
        if (stage == 0 && n >= c.slots && !finished[kStages - 1][n - c.slots]) ++wrong;
        if (occupants[static_cast<std::size_t>(*slot)].fetch_add(1) != 0) ++wrong;
        if (stage == 0) {
          const int now = ++inFlight;
          int most = mostInFlight.load();
          while (now > most && !mostInFlight.compare_exchange_weak(most, now)) {
          }
        }
        if (inFlight.load() > 1) ++overlaps;
        {
          std::lock_guard lock(seenLock);
          seen[static_cast<std::size_t>(stage)].push_back(n);
        }
        // Lanes take unequal times, so that frames finish out of order in the middle stage.
        for (int i = 0; i < 1 + (lane == 0 ? 3 : 0) + static_cast<int>(n % 3); ++i) std::this_thread::yield();
        occupants[static_cast<std::size_t>(*slot)].fetch_sub(1);
        finished[static_cast<std::size_t>(stage)][n] = true;
        if (stage == kStages - 1) --inFlight;
        ring.release(stage, n);
      }
    };
    std::vector<std::thread> threads;
    threads.emplace_back(run, 0, 0, 1);
    threads.emplace_back(run, 2, 0, 1);
    for (int lane = 1; lane < c.lanes; ++lane) threads.emplace_back(run, kMiddle, lane, c.lanes);
    run(kMiddle, 0, c.lanes);
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_LE(mostInFlight.load(), c.slots);
    for (int stage = 0; stage < kStages; ++stage) {
      SCOPED_TRACE(stage);
      auto frames = seen[static_cast<std::size_t>(stage)];
      ASSERT_EQ(std::ssize(frames), kFrames);
      if (stage == kMiddle) std::sort(frames.begin(), frames.end());
      for (std::int64_t n = 0; n < kFrames; ++n) ASSERT_EQ(frames[static_cast<std::size_t>(n)], n);
    }
    if (c.slots == 1) {
      EXPECT_EQ(overlaps.load(), 0);
    }
  }
}

TEST(FrameRing, StoppingWakesEveryWaitingLaneAndRefusesLaterFrames) {
  FrameRing ring(4, {1, 3, 1});
  EXPECT_EQ(ring.lanes(0), 1);
  EXPECT_EQ(ring.laneOf(1, 7), 1);
  ASSERT_EQ(ring.acquire(0, 0), 0);
  // Frame 0 has not left the upload: every lane of the composite waits until the ring stops.
  std::array<std::optional<int>, 3> answered{7, 7, 7};
  std::vector<std::thread> lanes;
  for (int lane = 0; lane < 3; ++lane) {
    lanes.emplace_back([&, lane] { answered[static_cast<std::size_t>(lane)] = ring.acquire(1, lane); });
  }
  ring.stop();
  for (auto& lane : lanes) lane.join();
  for (const auto& answer : answered) EXPECT_FALSE(answer);
  EXPECT_TRUE(ring.isStopped());
  EXPECT_FALSE(ring.acquire(0, 1));
  EXPECT_FALSE(ring.acquire(5, 0));
}

// A frame that finished the many-lane stage before the one ahead of it waits in the next stage
// until that one is done: the single-lane stage after it takes the frames in order.
TEST(FrameRing, FramesFinishedOutOfOrderWaitForTheFrameAhead) {
  FrameRing ring(4, {1, 2, 1});
  for (std::int64_t n : {0, 1}) {
    ASSERT_EQ(ring.acquire(0, n), n);
    ring.release(0, n);
  }
  ASSERT_EQ(ring.acquire(1, 0), 0);
  ASSERT_EQ(ring.acquire(1, 1), 1);
  ring.release(1, 1);
  std::atomic<bool> tookFrame0{false};
  std::thread readBack([&] {
    tookFrame0 = ring.acquire(2, 0).has_value();
    ring.release(2, 0);
    EXPECT_EQ(ring.acquire(2, 1), 1);
  });
  // Frame 1 is done, but the read-back must wait for frame 0.
  for (int i = 0; i < 100; ++i) std::this_thread::yield();
  EXPECT_FALSE(tookFrame0.load());
  ring.release(1, 0);
  readBack.join();
  EXPECT_TRUE(tookFrame0.load());
}

}  // namespace frame_ring_tests
}  // namespace vx
