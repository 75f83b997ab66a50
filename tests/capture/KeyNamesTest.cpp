#include "capture/KeyNames.h"

#include <gtest/gtest.h>

namespace vx {
namespace {

TEST(KeyNamesTest, KeysAreNamedByTheirFirstLevelKeysym) {
  struct Case {
    std::uint32_t keysym;
    const char* name;
  };
  const Case cases[] = {
      {0xff0d, "\u21A9"},
      {0xff09, "\u21E5"},
      {0x0020, "Space"},
      {0xff08, "\u232B"},
      {0xff1b, "esc"},
      {0xffff, "\u2326"},
      {0xff51, "\u2190"},
      {0xff53, "\u2192"},
      {0xff54, "\u2193"},
      {0xff52, "\u2191"},
      {'a', "A"},
      {'z', "Z"},
      {'1', "1"},
      {';', ";"},
      {0xe9, "\u00C9"},        // eacute
      {0xdf, "SS"},            // ssharp: full upper-casing
      {'i', "I"},              // never the dotted capital, whatever the user's locale
      {0x010003b1, "\u0391"},  // a Unicode keysym: Greek alpha
      {0xffc2, "?"},           // F5
      {0xff8d, "?"},           // KP_Enter
      {0, "?"},                // NoSymbol
      {0x01000007, "?"},       // a control character
      {0x06c6, "?"},           // a legacy national keysym (Cyrillic_ef)
  };
  for (const Case& c : cases) EXPECT_EQ(KeyNames::keyName(c.keysym), c.name) << std::hex << c.keysym;
}

TEST(KeyNamesTest, ModifierKeysIncludeTheLevelAndGroupKeys) {
  for (std::uint32_t keysym : {0xffe1u, 0xffe4u, 0xffe5u, 0xffe7u, 0xffe9u, 0xffeau, 0xffebu, 0xffeeu,
                               0xfe03u, 0xfe11u, 0xff7eu, 0xff7fu}) {
    EXPECT_TRUE(KeyNames::isModifierKey(keysym)) << std::hex << keysym;
  }
  for (std::uint32_t keysym : {0x61u, 0xff0du, 0xfe20u /* ISO_Left_Tab */, 0xffffu, 0xffe0u, 0u}) {
    EXPECT_FALSE(KeyNames::isModifierKey(keysym)) << std::hex << keysym;
  }
}

}  // namespace
}  // namespace vx
