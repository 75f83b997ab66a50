#include "mcp/Handler/ArgumentLimits.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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
  return JSONValue::object(
      {{"project_id", "P"}, {"patch", JSONValue::object({{"redactions", JSONValue::array({track})}})}});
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
      EXPECT_EQ(*refused,
                MCPToolError(MCPErrorCode::invalidPatch,
                             "The patch is larger than 4 MB. Send the changes in smaller patches."));
    }
  }
}

JSONValue emptyItems(std::size_t count) {
  return JSONValue(JSONValue::Array(count, JSONValue(JSONValue::Object{})));
}

JSONValue patchCall(JSONValue patch) {
  return JSONValue::object({{"project_id", "P"}, {"patch", std::move(patch)}});
}

// A patch of many small items is refused by its counts before anything of it is merged or read:
// its bytes alone let a million empty zooms through.
TEST(ArgumentLimits, APatchIsBoundedInItemsAsADocumentIs) {
  struct Case {
    JSONValue patch;
    std::string refusal;  // empty: accepted
  };
  const std::vector<Case> table = {
      {JSONValue::object({{"zoomEvents", emptyItems(1'000'000)}}),
       "zoomEvents holds 1000000 items, more than the 10000 a project can hold."},
      {JSONValue::object({{"overlays", emptyItems(10'001)}}),
       "overlays holds 10001 items, more than the 10000 a project can hold."},
      {JSONValue::object({{"zoomEvents", emptyItems(10'000)}}), ""},
      {JSONValue::object({{"captions", JSONValue::object({{"cues", emptyItems(10'001)}})}}),
       "captions.cues holds 10001 items, more than the 10000 a project can hold."},
      {JSONValue::object(
           {{"audioTracks", JSONValue::array({JSONValue(JSONValue::Object{}),
                                              JSONValue::object({{"clips", emptyItems(20'000)}})})}}),
       "audioTracks.1.clips holds 20000 items, more than the 10000 a project can hold."},
      // Lists the document does not bound still count towards the patch's values.
      {JSONValue::object({{"cursor", JSONValue::object({{"junk", emptyItems(600'000)}})}}),
       "The patch holds more than 500000 values. Send the changes in smaller patches."},
  };
  for (const Case& c : table) {
    const auto refused = ArgumentLimits::violation("edit_project", patchCall(c.patch));
    if (c.refusal.empty()) {
      EXPECT_FALSE(refused) << refused->message;
    } else {
      ASSERT_TRUE(refused) << c.refusal;
      EXPECT_EQ(*refused, MCPToolError(MCPErrorCode::invalidPatch, c.refusal));
    }
  }
}

}  // namespace
}  // namespace vx
