#include <gtest/gtest.h>

#include "core/Util/FileURL.h"

namespace vx {
namespace {

TEST(FileURL, FoldersRoundTripWithEscapes) {
  const std::filesystem::path folder = "/home/ana/Data 100%/Vexmara/Recordings/Ü#?/";
  const std::string url = FileURL::fromPath(folder, true);
  EXPECT_EQ(url, "file:///home/ana/Data%20100%25/Vexmara/Recordings/%C3%9C%23%3F/");
  EXPECT_EQ(FileURL::toPath(url), folder);
  EXPECT_EQ(FileURL::fromPath("/r/X", true), "file:///r/X/");
  EXPECT_EQ(FileURL::fromPath("/r/a.mov", false), "file:///r/a.mov");
  EXPECT_EQ(FileURL::toPath("file://localhost/r/X/"), std::filesystem::path("/r/X/"));
}

TEST(FileURL, RefusesWhatIsNoLocalAbsolutePath) {
  for (const char* url :
       {"/r/X/", "http://example.com/r/", "file:r/X", "file://host/r/X", "file:///r/X?q", "file:///r/X#f",
        "file:///r/%", "file:///r/%4", "file:///r/%zz", "file:///r/%00/X", ""}) {
    EXPECT_EQ(FileURL::toPath(url), std::nullopt) << url;
  }
}

}  // namespace
}  // namespace vx
