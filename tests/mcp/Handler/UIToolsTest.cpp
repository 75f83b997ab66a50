// The UI tools: what they ask the backend to do, and what they tell the agent.
#include <gtest/gtest.h>

#include "tests/mcp/Handler/HandlerTestSupport.h"

namespace vx::testing {
namespace {

class UIToolsTest : public HandlerTest {
 protected:
  void SetUp() override {
    backend->uiElementList = {{"e1", "Button", "Save", {10, 20, 81, 21}, true},
                              {"e2", "MenuItem", "Save As…", {0, 30, 80, 20.5}, true},
                              {"e3", "Row", "save as draft", {0, 60, 80, 20}, false},
                              {"e4", "Button", "Open", {0, 90, 80, 20}, true}};
  }
  UIAction lastAction() const { return backend->seen().actions.back(); }
};

TEST_F(UIToolsTest, OpenAppDescribesTheFrontWindowWhenThereIsOne) {
  const JSONValue opened = call("ui_open_app", R"({"app": "TextEdit"})");
  EXPECT_EQ(summaryOf(opened), "TextEdit is in front.");
  EXPECT_EQ(dataOf(opened), JSONValue::object({{"app", "TextEdit"},
                                               {"bundle_id", "org.example.TextEdit"},
                                               {"window", UIRect{10.4, 20.5, 800, 600}.json()}}));
  EXPECT_EQ(dataOf(call("ui_open_app", R"({"app": "Headless"})")),
            JSONValue::object({{"app", "Headless"}, {"bundle_id", "org.example.headless"}}));
}

TEST_F(UIToolsTest, ElementsAreFilteredByWordsAndCutToTheLimit) {
  const JSONValue all = call("ui_elements", R"({"app": "TextEdit", "query": "  Save   As "})");
  EXPECT_EQ(summaryOf(all), "2 of 2 elements in TextEdit");
  const auto& listed = *dataOf(all)["elements"]->asArray();
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(listed[0], JSONValue::object({{"id", "e2"},
                                          {"role", "MenuItem"},
                                          {"title", "Save As…"},
                                          {"frame", UIRect{0, 30, 80, 20.5}.json()}}));
  EXPECT_EQ(*listed[1]["enabled"], JSONValue(false));

  const JSONValue one = call("ui_elements", R"({"app": "TextEdit", "limit": 0})");
  EXPECT_EQ(summaryOf(one), "1 of 4 elements in TextEdit");
  EXPECT_EQ(*dataOf(one)["total"], JSONValue(4));
}

TEST_F(UIToolsTest, ClickByPointTitleOrElement) {
  const JSONValue byPoint = call("ui_click", R"({"x": 10.9, "y": 20.1, "hold": 0})");
  EXPECT_EQ(summaryOf(byPoint), "Clicked (10, 20).");
  EXPECT_EQ(dataOf(byPoint), JSONValue::object({{"clicked", "(10, 20)"}, {"x", 11}, {"y", 20}}));
  EXPECT_EQ(lastAction(), UIAction::click({10.9, 20.1}, UIMouseButton::left, 1, 0.7));

  // The element id wins over the title.
  const JSONValue byElement =
      call("ui_click", R"({"app": "TextEdit", "element": "e4", "title": "Save", "button": "right", "count": 3,
                           "glide": 9})");
  EXPECT_EQ(summaryOf(byElement), "Clicked Button “Open”.");
  EXPECT_EQ(lastAction(), UIAction::click({40, 100}, UIMouseButton::right, 3, 5));

