// One workspace reused for reads and writes of documents of every size gives what fresh room gives:
// nothing of an earlier document shows in a later one.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "core/Util/JSONCoding.h"
#include "core/Util/JSONWorkspace.h"
#include "tests/core/Project/WallpaperFiles.h"

namespace vx::JSONWorkspaceTests {
namespace {

namespace fs = std::filesystem;

using Document = std::map<std::string, std::vector<double>>;

Document sized(std::size_t values, double offset) {
  Document d;
  d["b"] = std::vector<double>(values, 0.5 + offset);
  d["a"] = {offset, 2};
  return d;
}

TEST(JSONWorkspace, ReusedRoomReadsAndWritesAsFreshRoomDoes) {
  JSONWorkspace workspace;
  const std::vector<Document> documents = {sized(3 * JSONWriter::kManyElements, 0),
                                           sized(3, 1),
                                           {},
                                           sized(JSONWriter::kManyElements + 1, 2),
                                           sized(1, 3)};
  for (const Document& d : documents) {
    const std::string fresh = *encodeJSON(d);
    const auto reused = encodeJSON(d, workspace);
    ASSERT_TRUE(reused);
    EXPECT_TRUE(*reused == fresh) << d.size();
    auto parsed = ParsedJSON::parse(fresh, workspace);
    ASSERT_TRUE(parsed);
    EXPECT_TRUE(parsed->decode<Document>() == d);
  }
  // Texts the fast parser refuses, between and after ones it takes.
  for (std::string_view text :
       {"\xEF\xBB\xBF{\"a\":[1]}", "{\"a\":[2,3]}", "{\"a\":[1,]}", "[18446744073709551616]", "{\"b\":[]}"}) {
    const auto fresh = ParsedJSON::parse(text);
    auto reused = ParsedJSON::parse(text, workspace);
    ASSERT_EQ(reused.has_value(), fresh.has_value()) << text;
    if (!fresh) continue;
    const auto freshRead = fresh->decode<Document>();
    const auto reusedRead = reused->decode<Document>();
    ASSERT_EQ(reusedRead.has_value(), freshRead.has_value()) << text;
    if (freshRead) {
      EXPECT_TRUE(*reusedRead == *freshRead) << text;
    } else {
      EXPECT_EQ(reusedRead.error().describe(), freshRead.error().describe()) << text;
    }
  }
}

TEST(JSONWorkspace, ReadsWholeFilesIntoItsBufferAndParsesThemInPlace) {
  testing::ScratchFolder scratch;
  JSONWorkspace workspace;
  const fs::path file = scratch.path() / "doc.json";
  for (const Document& d : {sized(100000, 0), sized(2, 1), Document{}}) {
    const std::string text = *encodeJSON(d);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
    const auto read = workspace.readFile(file);
    ASSERT_TRUE(read);
    EXPECT_TRUE(*read == text);
    auto parsed = ParsedJSON::parse(*read, workspace);
    ASSERT_TRUE(parsed);
    EXPECT_TRUE(parsed->decode<Document>() == d);
  }
  const auto missing = workspace.readFile(scratch.path() / "none.json");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), std::errc::no_such_file_or_directory);
}

}  // namespace
}  // namespace vx::JSONWorkspaceTests
