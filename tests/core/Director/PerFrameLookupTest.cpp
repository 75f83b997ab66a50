// The lookups the renderer makes for every frame (pointer, pan centre, face centre) allocate
// nothing. This executable's allocations are counted per thread.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <vector>

#include "core/Director/AutoPan.h"
#include "core/Director/CursorSmoother.h"
#include "core/Project/FaceTrack.h"
#include "support/AllocationCounter.h"

namespace vx {
namespace {

TEST(PerFrameLookups, AllocateNothing) {
  std::vector<CursorSample> pointer;
  std::vector<FaceSample> faces;
  for (int i = 0; i < 6000; ++i) {
    const double t = i / 60.0;
    pointer.push_back({t, {0.5 + 0.4 * std::sin(t), 0.5 + 0.4 * std::cos(t)}});
    faces.push_back({t, {0.4 + 0.1 * std::sin(t), 0.3, 0.2, 0.2}, std::nullopt, std::nullopt});
  }
  const std::vector<CursorSample> three(pointer.begin(), pointer.begin() + 3);
  const auto pan = AutoPan(0.34, 0.85).path(pointer, {0.5, 0.5});

  double sum = 0;
  const std::uint64_t before = test::allocationsOnThisThread;
  ASSERT_GT(before, 0u);  // the count is live
  for (double t = -1; t < 101; t += 0.37) {
    sum += CursorSmoother::position(pointer, t)->x;
    sum += CursorSmoother::position(three, t)->x;
    sum += AutoPan::centre(pan, t).y;
    sum += AutoPan::centre({}, t).y;
    sum += FaceTrack::centre(faces, t)->x;
  }
  EXPECT_EQ(test::allocationsOnThisThread - before, 0u);
  EXPECT_TRUE(std::isfinite(sum));
}

}  // namespace
}  // namespace vx