  const JSONValue byTitle = call("ui_click", R"({"app": "TextEdit", "title": "save", "glide": -1})");
  EXPECT_EQ(dataOf(byTitle), JSONValue::object({{"clicked", "Button “Save”"}, {"x", 51}, {"y", 31}}));
  EXPECT_EQ(lastAction(), UIAction::click({50.5, 30.5}, UIMouseButton::left, 1, 0));
}

TEST_F(UIToolsTest, HoldWaitsAfterTheActionWithinItsBounds) {
  struct Case {
    std::string hold;
    double waited;
  };
  const std::vector<Case> cases = {{"", 1},
                                   {R"(, "hold": 0)", 0},
                                   {R"(, "hold": -3)", 0},
                                   {R"(, "hold": "long")", 1},
                                   {R"(, "hold": 600)", 60},
                                   {R"(, "hold": 2.5)", 2.5}};
  for (const Case& c : cases) {
    const double before = clock.secondsSinceStart();
    call("ui_click", R"({"x": 1, "y": 2)" + c.hold + "}");
    EXPECT_DOUBLE_EQ(clock.secondsSinceStart() - before, c.waited) << c.hold;
  }
  // A failed action ends the call without the wait.
  backend->performError = MCPToolError(MCPErrorCode::failed, "The pointer is held by the user.");
  const double before = clock.secondsSinceStart();
  EXPECT_EQ(failureOfCall("ui_click", R"({"x": 1, "y": 2})"),
            (Failure{"failed", "The pointer is held by the user."}));
  EXPECT_EQ(clock.secondsSinceStart(), before);
}

TEST_F(UIToolsTest, ScrollWithAndWithoutATarget) {
  const JSONValue free = call("ui_scroll", R"({"down": 300})");
  EXPECT_EQ(summaryOf(free), "Scrolled.");
  EXPECT_EQ(dataOf(free), JSONValue::object({{"down", 300}, {"right", 0}}));
  EXPECT_EQ(lastAction(), UIAction::scroll(std::nullopt, 300, 0, 0.5));

  EXPECT_EQ(summaryOf(call("ui_scroll", R"({"right": -40, "app": "TextEdit", "title": "Save"})")),
            "Scrolled over Button “Save”.");
  EXPECT_EQ(lastAction(), UIAction::scroll(UIPoint{50.5, 30.5}, 0, -40, 0.5));
}

// 1e19 has no 64-bit integer to become: the point is refused before any conversion.
TEST_F(UIToolsTest, PointsBeyondTheDesktopAreRefusedAndScrollsAreBounded) {
  const Failure outside{"invalid_arguments", "x and y must be within ±32767 screen points."};
  for (const char* point : {R"("x": 1e19, "y": 5)", R"("x": 5, "y": -1e300)", R"("x": 32768, "y": 0)"}) {
    EXPECT_EQ(failureOfCall("ui_click", std::string("{") + point + "}"), outside) << point;
    EXPECT_EQ(failureOfCall("ui_scroll", std::string("{\"down\": 3, ") + point + "}"), outside) << point;
  }
  EXPECT_TRUE(backend->seen().actions.empty());
  EXPECT_EQ(failureOfCall("ui_click", R"({"x": -32767, "y": 32767, "hold": 0})"), Failure{});

  EXPECT_EQ(dataOf(call("ui_scroll", R"({"down": 1e19, "right": -1e19, "hold": 0})")),
            JSONValue::object({{"down", 20000}, {"right", -20000}}));
  EXPECT_EQ(lastAction(), UIAction::scroll(std::nullopt, 20000, -20000, 0.5));
}

TEST_F(UIToolsTest, KeysTypeFirstThenPressOnlyTheTexts) {
  const JSONValue result = call("ui_keys", R"({"text": "héllo 👍🏽", "keys": ["cmd+s", 5, "Return"]})");
  EXPECT_EQ(dataOf(result),
            JSONValue::object({{"typed", 7}, {"pressed", JSONValue::array({"cmd+s", "Return"})}}));
  EXPECT_EQ(summaryOf(result), "Done.");
  const auto actions = backend->seen().actions;
  ASSERT_EQ(actions.size(), 2u);
  EXPECT_EQ(actions[0], UIAction::type("héllo 👍🏽"));
  EXPECT_EQ(actions[1], UIAction::keys({*KeyCombo::parse("cmd+s"), *KeyCombo::parse("return")}));
  EXPECT_DOUBLE_EQ(clock.secondsSinceStart(), 0.5);
}

TEST_F(UIToolsTest, ScreenshotsOfAnAppOrTheMainDisplay) {
  backend->shot = {{1, 2}, {100.7, 50.2, 800, 600}, 1600, 1200};
  const JSONValue shot = call("ui_screenshot", R"({"app": "TextEdit", "max_width": 5000})");
  EXPECT_EQ(
      summaryOf(shot),
      "TextEdit's front window — 1600×1200 px covering screen points x 100, y 50, 800×600. To click a pixel "
      "(px, py): x = 100 + px × 0.500, y = 50 + py × 0.500).");
  call("ui_screenshot", R"({"app": "", "max_width": 10})");
  EXPECT_EQ(backend->seen().shots, (std::vector<std::optional<std::string>>{"TextEdit", std::nullopt}));
  EXPECT_EQ(backend->seen().shotWidths, (std::vector<std::int64_t>{3840, 200}));
}

// A busy 4K screen makes a PNG whose Base64 is more than an agent's client reads at once; it would
// refuse the message and close.
TEST_F(UIToolsTest, AScreenshotTooLargeForTheClientIsRefusedWithItsSize) {
  backend->shot = {std::vector<std::uint8_t>(7 << 20, 0x5A), {0, 0, 3840, 2160}, 3840, 2160};
  EXPECT_EQ(failureOfCall("ui_screenshot", R"({"app": "TextEdit"})"),
            (Failure{"failed",
                     "The result of ui_screenshot would be 9.3 MB, more than the 8.0 MB an agent's client "
                     "reads at once. Ask for less (a smaller max_width, for one)."}));
  backend->shot.png.resize(5 << 20);
  EXPECT_EQ(failureOfCall("ui_screenshot", R"({"app": "TextEdit"})"), Failure{});
}

}  // namespace
}  // namespace vx::testing
