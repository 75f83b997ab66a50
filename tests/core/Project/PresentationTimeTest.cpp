#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/Project/DemoProject.h"
#include "core/Project/PresentationTime.h"

namespace vx {
namespace {

TitleCard card(std::string text, double duration) {
  return TitleCard(std::move(text), "", duration, TitleCard::kDefaultBackground, RGBAColor::white(), 0.1,
                   OverlayAnimation::fade);
}

DemoProject project(double timeline, std::optional<TitleCard> intro, std::optional<TitleCard> outro) {
  DemoProject p;
  p.timeline = Timeline("screen.mov", timeline);
  p.intro = std::move(intro);
  p.outro = std::move(outro);
  return p;
}

TEST(PresentationTime, IntroThenTimelineThenOutro) {
  const DemoProject p = project(10, card("Hello", 2), card("Thanks", 3));
  EXPECT_EQ(PresentationTime::introDuration(p), 2);
  EXPECT_EQ(PresentationTime::outroDuration(p), 3);
  EXPECT_EQ(PresentationTime::presentationDuration(p), 15);

  enum Shows { intro, timeline, outro };
  const struct {
    double t;
    Shows shows;
    double at;  // progress through the card, or timeline time
  } cases[] = {
      {-1, intro, 0}, {0, intro, 0},      {1, intro, 0.5}, {2, timeline, 0}, {11.9, timeline, 9.9},
      {12, outro, 0}, {13.5, outro, 0.5}, {15, outro, 1},  {20, outro, 1},
  };
  for (const auto& c : cases) {
    const auto shown = PresentationTime::card(p, c.t);
    switch (c.shows) {
      case timeline:
        EXPECT_FALSE(shown) << c.t;
        EXPECT_NEAR(PresentationTime::timelineTime(p, c.t), c.at, 1e-12) << c.t;
        break;
      case intro:
      case outro:
        ASSERT_TRUE(shown) << c.t;
        EXPECT_EQ(shown->card, c.shows == intro ? *p.intro : *p.outro) << c.t;
        EXPECT_NEAR(shown->progress, c.at, 1e-12) << c.t;
        break;
    }
  }
  // Times inside the cards are not limited.
  EXPECT_EQ(PresentationTime::timelineTime(p, 1), -1);
  EXPECT_EQ(PresentationTime::timelineTime(p, 14), 12);
}

TEST(PresentationTime, AbsentAndEmptyCardsTakeNoTime) {
  const TitleCard blank = TitleCard(" \t ", "", 2, TitleCard::kDefaultBackground, RGBAColor::white(), 0.1,
                                    OverlayAnimation::fade);
  TitleCard zeroLength = card("Hello", 2);
  zeroLength.duration = 0;  // set on the field, skipping the floor
  for (const std::optional<TitleCard>& intro :
       {std::optional<TitleCard>(), std::optional(blank), std::optional(zeroLength)}) {
    const DemoProject p = project(10, intro, intro);
    EXPECT_EQ(PresentationTime::introDuration(p), 0);
    EXPECT_EQ(PresentationTime::presentationDuration(p), 10);
    for (double t : {-1.0, 0.0, 4.5, 10.0, 12.0}) {
      EXPECT_EQ(PresentationTime::timelineTime(p, t), t);
      EXPECT_FALSE(PresentationTime::card(p, t)) << t;
    }
  }
}

TEST(PresentationTime, OutroAfterAnEmptyTimelineShowsFromTheStart) {
  const DemoProject p = project(0, std::nullopt, card("Thanks", 3));
  EXPECT_EQ(PresentationTime::presentationDuration(p), 3);
  const auto shown = PresentationTime::card(p, 0);
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->card.text, "Thanks");
  EXPECT_EQ(shown->progress, 0);
}

}  // namespace
}  // namespace vx
