#include <gtest/gtest.h>

#include <limits>

#include "mcp/JSONSize.h"
#include "mcp/MCPErrorCode.h"
#include "mcp/ToolResult.h"

namespace vx {
namespace {

const std::string& textOf(const JSONValue& result, std::size_t block) {
  return *(*(*result["content"]->asArray())[block]["text"]).asString();
}

TEST(ToolResultTest, OkCarriesTheSummaryThePrettyDataAndTheDataItself) {
  const JSONValue value = JSONValue::object({{"path", "/tmp/a.mp4"}, {"frames", 60}});
  const JSONValue result = ToolResult::ok(value, "");
  EXPECT_EQ(result.asObject()->size(), 3u);
  EXPECT_EQ(textOf(result, 0), "\n\n" + *value.data(true));
  EXPECT_EQ(textOf(result, 0), "\n\n{\n  \"frames\": 60,\n  \"path\": \"/tmp/a.mp4\"\n}");
  EXPECT_EQ(*(*result["content"]->asArray())[0]["type"], JSONValue("text"));
  EXPECT_EQ(*result["structuredContent"], value);
  EXPECT_EQ(*result["isError"], JSONValue(false));

  const JSONValue unwritable =
      ToolResult::ok(JSONValue(std::numeric_limits<double>::quiet_NaN()), "Rendered.");
  EXPECT_EQ(textOf(unwritable, 0), "Rendered.\n\n");
}

// The size it reports is the result's compact text, escapes of the pretty text in it included.
TEST(ToolResultTest, OkMeasuredReportsTheCompactSizeOfTheResult) {
  const JSONValue values[] = {
      JSONValue::object({{"name", "a \"quoted\" caf\u00E9"}, {"at", JSONValue::array({0.25, 12, -3.5e-9})}}),
      JSONValue(std::numeric_limits<double>::infinity()),
      JSONValue::array({}),
  };
  for (const JSONValue& value : values) {
    const ToolResult::Measured measured = ToolResult::okMeasured(value, "Shown \"here\".");
    EXPECT_EQ(measured.bytes, JSONSize::compact(measured.result, SIZE_MAX));
    EXPECT_EQ(measured.result, ToolResult::ok(value, "Shown \"here\"."));
  }
}

// Indentation would take the result beyond what a client reads at once; the data fits without it.
TEST(ToolResultTest, OkWritesCompactTextWhenPrettyTextWouldNotFit) {
  // 120,000 numbers forty levels deep: each takes two bytes, and eighty of indentation.
  JSONValue value(JSONValue::Array(120'000, JSONValue(1)));
  for (int level = 0; level < 40; ++level) value = JSONValue::array({value});
  ASSERT_GT(value.data(true)->size(), ToolResult::kMostBytes);
  const JSONValue result = ToolResult::ok(value, "Big.");
  EXPECT_EQ(textOf(result, 0), "Big.\n\n" + *value.data());
  EXPECT_EQ(*result["structuredContent"], value);
  EXPECT_TRUE(ToolResult::sizeWithinLimit(result));
  EXPECT_EQ(ToolResult::okMeasured(value, "Big.").bytes, ToolResult::sizeWithinLimit(result));
}

TEST(ToolResultTest, FailureCarriesTheCodeAsPrefixAndInStructuredContent) {
  const std::string message = "Another export is running. Wait for it to finish.";
  const JSONValue result = ToolResult::failure(MCPToolError(MCPErrorCode::busy, message));
  EXPECT_EQ(textOf(result, 0), "busy: " + message);
  EXPECT_EQ(*result["structuredContent"], JSONValue::object({{"code", "busy"}, {"message", message}}));
  EXPECT_EQ(*result["isError"], JSONValue(true));
  EXPECT_EQ(textOf(ToolResult::failure(MCPToolError(MCPErrorCode::notRecording, "Nothing is recording.")), 0),
            "not_recording: Nothing is recording.");
}

TEST(ToolResultTest, ImageCarriesBase64PNGThenTheCaption) {
  const std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0xFF};
  const JSONValue result = ToolResult::image(png, "Frame at 2 s.");
  EXPECT_EQ(
      result,
      JSONValue::object({
          {"content",
           JSONValue::array({
               JSONValue::object({{"type", "image"}, {"mimeType", "image/png"}, {"data", "iVBORw0KGgr/"}}),
               JSONValue::object({{"type", "text"}, {"text", "Frame at 2 s."}}),
           })},
          {"isError", false},
      }));
}

TEST(ToolResultTest, ErrorCodesTravelAsSnakeCaseAndReadBackExactly) {
  const std::pair<MCPErrorCode, std::string_view> codes[] = {
      {MCPErrorCode::consentDenied, "consent_denied"},
      {MCPErrorCode::mcpDisabled, "mcp_disabled"},
      {MCPErrorCode::permissionMissing, "permission_missing"},
      {MCPErrorCode::busy, "busy"},
      {MCPErrorCode::notRecording, "not_recording"},
      {MCPErrorCode::notFound, "not_found"},
      {MCPErrorCode::invalidArguments, "invalid_arguments"},
      {MCPErrorCode::invalidPatch, "invalid_patch"},
      {MCPErrorCode::needsVoiceKey, "needs_voice_key"},
      {MCPErrorCode::appUnreachable, "app_unreachable"},
      {MCPErrorCode::interrupted, "interrupted"},
      {MCPErrorCode::failed, "failed"},
  };
  const auto all = allCases<MCPErrorCode>();
  ASSERT_EQ(all.size(), std::size(codes));
  for (std::size_t i = 0; i < all.size(); ++i) {
    EXPECT_EQ(all[i], codes[i].first);
    EXPECT_EQ(rawValue(codes[i].first), codes[i].second);
    EXPECT_EQ(enumFromRaw<MCPErrorCode>(codes[i].second), codes[i].first);
  }
  for (std::string_view unknown : {"Busy", "BUSY", "busy ", "", "notRecording"}) {
    EXPECT_EQ(enumFromRaw<MCPErrorCode>(unknown), std::nullopt) << unknown;
  }
  EXPECT_EQ(MCPToolError(MCPErrorCode::busy, "a"), MCPToolError(MCPErrorCode::busy, "a"));
  EXPECT_NE(MCPToolError(MCPErrorCode::busy, "a"), MCPToolError(MCPErrorCode::failed, "a"));
}

}  // namespace
}  // namespace vx
