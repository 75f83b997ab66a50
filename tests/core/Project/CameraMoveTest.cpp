#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/Project/CameraMoveMath.h"

namespace vx {
namespace {

using P = CameraPlacement;

CameraMove move(double time, P placement, std::optional<UnitPoint2> position = std::nullopt) {
  return CameraMove(UUID::random(), time, placement, position, true);
}

const CameraPose kBase{P::bottomRight, std::nullopt};

TEST(CameraMove, InitialiserKeepsTimeAndPositionInRange) {
  const CameraMove m(UUID::random(), -2, P::top, UnitPoint2{1.5, -0.5});
  EXPECT_EQ(m.time, 0);
  EXPECT_EQ(m.position, (UnitPoint2{1, 0}));
  EXPECT_EQ(CameraMove(UUID::random(), std::nan(""), P::top).time, 0);
  EXPECT_EQ(m.pose(), (CameraPose{P::top, UnitPoint2{1, 0}}));
}

TEST(CameraPoseBlend, ClampsAndOnlyAFinishedGlideIsSteady) {
  const CameraPose a{P::topLeft, std::nullopt};
  EXPECT_EQ(CameraPoseBlend(a, kBase, 3).progress, 1);
  EXPECT_EQ(CameraPoseBlend(a, kBase, -1).progress, 0);
  EXPECT_TRUE(CameraPoseBlend::steady(a).isSteady());
  EXPECT_EQ(CameraPoseBlend::steady(a), CameraPoseBlend(a, a, 1));
  EXPECT_FALSE(CameraPoseBlend(a, a, 0.5).isSteady());
}

TEST(CameraMoveMath, PoseBlendAtATime) {
  const CameraPose topLeft{P::topLeft, std::nullopt};
  const CameraPose free{P::top, UnitPoint2{0.4, 0.1}};
  const std::vector<CameraMove> one = {move(2.0, P::topLeft)};
  const std::vector<CameraMove> two = {move(2.2, P::top, UnitPoint2{0.4, 0.1}), move(2.0, P::topLeft)};
  struct Case {
    const char* name;
    std::vector<CameraMove> moves;
    double t;
    CameraPoseBlend expected;
  };
  const Case cases[] = {
      {"no moves", {}, 7, CameraPoseBlend::steady(kBase)},
      {"before the move", one, 1.9, CameraPoseBlend::steady(kBase)},
      {"a quarter in", one, 2.125, {kBase, topLeft, 0.0625}},
      {"halfway", one, 2.25, {kBase, topLeft, 0.5}},
      {"done", one, 2.5, CameraPoseBlend::steady(topLeft)},
      {"move at 0 applies at once", {move(0, P::topLeft)}, 0, CameraPoseBlend::steady(topLeft)},
      {"glide starts from the unfinished one", two, 2.3, {topLeft, free, 4 * std::pow(0.2, 3)}},
  };
  for (const Case& c : cases) {
    const CameraPoseBlend blend = CameraMoveMath::poseBlend(c.moves, kBase, c.t);
    EXPECT_EQ(blend.from, c.expected.from) << c.name;
    EXPECT_EQ(blend.to, c.expected.to) << c.name;
    EXPECT_NEAR(blend.progress, c.expected.progress, 1e-9) << c.name;
  }
}

TEST(CameraMoveMath, ClampedMoveTimeKeepsClearOfNeighbours) {
  const CameraMove self = move(3, P::top);
  struct Case {
    std::vector<double> others;
    double proposed;
    double expected;
  };
  const Case cases[] = {
      {{2, 5}, 2.2, 2.5}, {{2, 5}, 4.8, 4.5}, {{2, 5}, 3, 3}, {{2, 2.6}, 2.3, 2.5},
      {{}, -1, 0},        {{}, 9.9, 9.5},     {{}, 4, 4},     {{5}, 5, 4.5},
  };
  for (const Case& c : cases) {
    std::vector<CameraMove> moves = {self};
    for (double t : c.others) moves.push_back(move(t, P::left));
    EXPECT_DOUBLE_EQ(CameraMoveMath::clampedMoveTime(moves, self.id, c.proposed, 10), c.expected)
        << c.proposed;
  }
}

TEST(CameraMoveMath, AddReplacesNearbyMovesWithTheHeldPose) {
  const CameraMove near = move(3.04, P::left);
  const CameraMove earlier = move(1, P::topRight, UnitPoint2{0.9, 0.1});
  std::vector<CameraMove> moves = {near, earlier};
  const UUID id = CameraMoveMath::add(moves, 3.0, 10, kBase);
  ASSERT_EQ(moves.size(), 2u);
  EXPECT_EQ(moves[0], earlier);
  EXPECT_EQ(moves[1].id, id);
  EXPECT_EQ(moves[1].time, 3.0);
  EXPECT_EQ(moves[1].pose(), earlier.pose());
  EXPECT_FALSE(moves[1].isAutomatic);

  // Inside a glide the new move holds the pose being glided to.
  std::vector<CameraMove> gliding = {move(2, P::topLeft)};
  CameraMoveMath::add(gliding, 2.1, 10, kBase);
  EXPECT_EQ(gliding[1].placement, P::topLeft);

  std::vector<CameraMove> none;
  CameraMoveMath::add(none, 99, 10, kBase);
  CameraMoveMath::add(none, -5, 10, kBase);
  ASSERT_EQ(none.size(), 2u);
  EXPECT_EQ(none[0].time, 0);
  EXPECT_EQ(none[1].time, 10);
  EXPECT_EQ(none[1].pose(), kBase);
}

TEST(CameraMoveMath, UpsertReusesAMoveWithinReach) {
  std::vector<CameraMove> moves = {move(1, P::left), move(3.05, P::bottomLeft)};
  CameraMoveMath::upsert(moves, 3.0, {1.2, -0.1}, 10);
  ASSERT_EQ(moves.size(), 2u);
  EXPECT_EQ(moves[1].time, 3.05);
  EXPECT_EQ(moves[1].position, (UnitPoint2{1, 0}));
  EXPECT_EQ(moves[1].placement, P::topRight);
  EXPECT_FALSE(moves[1].isAutomatic);
  EXPECT_TRUE(moves[0].isAutomatic);

  CameraMoveMath::upsert(moves, 2.0, {0.1, 0.5}, 10);
  ASSERT_EQ(moves.size(), 3u);
  EXPECT_EQ(moves[1].time, 2.0);
  EXPECT_EQ(moves[1].placement, P::left);
  EXPECT_EQ(moves[1].position, (UnitPoint2{0.1, 0.5}));
}

TEST(CameraMoveMath, RetimePlaceAndRemove) {
  const CameraMove a = move(2, P::left);
  const CameraMove b = move(5, P::right, UnitPoint2{0.8, 0.5});
  std::vector<CameraMove> moves = {a, b};

  CameraMoveMath::retime(moves, b.id, 1.0, 10);  // may not come closer than 0.5 s after nothing, before a
  ASSERT_EQ(moves.size(), 2u);
  EXPECT_EQ(moves[0].id, b.id);
  EXPECT_EQ(moves[0].time, 1.0);
  EXPECT_FALSE(moves[0].isAutomatic);

  CameraMoveMath::retime(moves, b.id, 1.9, 10);
  EXPECT_EQ(moves[0].time, 1.5);

  CameraMoveMath::setPlacement(moves, b.id, P::top);
  EXPECT_EQ(moves[0].pose(), (CameraPose{P::top, std::nullopt}));
  EXPECT_FALSE(moves[0].isAutomatic);

  const std::vector<CameraMove> before = moves;
  CameraMoveMath::retime(moves, UUID::random(), 4, 10);
  CameraMoveMath::setPlacement(moves, UUID::random(), P::left);
  CameraMoveMath::remove(moves, UUID::random());
  EXPECT_EQ(moves, before);

  moves.push_back(moves[0]);
  CameraMoveMath::remove(moves, b.id);
  ASSERT_EQ(moves.size(), 1u);
  EXPECT_EQ(moves[0], a);
}

TEST(CameraMoveJSON, RequiredDefaultedAndMalformedKeys) {
  const std::string id = "E621E1F8-C36C-495A-93FC-0C247A3E6E5F";
  const UUID uuid = *UUID::fromString(id);
  struct Good {
    std::string text;
    CameraMove expected;
  };
  const Good good[] = {
      {R"({"id":")" + id +
           R"(","time":2,"placement":"top","position":{"x":0.25,"y":0.75},"isAutomatic":true})",
       CameraMove(uuid, 2, P::top, UnitPoint2{0.25, 0.75}, true)},
      {R"({"id":")" + id + R"(","time":-1,"position":{"x":1.5,"y":0.5},"extra":0})",
       CameraMove(uuid, 0, P::bottomRight, UnitPoint2{1, 0.5}, false)},
      {R"({"id":")" + id + R"(","time":1,"placement":null,"position":null,"isAutomatic":null})",
       CameraMove(uuid, 1, P::bottomRight)},
  };
  for (const Good& c : good) {
    const auto read = decodeJSON<CameraMove>(c.text);
    ASSERT_TRUE(read) << c.text << ": " << read.error().describe();
    EXPECT_EQ(*read, c.expected) << c.text;
  }
  const auto fresh = decodeJSON<CameraMove>(R"({"time":1})");
  ASSERT_TRUE(fresh);
  EXPECT_NE(fresh->id, UUID{});
  EXPECT_NE(fresh->id, decodeJSON<CameraMove>(R"({"time":1})")->id);

  struct Bad {
    const char* text;
    const char* described;
  };
  const Bad bad[] = {
      {R"({"placement":"top"})", "time: missing"},
      {R"({"time":1,"placement":"middle"})",
       "placement: Cannot initialize CameraPlacement from invalid String value middle"},
      {R"({"time":1,"position":{"x":0.5}})", "position.y: missing"},
      {R"({"time":true})", "time: Expected to decode Double but found bool instead."},
  };
  for (const Bad& c : bad) {
    const auto read = decodeJSON<CameraMove>(c.text);
    ASSERT_FALSE(read) << c.text;
    EXPECT_EQ(read.error().describe(), c.described) << c.text;
  }
}

TEST(CameraMoveJSON, WritesPositionOnlyWhenPresent) {
  const UUID uuid = *UUID::fromString("E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
  EXPECT_EQ(
      encodeJSON(CameraMove(uuid, 2.5, P::left)),
      R"({"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","isAutomatic":false,"placement":"left","time":2.5})");
  const CameraMove placed(uuid, 1, P::top, UnitPoint2{0.5, 0.25}, true);
  EXPECT_EQ(decodeJSON<CameraMove>(*encodeJSON(placed)), placed);
}

}  // namespace
}  // namespace vx
