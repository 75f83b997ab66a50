#include "mcp/Project/ProjectJSON.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "core/Project/ProjectPackage.h"
#include "tests/mcp/Project/AgentProjectFixture.h"

namespace vx {
namespace {

// The tree is the package's text as the protocol's own reader reads it, to the written byte: for a
// full document, and for one whose texts need escapes or are not UTF-8 and whose numbers are at the
// edges of every form (whole, huge, tiny, past 2^53, negative zero).
TEST(ProjectJSONEncode, IsThePackagesTextAsTheProtocolReadsIt) {
  DemoProject awkward = testing::fullDocument();
  awkward.name = std::string("quote \" backslash \\ tab \t nul \0 caf\xC3\xA9 bad \xFF end", 37);
  awkward.assetDurations = {{"\xC3\xA9t\xC3\xA9.mov", 1e-7}, {"B.mov", 1e21}, {"a.mov", 5e-324}};
  awkward.cameraOffset = -0.0;
  awkward.screenSceneChanges = std::vector<double>{1.0 / 3,
                                                   9007199254740993.0,
                                                   123456.789,
                                                   -4,
                                                   1e-5,
                                                   std::numeric_limits<double>::max(),
                                                   0.30000000000000004};
  for (const DemoProject& project : {testing::projectWithEvents(40, 30), awkward}) {
    const JSONValue tree = *ProjectJSON::encode(project);
    const JSONValue read = *JSONValue::parse(*ProjectPackage::encode(project));
    EXPECT_EQ(tree, read);
    EXPECT_EQ(*tree.data(), *read.data());
  }
}

}  // namespace
}  // namespace vx
