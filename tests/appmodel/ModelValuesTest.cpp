#include <gtest/gtest.h>

#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "appmodel/AppModel.h"
#include "appmodel/CameraDirection.h"
#include "appmodel/EditorSelection.h"
#include "appmodel/Observable.h"

namespace vx {
namespace {

TEST(EditorSelection, CaseAndIdMakeTheIdentity) {
  const UUID x = UUID::random();
  const UUID y = UUID::random();
  EXPECT_EQ(EditorSelection::zoom(x), EditorSelection::zoom(x));
  EXPECT_NE(EditorSelection::zoom(x), EditorSelection::zoom(y));
  EXPECT_NE(EditorSelection::zoom(x), EditorSelection::overlay(x));
  EXPECT_NE(EditorSelection::clip(x), EditorSelection::redaction(x));
  EXPECT_EQ(EditorSelection(), EditorSelection::none());
  EXPECT_NE(EditorSelection::camera(), EditorSelection::audio());

  const std::hash<EditorSelection> hash;
  EXPECT_EQ(hash(EditorSelection::zoom(x)), hash(EditorSelection::zoom(x)));
  EXPECT_NE(hash(EditorSelection::zoom(x)), hash(EditorSelection::overlay(x)));
  EXPECT_NE(hash(EditorSelection::background()), hash(EditorSelection::captions()));
}

TEST(CameraDirection, SummaryNamesWhatTheOnDeviceModelDid) {
  CameraDirection direction;
  direction.report.shots = 0;
  direction.notes = {"no transcript"};
  const std::string plain = direction.report.summary();
  EXPECT_EQ(direction.summary(), plain);

  direction.usedOnDeviceAI = true;
  EXPECT_EQ(direction.summary(), plain + " · checked by on-device AI");
  direction.report.refinedByAI = 3;
  EXPECT_EQ(direction.summary(), direction.report.summary() + " · on-device AI refined 3");
}

TEST(LaunchArgument, TheValueAfterTheFirstMatchingFlag) {
  struct Case {
    std::vector<std::string> arguments;
    const char* key;
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {{"/usr/bin/vexmara", "--open", "/p/Demo.recproj"}, "--open", "/p/Demo.recproj"},
      {{"/usr/bin/vexmara", "--open"}, "--open", std::nullopt},
      {{"/usr/bin/vexmara", "--open", "--shots"}, "--open", "--shots"},
      {{"/usr/bin/vexmara", "--Open", "/p"}, "--open", std::nullopt},
      {{"/usr/bin/vexmara", "--open", "/first", "--open", "/second"}, "--open", "/first"},
      {{"/usr/bin/vexmara", "--shots"}, "--open", std::nullopt},
      {{}, "--open", std::nullopt},
      {{"--open", "/x", "--open"}, "--open", "/x"},
  };
  for (const Case& c : cases) EXPECT_EQ(AppModel::launchArgument(c.arguments, c.key), c.expected) << c.key;
}

TEST(SuggestedName, DemoAndTheLocalDateAndTime) {
  std::tm local{};
  local.tm_year = 2025 - 1900;
  local.tm_mon = 2;
  local.tm_mday = 14;
  local.tm_hour = 9;
  local.tm_min = 26;
  local.tm_sec = 53;
  local.tm_isdst = -1;
  const Date date =
      std::chrono::system_clock::from_time_t(std::mktime(&local)) + std::chrono::milliseconds(700);
  EXPECT_EQ(AppModel::suggestedName(date), "Demo 2025-03-14 at 09.26.53");
}

TEST(Observable, EqualAssignmentsAreSilentUnlessTheFieldAlwaysTells) {
  Observable<int> compared{1};
  Observable<int, ObserveRule::always> always{1};
  int comparedHeard = 0;
  int alwaysHeard = 0;
  int assignments = 0;
  auto a = compared.subscribe([&](const int&) { ++comparedHeard; });
  auto b = always.subscribe([&](const int&) { ++alwaysHeard; });
  compared.setAssignmentHook([&](const int&) { ++assignments; });

  compared.set(1);
  always.set(1);
  EXPECT_EQ(comparedHeard, 0);
  EXPECT_EQ(alwaysHeard, 1);
  EXPECT_EQ(assignments, 1);

  compared.set(2);
  compared.modify([](int& v) { v += 0; });
  compared.mutate([](int&) {});
  EXPECT_EQ(comparedHeard, 2);  // the change, and the in-place mutation
  EXPECT_EQ(assignments, 4);

  a.reset();
  compared.set(3);
  EXPECT_EQ(comparedHeard, 2);
  EXPECT_EQ(compared.observerCount(), 0u);
}

TEST(Observable, ASubscriptionMayOutliveItsField) {
  Subscription kept;
  {
    Observable<int> field;
    kept = field.subscribe([](const int&) {});
  }
  kept.reset();
}

}  // namespace
}  // namespace vx
