#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "core/Project/SubRip.h"
#include "tests/core/Project/WallpaperFiles.h"
#include "tests/support/MovieProbe.h"

namespace vx::SubRipTests {
namespace {

CaptionCue cue(double start, double duration, std::string text) {
  CaptionCue c(UUID::random(), start, duration, std::move(text), {});
  c.duration = duration;  // keep negative durations, as a read does
  return c;
}

struct Block {
  std::string number, timing, text;
  bool operator==(const Block&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Block& b) {
  return os << '[' << b.number << " | " << b.timing << " | " << b.text << ']';
}

// A line without its end, LF or CRLF (FFmpeg writes CRLF).
bool readLine(std::istream& in, std::string& line) {
  if (!std::getline(in, line)) return false;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

// The strict reading of the form: a block is a number line, a timing line and text lines, and the
// first empty line ends it.
std::vector<Block> strictBlocks(const std::string& document) {
  std::vector<Block> blocks;
  std::istringstream in(document);
  std::string line;
  while (readLine(in, line)) {
    if (line.empty()) continue;
    Block b{line, "", ""};
    readLine(in, b.timing);
    bool first = true;
    while (readLine(in, line) && !line.empty()) {
      b.text += (first ? "" : "\n") + line;
      first = false;
    }
    blocks.push_back(b);
  }
  return blocks;
}

TEST(SubRipTimestamp, RoundsToMillisecondsAndCarries) {
  const struct {
    double seconds;
    const char* text;
  } cases[] = {
      {0, "00:00:00,000"},         {3.7, "00:00:03,700"},
      {3661.5, "01:01:01,500"},    {0.0004, "00:00:00,000"},
      {0.0005, "00:00:00,001"},    {-2, "00:00:00,000"},
      {360000, "100:00:00,000"},   {59.9999, "00:01:00,000"},
      {3599.9996, "01:00:00,000"}, {std::numeric_limits<double>::quiet_NaN(), "00:00:00,000"},
  };
  for (const auto& c : cases) EXPECT_EQ(SubRip::timestamp(c.seconds), c.text) << c.seconds;
}

TEST(SubRipDocument, NumbersCuesByStartAndShiftsThemByTheIntro) {
  const std::vector<CaptionCue> cues = {cue(5, 1, "second"), cue(1.2, 0.5, "first"), cue(5, 2, "third"),
                                        cue(8, -1, "backwards")};
  EXPECT_EQ(SubRip::document(cues, 2.5),
            "1\n00:00:03,700 --> 00:00:04,200\nfirst\n\n"
            "2\n00:00:07,500 --> 00:00:08,500\nsecond\n\n"
            "3\n00:00:07,500 --> 00:00:09,500\nthird\n\n"
            "4\n00:00:10,500 --> 00:00:10,500\nbackwards\n\n");
  EXPECT_EQ(cues.front().text, "second");  // the caller's list keeps its order
}

TEST(SubRipDocument, EmptyCuesAndAnEmptyList) {
  EXPECT_EQ(SubRip::document({}, 2), "");
  const std::vector<CaptionCue> cues = {cue(0, 1, "")};
  EXPECT_EQ(SubRip::document(cues, 0), "1\n00:00:00,000 --> 00:00:01,000\n\n\n");
}

TEST(SubRipDocument, BlankLinesInsideATextCannotEndItsCue) {
  const struct {
    const char* stored;
    const char* written;
  } cases[] = {
      {"Hello\nworld", "Hello\nworld"},
      {"Hello\n\nworld", "Hello\nworld"},
      {"Hello\n \t\n\nworld", "Hello\nworld"},
      {"\nleading", "leading"},
      {"trailing\n\n", "trailing"},
      {"Windows\r\n\r\nline ends\rtoo", "Windows\nline ends\ntoo"},
  };
  for (const auto& c : cases) {
    const std::vector<CaptionCue> cues = {cue(1, 1, c.stored), cue(3, 1, "next")};
    const std::string document = SubRip::document(cues, 0);
    EXPECT_EQ(document.find('\r'), std::string::npos);
    EXPECT_EQ(strictBlocks(document), (std::vector<Block>{{"1", "00:00:01,000 --> 00:00:02,000", c.written},
                                                          {"2", "00:00:03,000 --> 00:00:04,000", "next"}}))
        << c.stored;
  }
}

// FFmpeg's reader takes the file back: every cue that has text, in start order, with its times.
TEST(SubRipDocument, FFmpegReadsTheFileBack) {
  const std::vector<CaptionCue> cues = {cue(3725.25, 1.5, "Über eine Stunde später"),
                                        cue(0.5, 1.25, "Two lines,\n\nkept apart"), cue(2, 0.75, ""),
                                        cue(0, 0.4, "Hello")};
  testing::ScratchFolder folder;
  ASSERT_FALSE(folder.path().empty());
  const auto file = folder.path() / "captions.srt";
  std::ofstream(file, std::ios::binary) << SubRip::document(cues, 1);

  const std::string read =
      testing::runCommand("ffmpeg -nostdin -v error -i " + testing::quoted(file) + " -f srt - 2>&1");
  EXPECT_EQ(strictBlocks(read), (std::vector<Block>{
                                    {"1", "00:00:01,000 --> 00:00:01,400", "Hello"},
                                    {"2", "00:00:01,500 --> 00:00:02,750", "Two lines,\nkept apart"},
                                    {"3", "01:02:06,250 --> 01:02:07,750", "Über eine Stunde später"},
                                }))
      << read;
}

std::string withoutWordJoiners(std::string text) {
  for (std::size_t at; (at = text.find("\xE2\x81\xA0")) != std::string::npos;) text.erase(at, 3);
  return text;
}

// Cue text comes from agents too: a timing line, a cue number or an arrow in it stays text of its
// cue for FFmpeg's reader, and reads as it was stored once the invisible word joiners are left out.
TEST(SubRipDocument, TimingLinesAndNumbersInATextStayInItsCue) {
  const std::string injected =
      "Look here\n00:00:05,000 --> 00:00:06,000\n  2\n 00:00:07,000 --> 00:00:08,000\n"
      "+00:00:09,000 --> 00:00:10,000\n3 apples --> 2 pears\n-- a dash";
  const std::vector<CaptionCue> cues = {cue(1, 1, injected), cue(3, 1, "next")};
  const std::string document = SubRip::document(cues, 0);
  const auto blocks = strictBlocks(document);
  ASSERT_EQ(blocks.size(), 2u) << document;
  EXPECT_EQ(withoutWordJoiners(blocks[0].text), injected);
  EXPECT_EQ(blocks[0].text.find("-->"), std::string::npos);

  testing::ScratchFolder folder;
  ASSERT_FALSE(folder.path().empty());
  const auto file = folder.path() / "captions.srt";
  std::ofstream(file, std::ios::binary) << document;
  const std::string read =
      testing::runCommand("ffmpeg -nostdin -v error -i " + testing::quoted(file) + " -f srt - 2>&1");
  const auto back = strictBlocks(read);
  ASSERT_EQ(back.size(), 2u) << read;
  EXPECT_EQ(back[0].timing, "00:00:01,000 --> 00:00:02,000");
  EXPECT_EQ(withoutWordJoiners(back[0].text), injected) << read;
  EXPECT_EQ(back[1], (Block{"2", "00:00:03,000 --> 00:00:04,000", "next"}));
}

}  // namespace
}  // namespace vx::SubRipTests
