#include "mcp/Handler/ArgumentLimits.h"

#include <gtest/gtest.h>

#include <string>

#include "core/Util/UUID.h"

namespace vx {
namespace {

// An edit_project call setting one redaction track with `count` keyframes, and its patch's size.
JSONValue keyframePatch(std::size_t count) {
  JSONValue::Array keyframes;
  keyframes.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    keyframes.push_back(JSONValue::object(
        {{"t", static_cast<double>(i) / 5000},
         {"rect", JSONValue::object({{"x", 0.125}, {"y", 0.25}, {"width", 0.375}, {"height", 0.0625}})}}));
  }
  const JSONValue track = JSONValue::object({{"id", UUID::random().uuidString()},
                                             {"kind", "custom"},
                                             {"start", 0},
                                             {"end", 12.5},
                                             {"keyframes", JSONValue(std::move(keyframes))}});
  return JSONValue::object({{"project_id", "P"},
                            {"patch", JSONValue::object({{"redactions", JSONValue::array({track})}})}});
}

// Numbers count the digits they are written with, so keyframe patches of several megabytes pass;
// past 4 MB of real text a patch is still refused.
TEST(ArgumentLimits, APatchTakesWhatItsTextTakes) {
  struct Case {
    std::size_t keyframes;
    double megabytes;  // of the patch's compact text, at least
    bool accepted;
  };
  for (const Case c : {Case{36'000, 2.5, true}, Case{52'000, 3.6, true}, Case{62'000, 4.2, false}}) {
    const JSONValue arguments = keyframePatch(c.keyframes);
    const std::size_t bytes = (*arguments["patch"]).data()->size();
    EXPECT_GT(static_cast<double>(bytes), c.megabytes * 1e6) << c.keyframes;
    const auto refused = ArgumentLimits::violation("edit_project", arguments);
    EXPECT_EQ(!refused, c.accepted) << bytes;
    if (refused) {
      EXPECT_EQ(*refused, MCPToolError(MCPErrorCode::invalidPatch,
                                       "The patch is larger than 4 MB. Send the changes in smaller patches."));
    }
  }
}

}  // namespace
}  // namespace vx
