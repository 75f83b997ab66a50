#include <gtest/gtest.h>

#include <limits>
#include <optional>

#include "app/Model/PlayheadTime.h"
#include "core/Project/DemoProject.h"

namespace vx {
namespace playhead_time_tests {

DemoProject tenSecondsWithIntro(std::optional<double> intro) {
  DemoProject p;
  p.timeline = Timeline("screen.mov", 10);
  if (intro) {
    p.intro = TitleCard("Hello", "", *intro, TitleCard::kDefaultBackground, RGBAColor::white(), 0.1,
                        OverlayAnimation::fade);
  }
  return p;
}

TEST(PlayheadTime, ConvertsBothWaysAroundTheIntro) {
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  constexpr double inf = std::numeric_limits<double>::infinity();
  const struct {
    std::optional<double> intro;
    double playhead;
    double timeline;  // timelineTime(playhead)
  } toTimeline[] = {
      {2, 5, 3},  {2, 1, 0},     {2, 0, 0}, {2, 13, 10}, {2, 12, 10}, {std::nullopt, 5, 5},
      {2, nan, 0}, {2, inf, 10}, {2, -inf, 0},
  };
  for (const auto& c : toTimeline) {
    EXPECT_DOUBLE_EQ(PlayheadTime::timelineTime(tenSecondsWithIntro(c.intro), c.playhead), c.timeline)
        << "playhead " << c.playhead;
  }
  const struct {
    std::optional<double> intro;
    double timeline;
    double playhead;  // playhead(timeline)
  } toPlayhead[] = {
      {2, 4, 6}, {2, 0, 2}, {2, -1, 2}, {2, 11, 12}, {std::nullopt, 4, 4}, {2, nan, 2},
  };
  for (const auto& c : toPlayhead) {
    EXPECT_DOUBLE_EQ(PlayheadTime::playhead(tenSecondsWithIntro(c.intro), c.timeline), c.playhead)
        << "timeline " << c.timeline;
  }
}

}  // namespace playhead_time_tests
}  // namespace vx
