#include "mcp/UI/UIMatch.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace vx {
namespace {

UIElement element(std::string id, std::string role, std::string title, double side = 10,
                  bool enabled = true) {
  return UIElement{std::move(id), std::move(role), std::move(title), UIRect{0, 0, side, side}, enabled};
}

std::optional<std::string> foundID(std::string_view title, std::optional<std::string_view> role,
                                   const std::vector<UIElement>& elements) {
  auto found = UIMatch::find(title, role, elements);
  return found ? std::optional(found->id) : std::nullopt;
}

TEST(UIMatchNormalised, LowerCasesAndCollapsesWhiteSpace) {
  EXPECT_EQ(UIMatch::normalised("  Save \t  As\n"), "save as");
  EXPECT_EQ(UIMatch::normalised("ÉTAT Ünïcode"), "état ünïcode");
  EXPECT_EQ(UIMatch::normalised(" \u00A0 "), "");
}

TEST(UIMatchRoleRank, RanksControlsFirst) {
  EXPECT_EQ(UIMatch::roleRank("Button"), 0);
  EXPECT_EQ(UIMatch::roleRank("CheckBox"), 0);
  EXPECT_EQ(UIMatch::roleRank("SearchField"), 1);
  EXPECT_EQ(UIMatch::roleRank("Row"), 1);
  EXPECT_EQ(UIMatch::roleRank("button"), 2);  // case-sensitive
  EXPECT_EQ(UIMatch::roleRank("StaticText"), 2);
}

TEST(UIMatchFind, ExactBeatsPrefixBeatsContains) {
  const std::vector<UIElement> all = {element("auto", "Button", "Autosave"),
                                      element("as", "Button", "Save As…"), element("save", "Button", "Save")};
  EXPECT_EQ(foundID("save", std::nullopt, all), "save");
  const std::vector<UIElement> noExact(all.begin(), all.begin() + 2);
  EXPECT_EQ(foundID("save", std::nullopt, noExact), "as");
  EXPECT_EQ(foundID("  SAVE  ", std::nullopt, {all[0]}), "auto");
  EXPECT_EQ(foundID("print", std::nullopt, all), std::nullopt);
}

TEST(UIMatchFind, BlankTitleFindsNothing) {
  EXPECT_EQ(foundID(" \t ", std::nullopt, {element("a", "Button", "")}), std::nullopt);
}

TEST(UIMatchFind, TiesBreakOnEnabledThenRoleThenSmallerArea) {
  // Enabled is compared before role.
  EXPECT_EQ(foundID("ok", std::nullopt, {element("b", "Button", "OK", 10, false), element("r", "Row", "OK")}),
            "r");
  EXPECT_EQ(foundID("ok", std::nullopt, {element("r", "Row", "OK"), element("b", "Button", "OK")}), "b");
  EXPECT_EQ(
      foundID("ok", std::nullopt, {element("big", "Button", "OK", 20), element("small", "Button", "OK", 5)}),
      "small");
  EXPECT_EQ(
      foundID("ok", std::nullopt, {element("first", "Button", "OK"), element("second", "Button", "OK")}),
      "first");
  // A better score wins whatever the rest.
  EXPECT_EQ(
      foundID("ok", std::nullopt, {element("p", "Button", "OK then"), element("e", "Text", "ok", 50, false)}),
      "e");
}

TEST(UIMatchFind, RoleFiltersByNormalisedRoleWithoutItsPrefix) {
  const std::vector<UIElement> all = {element("row", "Row", "Delete"),
                                      element("button", "Button", "Delete", 50)};
  EXPECT_EQ(foundID("delete", "AXButton", all), "button");
  EXPECT_EQ(foundID("delete", "Button ", all), "button");
  EXPECT_EQ(foundID("delete", "row", all), "row");
  EXPECT_EQ(foundID("delete", "Tab", all), std::nullopt);
  // Only a leading "ax" is removed.
  EXPECT_EQ(foundID("delete", "Buttonax", all), std::nullopt);
}

TEST(UIMatchSuggestions, DistinctNonEmptyTitlesInOrderUpToTheLimit) {
  const std::vector<UIElement> all = {element("1", "Button", "A"), element("2", "Button", ""),
                                      element("3", "Button", "B"), element("4", "Button", "A"),
                                      element("5", "Button", "C"), element("6", "Button", "a")};
  EXPECT_EQ(UIMatch::suggestions(all, 2), (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(UIMatch::suggestions(all, 10), (std::vector<std::string>{"A", "B", "C", "a"}));
  EXPECT_TRUE(UIMatch::suggestions(all, 0).empty());
}

}  // namespace
}  // namespace vx
