#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/Util/EnumTable.h"
#include "mcp/UI/UIAction.h"
#include "mcp/UI/UIRect.h"

namespace vx {
namespace {

TEST(UIRectJSON, RoundsHalvesAwayFromZero) {
  const UIRect rect{2.5, -2.5, 10.49, 0.5};
  EXPECT_EQ(rect.json(), JSONValue::object({{"x", 3}, {"y", -3}, {"width", 10}, {"height", 1}}));
  EXPECT_EQ(*rect.json().data(), R"({"height":1,"width":10,"x":3,"y":-3})");
}

TEST(UIRectMeasures, CenterAndArea) {
  const UIRect rect{10, 20, 30, 40};
  EXPECT_EQ(rect.center(), (UIPoint{25, 40}));
  EXPECT_DOUBLE_EQ(rect.area(), 1200);
}

TEST(UIMouseButtonRaw, ReadsOnlyItsTwoNames) {
  EXPECT_EQ(enumFromRaw<UIMouseButton>("right"), UIMouseButton::right);
  EXPECT_EQ(enumFromRaw<UIMouseButton>("left"), UIMouseButton::left);
  EXPECT_EQ(enumFromRaw<UIMouseButton>("middle"), std::nullopt);
  EXPECT_EQ(enumFromRaw<UIMouseButton>("Left"), std::nullopt);
  EXPECT_EQ(std::hash<UIMouseButton>{}(UIMouseButton::left), std::hash<std::string_view>{}("left"));
}

TEST(UIActionEquality, SameCaseAndData) {
  EXPECT_EQ(UIAction::scroll(std::nullopt, 10, 0, 0.3), UIAction::scroll(std::nullopt, 10, 0, 0.3));
  EXPECT_NE(UIAction::scroll(std::nullopt, 10, 0, 0.3), UIAction::scroll(UIPoint{0, 0}, 10, 0, 0.3));
  EXPECT_NE(UIAction::click({1, 2}, UIMouseButton::left, 1, 0.2),
            UIAction::click({1, 2}, UIMouseButton::right, 1, 0.2));
  EXPECT_NE(UIAction::type("a"), UIAction::keys({KeyCombo{0, 0}}));
}

}  // namespace
}  // namespace vx
