// The bytes of whole documents, held against what the writer made when these fixtures were taken:
// a new writer must make the same files, to the byte, and keep the JSON library's forms (sorted
// keys, no white space, its shortest round-trip numbers).
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "bench/support/HourLongProject.h"
#include "core/Project/DemoProject.h"
#include "core/Project/DemoProjectFixture.h"
#include "core/Project/ProjectPackage.h"
#include "core/Util/JSONWorkspace.h"

namespace vx::DocumentBytesTests {
namespace {

// Random identities made while building a document are renumbered in the order the text shows them,
// so that the fixtures hold however the identities fell.
std::string withNumberedIdentities(std::string text) {
  const auto isHex = [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); };
  constexpr std::size_t kLength = 36;
  std::uint64_t next = 0;
  for (std::size_t i = 0; i + kLength + 2 <= text.size(); ++i) {
    if (text[i] != '"' || text[i + kLength + 1] != '"') continue;
    bool identity = true;
    for (std::size_t k = 0; k < kLength && identity; ++k) {
      const char c = text[i + 1 + k];
      identity = (k == 8 || k == 13 || k == 18 || k == 23) ? c == '-' : isHex(c);
    }
    if (!identity) continue;
    const std::string number = fmt::format("{:032X}", ++next);
    const std::string numbered = fmt::format("{}-{}-{}-{}-{}", number.substr(0, 8), number.substr(8, 4),
                                             number.substr(12, 4), number.substr(16, 4), number.substr(20));
    text.replace(i + 1, kLength, numbered);
    i += kLength + 1;
  }
  return text;
}

std::uint64_t fnv1a(std::string_view bytes) {
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  for (char c : bytes) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001b3ULL;
  }
  return hash;
}

// Values at the edges of every form the writer has: escapes and text that is not UTF-8, keys that
// sort differently by bytes than by letters, numbers that are whole or not, tiny, huge, negative
// zero, floats widened, and pointer samples of every shape.
DemoProject awkwardDocument() {
  DemoProject p = testing::fullDocument();
  p.name = std::string("quote \" backslash \\ tab \t nul \0 bell \x07 caf\xC3\xA9 bad \xFF end", 48);
  p.assetDurations = {{"\xC3\xA9t\xC3\xA9.mov", 1e-7}, {"B.mov", 1e21}, {"a.mov", 5e-324}, {"", 0.1}};
  p.cameraOffset = -0.0;
  p.screenSceneChanges = std::vector<double>{1.0 / 3,
                                             2.5e-10,
                                             9007199254740993.0,
                                             123456.789,
                                             -4,
                                             1e-5,
                                             std::numeric_limits<double>::max(),
                                             0.30000000000000004};
  p.metadata.cursorSamples = CowVector<CursorSample>({{1.0 / 3, {0.123456789, 2.0 / 3}, CursorKind::iBeam},
                                                      {-0.00004, {-0.0, 1e-9}},
                                                      {7200.00005, {1.5, -0.333335}, CursorKind::text},
                                                      {1e9 / 7, {0.99999999, 1e-5}}});
  p.metadata.micLevels = CowVector<float>({0.1f, 1.0f / 3, 1e-8f, 0.0f, -0.0f, 16777217.0f});
  p.metadata.keystrokes = CowVector<KeystrokeEvent>(
      {KeystrokeEvent(UUID::random(), 0.1, {"\xE2\x8C\x83", "\"", "\\", "\n"}, false)});
  return p;
}

DemoProject stamped(DemoProject p) {
  p.createdAt = testing::fixtureDate(1'700'000'000'125);
  p.modifiedAt = testing::fixtureDate(1'700'000'360'500);
  return p;
}

struct Fixture {
  const char* name;
  DemoProject (*make)();
  std::size_t bytes;
  std::uint64_t digest;
};

const Fixture kFixtures[] = {
    {"empty", [] { return stamped(DemoProject{}); }, 2638, 0xc6cb5249be54001cULL},
    {"full", [] { return stamped(testing::fullDocument()); }, 6590, 0x10051973f745371eULL},
    {"awkward", [] { return stamped(awkwardDocument()); }, 6834, 0x6681d143d6b4ce77ULL},
    {"hour", [] { return stamped(bench::hourLongProject()); }, 17015894, 0x057f1b42048c3883ULL},
};

TEST(DocumentBytes, EachDocumentIsWrittenAsTheFixtureWasToTheByte) {
  JSONWorkspace workspace;
  for (const Fixture& fixture : kFixtures) {
    const DemoProject project = fixture.make();
    const auto owned = ProjectPackage::encode(project);
    ASSERT_TRUE(owned) << fixture.name;
    const std::string text = withNumberedIdentities(*owned);
    EXPECT_EQ(text.size(), fixture.bytes) << fixture.name;
    EXPECT_EQ(fnv1a(text), fixture.digest) << fixture.name << fmt::format(" {:#x}", fnv1a(text));
    // The workspace's room, reused from one document to the next, makes the same bytes.
    const auto reused = ProjectPackage::encode(project, workspace);
    ASSERT_TRUE(reused) << fixture.name;
    EXPECT_TRUE(*reused == *owned) << fixture.name;
  }
}

TEST(DocumentBytes, TheJSONLibraryWritesEachDocumentBackUnchanged) {
  // Its tree sorts keys bytewise and writes the numbers it reads in its own forms: a text it writes
  // back unchanged has those forms throughout.
  for (const Fixture& fixture : kFixtures) {
    const auto text = ProjectPackage::encode(fixture.make());
    ASSERT_TRUE(text) << fixture.name;
    const std::string again = nlohmann::json::parse(*text).dump();
    EXPECT_TRUE(again == *text) << fixture.name;
  }
}

}  // namespace
}  // namespace vx::DocumentBytesTests
