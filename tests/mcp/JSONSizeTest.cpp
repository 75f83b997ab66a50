#include "mcp/JSONSize.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace vx {
namespace {

// The count is the length of the text the writer makes, whatever the value holds.
TEST(JSONSize, CountsTheCompactTextExactly) {
  const JSONValue values[] = {
      JSONValue(),
      JSONValue(true),
      JSONValue(false),
      JSONValue(0),
      JSONValue(-0.0),
      JSONValue(42),
      JSONValue(-9007199254740991.0),
      JSONValue(9007199254740992.0),
      JSONValue(0.1),
      JSONValue(1e308),
      JSONValue(-1.5e-7),
      JSONValue(""),
      JSONValue("plain text that is long enough for the eight-byte steps"),
      JSONValue("quote \" backslash \\ slash / tab \t line\n cr\r bell \x07 del \x7F"),
      JSONValue("caf\u00E9 \U0001F600 \u202E"),
      JSONValue(std::string("not \xFF utf-8 \xC3")),
      JSONValue::array({}),
      JSONValue::object({}),
      JSONValue::array({1, "two", nullptr, JSONValue::array({JSONValue::object({{"k", 3.25}})})}),
      JSONValue::object(
          {{"b", JSONValue::array({0.001, 12.345})}, {"a\"b", "c"}, {"\u00E9", JSONValue::object({})}}),
  };
  for (const JSONValue& value : values) {
    const std::string text = *value.data();
    EXPECT_EQ(JSONSize::compact(value, SIZE_MAX), text.size()) << text;
    EXPECT_EQ(JSONSize::compact(value, text.size()), text.size()) << text;
    EXPECT_EQ(JSONSize::compact(value, text.size() - 1), std::nullopt) << text;
  }
}

}  // namespace
}  // namespace vx
