#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "capture/ReferenceDate.h"
#include "capture/SegmentWriter.h"

namespace vx {
namespace {

namespace fs = std::filesystem;
using Manifest = SegmentWriter::Manifest;
using Segment = SegmentWriter::Segment;

Manifest sample() {
  Manifest m;
  m.recordingID = *UUID::fromString("e621e1f8-c36c-495a-93fc-0c247a3e6e5f");
  m.createdAt = *ReferenceDate::fromSeconds(787'654'321.5);
  m.width = 1920;
  m.height = 1080;
  m.fps = 60;
  m.segments = {{0, "segment-000.mov", 0, 30.0166}, {2, "segment-002.mov", 60.05, 12.5}};
  m.isComplete = true;
  return m;
}

TEST(SegmentManifestTest, FileFormKeepsFieldOrderReferenceDateAndUpperCaseIdentifier) {
  EXPECT_EQ(sample().toJSON(),
            R"({"recordingID":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","createdAt":787654321.5,"width":1920,)"
            R"("height":1080,"fps":60,"segments":[{"index":0,"fileName":"segment-000.mov","start":0.0,)"
            R"("duration":30.0166},{"index":2,"fileName":"segment-002.mov","start":60.05,"duration":12.5}],)"
            R"("isComplete":true})");
  auto back = Manifest::fromJSON(sample().toJSON());
  ASSERT_TRUE(back) << back.error().describe();
  EXPECT_EQ(*back, sample());
}

TEST(SegmentManifestTest, ReferenceDateCountsFrom2001) {
  EXPECT_EQ(ReferenceDate::seconds(*ISODate::parse("2001-01-01T00:00:10Z")), 10);
  EXPECT_EQ(ReferenceDate::seconds(*ISODate::parse("2000-12-31T23:59:59Z")), -1);
  EXPECT_FALSE(ReferenceDate::fromSeconds(std::numeric_limits<double>::infinity()));
  EXPECT_FALSE(ReferenceDate::fromSeconds(1e300));
  // Beyond the clock's nanoseconds (about 1678–2261), never wrapped round to another date.
  EXPECT_FALSE(ReferenceDate::fromSeconds(1e10));
  EXPECT_FALSE(ReferenceDate::fromSeconds(-1e11));
  EXPECT_EQ(ISODate::format(*ReferenceDate::fromSeconds(8e9)), "2254-07-06T14:13:20.000Z");
}

TEST(SegmentManifestTest, EveryKeyIsRequiredAndMustHaveItsType) {
  const std::string good =
      R"({"recordingID":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","createdAt":1,"width":2,"height":2,"fps":30,)"
      R"("segments":[{"index":0,"fileName":"segment-000.mov","start":0,"duration":1}],"isComplete":false,)"
      R"("unknown":"ignored"})";
  ASSERT_TRUE(Manifest::fromJSON(good));
  struct Case {
    std::string from, to;
  };
  const Case cases[] = {
      {R"("isComplete":false,)", ""},
      {R"("recordingID":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F",)", ""},
      {R"("createdAt":1,)", ""},
      {R"("createdAt":1,)", R"("createdAt":"2001-01-01T00:00:01Z",)"},
      {R"("width":2,)", ""},
      {R"("width":2,)", R"("width":2.5,)"},
      {R"("height":2,)", R"("height":null,)"},
      {R"("fps":30,)", R"("fps":"30",)"},
      {R"("segments":[{"index":0,"fileName":"segment-000.mov","start":0,"duration":1}],)", ""},
      {R"("index":0,)", ""},
      {R"("fileName":"segment-000.mov",)", ""},
      {R"("start":0,)", ""},
      {R"(,"duration":1)", ""},
      {R"("recordingID":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F")", R"("recordingID":"not-a-uuid")"},
  };
  for (const Case& c : cases) {
    std::string text = good;
    const auto at = text.find(c.from);
    ASSERT_NE(at, std::string::npos) << c.from;
    text.replace(at, c.from.size(), c.to);
    EXPECT_FALSE(Manifest::fromJSON(text)) << text;
  }
}

TEST(SegmentManifestTest, SaveReplacesTheFileWholeAndLoadRefusesDamage) {
  const fs::path dir = fs::temp_directory_path() / ("vx-manifest-" + UUID::random().uuidString());
  fs::create_directories(dir);
  const fs::path file = dir / SegmentWriter::kManifestFileName;
  Manifest m = sample();
  ASSERT_TRUE(m.save(file));
  m.isComplete = false;
  m.segments.pop_back();
  ASSERT_TRUE(m.save(file));
  EXPECT_EQ(Manifest::load(file), m);
  struct stat info {};
  ASSERT_EQ(stat(file.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);  // no temporary left

  std::ofstream(file) << m.toJSON().substr(0, 40);
  EXPECT_FALSE(Manifest::load(file));
  EXPECT_FALSE(Manifest::load(dir / "missing.json"));
  EXPECT_FALSE(m.save(dir / "no-such-folder" / "manifest.json"));
  fs::remove_all(dir);
}

TEST(SegmentManifestTest, SegmentFileNamesArePaddedToThreeDigits) {
  EXPECT_EQ(SegmentWriter::segmentFileName(0), "segment-000.mov");
  EXPECT_EQ(SegmentWriter::segmentFileName(42), "segment-042.mov");
  EXPECT_EQ(SegmentWriter::segmentFileName(999), "segment-999.mov");
  EXPECT_EQ(SegmentWriter::segmentFileName(1000), "segment-1000.mov");
}

}  // namespace
}  // namespace vx
