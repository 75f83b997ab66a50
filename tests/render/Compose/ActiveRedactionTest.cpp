#include <gtest/gtest.h>

#include <vector>

#include "render/Compose/ActiveRedaction.h"

namespace vx {
namespace {

constexpr RedactionStyle mask = RedactionStyle::mask;
constexpr RedactionStyle blur = RedactionStyle::blur;

TEST(ActiveRedactionMerge, JoinsTouchingRegionsOfOneStyle) {
  struct Case {
    const char* name;
    std::vector<ActiveRedaction> in;
    std::vector<ActiveRedaction> out;
  };
  const std::vector<Case> cases = {
      {"overlapping masks become their bounds",
       {{{0.1, 0.1, 0.2, 0.2}, mask}, {{0.2, 0.2, 0.2, 0.2}, mask}},
       {{{0.1, 0.1, 0.3, 0.3}, mask}}},
      {"a mask and a blur stay apart",
       {{{0.1, 0.1, 0.2, 0.2}, mask}, {{0.2, 0.2, 0.2, 0.2}, blur}},
       {{{0.1, 0.1, 0.2, 0.2}, mask}, {{0.2, 0.2, 0.2, 0.2}, blur}}},
      {"a chain of three ends as one, the join found on a rescan",
       {{{0.0, 0.0, 0.1, 0.1}, mask}, {{0.5, 0.0, 0.1, 0.1}, mask}, {{0.09, 0.0, 0.42, 0.1}, mask}},
       {{{0.0, 0.0, 0.6, 0.1}, mask}}},
      {"a gap of 0.001 touches, 0.003 does not",
       {{{0.0, 0.0, 0.1, 0.1}, mask}, {{0.101, 0.0, 0.1, 0.1}, mask}, {{0.505, 0.0, 0.1, 0.1}, mask},
        {{0.3, 0.0, 0.2, 0.1}, blur}, {{0.608, 0.0, 0.1, 0.1}, mask}},
       {{{0.0, 0.0, 0.201, 0.1}, mask}, {{0.505, 0.0, 0.1, 0.1}, mask}, {{0.3, 0.0, 0.2, 0.1}, blur},
        {{0.608, 0.0, 0.1, 0.1}, mask}}},
      {"the merged region goes to the end, after the ones it passed",
       {{{0.0, 0.0, 0.1, 0.1}, mask}, {{0.5, 0.5, 0.1, 0.1}, mask}, {{0.05, 0.05, 0.1, 0.1}, mask}},
       {{{0.5, 0.5, 0.1, 0.1}, mask}, {{0.0, 0.0, 0.15, 0.15}, mask}}},
      {"nothing in, nothing out", {}, {}},
  };
  for (const Case& c : cases) {
    const std::vector<ActiveRedaction> got = ActiveRedaction::merged(c.in);
    ASSERT_EQ(got.size(), c.out.size()) << c.name;
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].style, c.out[i].style) << c.name << " #" << i;
      EXPECT_NEAR(got[i].rect.x, c.out[i].rect.x, 1e-12) << c.name << " #" << i;
      EXPECT_NEAR(got[i].rect.y, c.out[i].rect.y, 1e-12) << c.name << " #" << i;
      EXPECT_NEAR(got[i].rect.width, c.out[i].rect.width, 1e-12) << c.name << " #" << i;
      EXPECT_NEAR(got[i].rect.height, c.out[i].rect.height, 1e-12) << c.name << " #" << i;
    }
  }
}

}  // namespace
}  // namespace vx
