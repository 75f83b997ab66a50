#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Metadata/KeystrokeEvent.h"

namespace vx {
namespace {

using Keys = std::vector<std::string>;

const std::string kDot = "\u2022";
const std::string kControl = "\u2303", kOption = "\u2325", kShift = "\u21E7", kCommand = "\u2318";
const std::string kReturn = "\u21A9", kTab = "\u21E5", kLeft = "\u2190";

struct ScrubCase {
  Keys keys;
  bool flagged;
  Keys expected;
  bool shortcut;
};

TEST(KeystrokeEventScrub, KeepsShortcutsAndNamedKeysAndHidesTyping) {
  const ScrubCase cases[] = {
      {{kCommand, "C"}, true, {kCommand, "C"}, true},
      {{kShift, "A"}, true, {kDot}, false},
      {{"A"}, false, {kDot}, false},
      {{kCommand, "C"}, false, {kDot}, false},
      {{kReturn}, false, {kReturn}, false},
      {{kOption, kLeft}, false, {kLeft}, false},
      {{kShift, kTab}, true, {kShift, kTab}, true},
      {{kShift}, true, {kDot}, false},
      {{kCommand}, true, {kCommand}, true},
      {{}, false, {kDot}, false},
      {{}, true, {kDot}, false},
      {{"H", "i"}, false, {kDot}, false},
      {{kShift, kReturn}, false, {kReturn}, false},
      {{"Space"}, true, {"Space"}, false},
      // A stored shortcut is rebuilt, never passed through: modifiers in the order ⌃ ⌥ ⇧ ⌘, each
      // once, then only the last key.
      {{"C", kCommand}, true, {kCommand, "C"}, true},
      {{kCommand, kShift, kOption, kControl, "Z"}, true, {kControl, kOption, kShift, kCommand, "Z"}, true},
      {{kCommand, kCommand, "S"}, true, {kCommand, "S"}, true},
      {{kCommand, "h", "u", "n", "t", "e", "r", "2"}, true, {kCommand, "2"}, true},
      {{kShift, "s", "e", "c", kTab}, true, {kShift, kTab}, true},
      {{kShift, kShift, kTab}, true, {kShift, kTab}, true},
  };
  for (const ScrubCase& c : cases) {
    const auto result = KeystrokeEvent::scrubbed(c.keys, c.flagged);
    EXPECT_EQ(result.keys, c.expected) << ::testing::PrintToString(c.keys) << " flagged " << c.flagged;
    EXPECT_EQ(result.isShortcut, c.shortcut) << ::testing::PrintToString(c.keys) << " flagged " << c.flagged;
    // Reading a scrubbed event scrubs it again; that must change nothing.
    EXPECT_EQ(KeystrokeEvent::scrubbed(result.keys, result.isShortcut), result);
  }
}

TEST(KeystrokeEventScrub, AppliesWhenMadeAndWhenRead) {
  const KeystrokeEvent made(UUID::random(), 1, {kShift, "A"}, true, "org.example.editor");
  EXPECT_EQ(made.keys, Keys{kDot});
  EXPECT_FALSE(made.isShortcut);
  EXPECT_EQ(made.application, "org.example.editor");
  EXPECT_EQ(KeystrokeEvent().keys, Keys{kDot});

  const auto bare = decodeJSON<KeystrokeEvent>(R"({"t":3})");
  ASSERT_TRUE(bare) << bare.error().describe();
  EXPECT_EQ(bare->t, 3);
  EXPECT_EQ(bare->keys, Keys{kDot});
  EXPECT_FALSE(bare->isShortcut);
  EXPECT_FALSE(bare->application);
  const auto again = decodeJSON<KeystrokeEvent>(R"({"t":3})");
  ASSERT_TRUE(again);
  EXPECT_NE(again->id, bare->id);

  const auto typed = decodeJSON<KeystrokeEvent>(
      R"({"t":1,"keys":["\u2318","p","a","s","s"],"isShortcut":true,"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F"})");
  ASSERT_TRUE(typed);
  EXPECT_EQ(typed->keys, (Keys{kCommand, "s"}));
  EXPECT_TRUE(typed->isShortcut);
  EXPECT_EQ(typed->id.uuidString(), "E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
}

TEST(KeystrokeEventJSON, RoundTripsAndRequiresOnlyTheTime) {
  const KeystrokeEvent event(*UUID::fromString("E621E1F8-C36C-495A-93FC-0C247A3E6E5F"), 2.5, {kCommand, "C"},
                             true);
  const auto text = encodeJSON(event);
  ASSERT_TRUE(text);
  EXPECT_EQ(*text,
            R"({"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","isShortcut":true,"keys":["⌘","C"],"t":2.5})");
  EXPECT_EQ(decodeJSON<KeystrokeEvent>(*text), event);

  for (const char* bad :
       {R"({"keys":["A"]})", R"({"t":"1"})", R"({"t":1,"keys":"A"})", R"({"t":1,"keys":[1]})",
        R"({"t":1,"isShortcut":1})", R"({"t":1,"id":"x"})", R"({"t":1,"application":5})"}) {
    EXPECT_FALSE(decodeJSON<KeystrokeEvent>(bad)) << bad;
  }
}

TEST(KeystrokeEventRawKeys, AltGrIsTypingNeverOption) {
  struct Case {
    std::vector<std::string_view> held;
    std::string key;
    Keys raw;
    bool flagged;
    Keys stored;
  };
  const Case cases[] = {
      {{"Super_L"}, "C", {kCommand, "C"}, true, {kCommand, "C"}},
      {{"Shift_R", "Control_L", "Alt_L"},
       "T",
       {kControl, kOption, kShift, "T"},
       true,
       {kControl, kOption, kShift, "T"}},
      {{"Meta_L"}, kLeft, {kOption, kLeft}, true, {kOption, kLeft}},
      {{"Shift_L"}, "A", {kShift, "A"}, true, {kDot}},
      // AltGr+Q types "@" on a German layout; Level 5 and Mode_switch pick characters the same way.
      {{"ISO_Level3_Shift"}, "@", {"@"}, false, {kDot}},
      {{"Mode_switch"}, "Q", {"Q"}, false, {kDot}},
      {{"ISO_Level5_Shift", "Shift_L"}, "X", {kShift, "X"}, true, {kDot}},
      {{"ISO_Level3_Shift"}, kReturn, {kReturn}, false, {kReturn}},
      {{"Caps_Lock", "Control_L", "Control_R"}, "A", {kControl, "A"}, true, {kControl, "A"}},
  };
  for (const Case& c : cases) {
    const auto raw = KeystrokeEvent::rawKeys(c.held, c.key);
    EXPECT_EQ(raw.keys, c.raw) << c.key;
    EXPECT_EQ(raw.isShortcut, c.flagged) << c.key;
    EXPECT_EQ(KeystrokeEvent(UUID{}, 0, raw.keys, raw.isShortcut).keys, c.stored) << c.key;
  }
  for (const char* altGr : {"ISO_Level3_Shift", "ISO_Level3_Latch", "Mode_switch", "ISO_Level5_Shift"}) {
    EXPECT_FALSE(KeystrokeEvent::modifierSymbol(altGr)) << altGr;
  }
}

TEST(KeystrokeEventSets, HoldTheModifiersAndTheTenNamedKeys) {
  EXPECT_EQ(KeystrokeEvent::modifiers().size(), 4u);
  for (const std::string& m : {kControl, kOption, kShift, kCommand})
    EXPECT_TRUE(KeystrokeEvent::modifiers().contains(m));
  EXPECT_EQ(KeystrokeEvent::namedKeys().size(), 10u);
  for (const char* k :
       {"\u21A9", "\u21E5", "Space", "\u232B", "esc", "\u2190", "\u2192", "\u2193", "\u2191", "\u2326"}) {
    EXPECT_TRUE(KeystrokeEvent::namedKeys().contains(k)) << k;
  }
}

}  // namespace
}  // namespace vx
