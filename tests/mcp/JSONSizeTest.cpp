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
    // The writer says the same of the compact text while it writes the pretty one.
    std::string pretty;
    EXPECT_EQ(value.appendMeasuredData(pretty, {.pretty = true}), text.size()) << text;
    EXPECT_EQ(pretty, *value.data(true));
  }
}

// Texts are looked at eight bytes a time: a byte to escape or check counts the same wherever it
// falls in such a word, and so does a pretty JSON text held in a string, full of line feeds.
TEST(JSONSize, CountsAStringWhereverItsSpecialBytesFall) {
  const std::string_view specials[] = {"\"",   "\\",       "\n",           "\t",   "\x01",
                                       "\x7F", "\xC3\xA9", "\xE2\x80\xA2", "\xFF", "\xC3"};
  for (const std::string_view special : specials) {
    for (std::size_t at = 0; at < 20; ++at) {
      const std::string text =
          std::string(at, 'a') + std::string(special) + std::string(19 - at, 'b') + "\n\"";
      EXPECT_EQ(JSONSize::ofString(text), JSONValue(text).data()->size()) << at;
    }
  }
  const JSONValue document = JSONValue::object(
      {{"list", JSONValue::array({1.5, "a \"quoted\" word", nullptr})}, {"name", "caf\u00E9 \\ back"}});
  const std::string pretty = *document.data(true);
  EXPECT_EQ(JSONSize::ofString(pretty), JSONValue(pretty).data()->size());
}

}  // namespace
}  // namespace vx
