#include "mcp/UI/KeyCombo.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace vx {
namespace {

struct ParseCase {
  std::string text;
  std::optional<KeyCombo> expected;
};

class KeyComboParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(KeyComboParse, ReadsTheShortcut) {
  EXPECT_EQ(KeyCombo::parse(GetParam().text), GetParam().expected) << GetParam().text;
}

constexpr std::uint64_t kCommandShift = KeyCombo::command | KeyCombo::shift;

INSTANTIATE_TEST_SUITE_P(
    Table, KeyComboParse,
    ::testing::Values(ParseCase{"Cmd+Shift+4", KeyCombo{21, 0x120000}},
                      ParseCase{"cmd + shift + 4", KeyCombo{21, kCommandShift}},
                      ParseCase{"  return  ", KeyCombo{36, 0}}, ParseCase{"Enter", KeyCombo{36, 0}},
                      ParseCase{"F5", KeyCombo{96, 0}}, ParseCase{"f12", KeyCombo{111, 0}},
                      ParseCase{"esc", KeyCombo{53, 0}}, ParseCase{"left", KeyCombo{123, 0}},
                      ParseCase{"ctrl+opt+alt+delete", KeyCombo{51, KeyCombo::control | KeyCombo::option}},
                      ParseCase{"⌘+⇧+⌥+⌃+a", KeyCombo{0, 0x1E0000}},
                      ParseCase{"cmd+cmd+s", KeyCombo{1, KeyCombo::command}},
                      ParseCase{"COMMAND+\\", KeyCombo{42, KeyCombo::command}},
                      // A trailing plus names the "=" key with no shift added.
                      ParseCase{"cmd++", KeyCombo{24, KeyCombo::command}}, ParseCase{"++", KeyCombo{24, 0}},
                      ParseCase{"f13", std::nullopt}, ParseCase{"cmd+", std::nullopt},
                      ParseCase{"+a", std::nullopt}, ParseCase{"hyper+a", std::nullopt},
                      ParseCase{"⌘⇧4", std::nullopt}, ParseCase{"", std::nullopt},
                      ParseCase{"   ", std::nullopt}, ParseCase{"cmd", std::nullopt},
                      ParseCase{"shift+cmd+4+5", std::nullopt}));

TEST(KeyComboTables, HoldTheirFixedSizes) {
  EXPECT_EQ(KeyCombo::modifiers().size(), 12u);
  EXPECT_EQ(KeyCombo::keys().size(), 76u);
  EXPECT_EQ(KeyCombo::keys().at("forwarddelete"), 117);
  EXPECT_EQ(KeyCombo::keys().at("f1"), 122);
}

}  // namespace
}  // namespace vx
