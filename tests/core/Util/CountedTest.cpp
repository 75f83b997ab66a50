#include "core/Util/Counted.h"

#include <gtest/gtest.h>

namespace vx {
namespace {

TEST(Counted, OneTakesTheSingularEveryOtherCountThePlural) {
  struct Case {
    std::int64_t count;
    const char* text;
  };
  for (const Case& c : {Case{0, "0 frames"}, Case{1, "1 frame"}, Case{2, "2 frames"}, Case{-1, "-1 frames"},
                        Case{1000001, "1000001 frames"}}) {
    EXPECT_EQ(counted(c.count, "frame", "frames"), c.text);
  }
  EXPECT_EQ(counted(1, "stretch", "stretches"), "1 stretch");
  EXPECT_EQ(nounFor(1, "was", "were"), "was");
  EXPECT_EQ(nounFor(3, "was", "were"), "were");
}

}  // namespace
}  // namespace vx
