#include "render/Privacy/FrameTextRecognition.h"

#include <gtest/gtest.h>

#include "core/Privacy/SensitiveText.h"
#include "support/RedactionFixture.h"

namespace vx {
namespace {

using namespace RedactionScanner;

const std::vector<std::uint8_t> kReadingKey(32, 9);

// A line whose characters are each `unit` pixels wide, from `x`.
RecognizedLine boxedLine(std::string text, double x, double y, double unit = 10, double height = 20) {
  RecognizedLine line{text, {x, y, unit * static_cast<double>(text.size()), height}, {}};
  for (std::size_t i = 0; i < text.size(); ++i)
    line.unitBoxes.push_back({x + unit * static_cast<double>(i), y, unit, height});
  return line;
}

TEST(FrameTextRecognition, MinimumTextHeightIsScaledToTheBand) {
  EXPECT_FLOAT_EQ(bandTextHeight(0.006f, Band::whole()), 0.006f);
  EXPECT_FLOAT_EQ(bandTextHeight(0.006f, {0.4, 0.5}), 0.06f);
  EXPECT_FLOAT_EQ(bandTextHeight(0.006f, {0.4, 0.402}), 0.6f) << "a band lower than 0.01 counts as 0.01 high";
  EXPECT_FLOAT_EQ(bandTextHeight(0.5f, {0.4, 0.402}), 1.0f);
}

TEST(FrameTextRecognition, MatchBoxesAreCutOutOfTheirWords) {
  const RecognizedLine line = boxedLine("key sk-abc123xyz end", 0, 5);
  struct Case {
    UTF16Range range;
    std::optional<RectF> box;
  };
  const Case cases[] = {
      {{7, 6}, RectF{70, 5, 60, 20}},    // inside a word: nothing of the characters beside it
      {{4, 3}, RectF{40, 5, 30, 20}},    // at the word's start: never beyond it
      {{0, 16}, RectF{0, 5, 160, 20}},   // across words
      {{13, 3}, RectF{130, 5, 30, 20}},  // at the word's end
      {{15, 10}, std::nullopt},          // beyond the text
      {{3, 0}, std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(matchBox(c.range, line), c.box) << c.range.location << "+" << c.range.length;
  const RecognizedLine unboxed{"sk-abc123xyz", {0, 0, 120, 20}, {}};
  EXPECT_FALSE(matchBox({3, 6}, unboxed).has_value());
}

// A value written straight after its name ("NAME=value", one word to the recogniser) is cut at
// the "=": the widening by a character takes in nothing of the name, and the room beside the box
// up to the characters around it goes with the sighting, so that its cover's margin stops there.
TEST(FrameTextRecognition, AValueAfterItsNameTakesNothingOfTheName) {
  RecognizedLine line = boxedLine("API_KEY=sk-abc123xyz9 x", 0, 5);
  line.unitBoxes[7].width = 6;  // the "=" ends 4 pixels before the value's first character
  const UTF16Range value{8, 13};
  EXPECT_EQ(matchBox(value, line), (RectF{76, 5, 134, 20})) << "from the \"=\" to the space after the value";
  const SideRoom room = matchRoom(value, RectF{76, 5, 134, 20}, line, 1000);
  ASSERT_TRUE(room.left && room.right);
  EXPECT_NEAR(*room.left, kNeighbourReach / 1000, 1e-12) << "up to the \"=\", less than a pixel into its box";
  EXPECT_NEAR(*room.right, 0.01 + kNeighbourReach / 1000, 1e-12) << "the space up to the \"x\"";
  EXPECT_EQ(matchRoom({0, 3}, RectF{0, 5, 40, 20}, line, 1000).left, std::nullopt)
      << "nothing stands before the line's first word";

  const SensitiveTextClassifier classifier{RedactionSettings{}};
  const FrameReading reading{classifier, kReadingKey};
  const auto found =
      sightings(std::vector{boxedLine("OPENAI_API_KEY=sk-proj-Xq3vLm9TzR2bW8kNp4Hs7JdY", 0, 5)}, {1000, 500},
                1, reading);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_NEAR(found[0].rect.x, 0.15, 1e-9) << "the key starts after the 15 characters of its name";
  EXPECT_EQ(found[0].room.left, std::optional(kNeighbourReach / 1000));
  EXPECT_EQ(found[0].room.right, std::nullopt);
}

// A value a terminal wrapped at its edge is found on the two lines joined and covered on both; lines
// that do not wrap, and values one line holds whole, are never joined with their neighbour.
TEST(FrameTextRecognition, AValueWrappedOntoTheNextLineIsFoundOnBoth) {
  const SensitiveTextClassifier classifier{RedactionSettings{}};
  const FrameReading reading{classifier, kReadingKey};
  const std::string address = std::string("bob.okafor") + "@example.com";
  const std::string token = std::string("gh") + "p_" + "16C7e42F292c6912E7710c838347Ae178B4a";
  struct Case {
    const char* name;
    std::vector<RecognizedLine> lines;
    std::size_t found;  // sightings of the address
  };
  const Case cases[] = {
      {"wrapped at the screen's edge",
       {boxedLine("Author: Bob <bob.okafor@examp", 0, 0, 1000.0 / 29), boxedLine("le.com> 2025", 0, 24)},
       2},
      {"wrapped at the edge of the widest line around",
       {boxedLine("$ git log -1 --format=%ae", 0, 0), boxedLine("Author: Bob <bob.okafor@examp", 0, 24),
        boxedLine("le.com> 2025", 0, 48)},
       2},
      {"the recogniser cut the row at a gap",
       {boxedLine("$ git log", 0, 0), boxedLine("Author: Bob <bob.okafor@examp", 410, 0),
        boxedLine("le.com>", 0, 24)},
       2},
      {"a shorter line than the one below",
       {boxedLine("bob.okafor@examp", 0, 0), boxedLine("le.com is where mail goes", 0, 24)},
       0},
      {"the next line starts elsewhere",
       {boxedLine("bob.okafor@examp", 840, 0), boxedLine("le.com", 300, 24)},
       0},
      {"the next line is far below", {boxedLine("bob.okafor@examp", 840, 0), boxedLine("le.com", 0, 60)}, 0},
  };
  for (const Case& c : cases) {
    const auto found = sightings(c.lines, {1000, 500}, 1, reading);
    const auto parts = std::count_if(found.begin(), found.end(), [&](const RedactionSighting& s) {
      return s.textHash == SensitiveText::hash(address, kReadingKey);
    });
    EXPECT_EQ(parts, static_cast<std::ptrdiff_t>(c.found)) << c.name;
    if (c.found != 2 || parts != 2) continue;
    // One part on each line: the head up to the first line's end, the tail from the next's start.
    const RecognizedLine& next = c.lines.back();
    const RecognizedLine& first = c.lines[c.lines.size() - 2];
    for (const RedactionSighting& s : found) {
      if (s.textHash != SensitiveText::hash(address, kReadingKey)) continue;
      if (s.rect.y * 500 == first.box.y) {
        EXPECT_NEAR((s.rect.x + s.rect.width) * 1000, first.box.maxX(), 1e-6) << c.name;
      } else {
        EXPECT_EQ(s.rect.y * 500, next.box.y) << c.name;
        EXPECT_NEAR(s.rect.x * 1000, next.box.x, 1e-6) << c.name;
        EXPECT_NEAR(s.rect.width * 1000, 60, 1e-6) << c.name << ": \"le.com\" and nothing of the \">\"";
      }
    }
  }
  // A whole value at a line's end and a word starting the next are two things.
  const auto apart = sightings(
      std::vector{boxedLine("GITHUB_TOKEN=" + token, 0, 0), boxedLine("DATABASE_PASSWORD=x", 0, 24)},
      {1000, 500}, 1, reading);
  ASSERT_EQ(apart.size(), 1u);
  EXPECT_EQ(apart[0].textHash, SensitiveText::hash(token, kReadingKey));
}

TEST(FrameTextRecognition, SightingsCarryTheMatchBoxKindFingerprintAndLabel) {
  const SensitiveTextClassifier classifier{RedactionSettings{}};
  const FrameReading reading{classifier, kReadingKey};
  const std::vector<RecognizedLine> lines = {
      boxedLine("mail alice@example.com now", 100, 50),
      {"alice@example.com", {500, 300, 170, 20}, {}},  // no character boxes: the line's own box
  };
  const auto found = sightings(lines, {1000, 500}, 2.5, reading);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].kind, SensitiveKind::email);
  EXPECT_DOUBLE_EQ(found[0].t, 2.5);
  EXPECT_NEAR(found[0].rect.x, (100 + 50) / 1000.0, 1e-9) << "the address is its word: no wider";
  EXPECT_NEAR(found[0].rect.width, 170 / 1000.0, 1e-9);
  EXPECT_NEAR(found[0].rect.y, 50 / 500.0, 1e-9);
  EXPECT_EQ(found[0].textHash, SensitiveText::hash("alice@example.com", kReadingKey));
  EXPECT_EQ(found[0].label, SensitiveText::label("alice@example.com", SensitiveKind::email));
  EXPECT_EQ(found[1].rect, (NormalizedRect{0.5, 0.6, 0.17, 0.04}));
}

TEST(FrameTextRecognition, ValuesBesideACaptionAreSecrets) {
  const SensitiveTextClassifier classifier{RedactionSettings{}};
  const FrameReading reading{classifier, kReadingKey};
  const auto secretsBeside = [&](std::string caption, std::string value, const FrameReading& r) {
    const std::vector<RecognizedLine> lines = {boxedLine(caption, 60, 760), boxedLine(value, 230, 762)};
    std::vector<RedactionSighting> out;
    for (const auto& s : sightings(lines, {1440, 900}, 1, r))
      if (s.kind == SensitiveKind::secret) out.push_back(s);
    return out;
  };
  const auto found = secretsBeside("Password", "Qr7!mZxhLpwa", reading);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].textHash, SensitiveText::hash("Qr7!mZxhLpwa", kReadingKey));
  EXPECT_NEAR(found[0].rect.x, 230 / 1440.0, 1e-9) << "the value's whole line";
  EXPECT_TRUE(secretsBeside("Password", "hunter 22x", reading).empty()) << "a value with a space";
  EXPECT_TRUE(secretsBeside("Password", "Qr7!m", reading).empty()) << "too short";
  EXPECT_TRUE(secretsBeside("Members", "Qr7!mZxhLpwa", reading).empty()) << "no caption";

  RedactionSettings noSecrets;
  noSecrets.kinds.erase(SensitiveKind::secret);
  const SensitiveTextClassifier without{noSecrets};
  EXPECT_TRUE(secretsBeside("Password", "Qr7!mZxhLpwa", {without, kReadingKey}).empty());

  // A value the classifier already found is not reported twice.
  const std::vector<RecognizedLine> keyed = {boxedLine("API key", 60, 130),
                                             boxedLine(RedactionFixture().items[0].secret, 230, 130)};
  const auto once = sightings(keyed, {1440, 900}, 1, reading);
  ASSERT_EQ(once.size(), 1u);
  EXPECT_EQ(once[0].kind, SensitiveKind::apiKey);
}

TEST(FrameTextRecognition, DigestsMisreadInACharacterOrTwoStayDigests) {
  const std::string digest = "3f9a4c7e2b8d4f6a8c2e9b3d7f3a8c2e6b4d7f9a";
  std::string misread = digest;
  misread[digest.rfind("2e6")] = 'Z';  // for 2
  misread[digest.rfind('f')] = 'F';    // still a hexadecimal digit
  std::string folded = digest;
  folded[digest.rfind('f')] = 'F';
  EXPECT_EQ(foldMisreadDigests("commit " + misread), "commit " + folded);
  std::string thrice = misread;
  thrice[2] = 'S';
  thrice[5] = 'q';
  thrice[7] = 'T';
  EXPECT_EQ(foldMisreadDigests(thrice), thrice) << "three misreads: not a digest";
  const std::string key = RedactionFixture().items[4].secret;
  EXPECT_EQ(foldMisreadDigests("STRIPE_KEY=" + key), "STRIPE_KEY=" + key);
  EXPECT_EQ(foldMisreadDigests("3f9aZc7e"), "3f9aZc7e") << "too short for a digest";
  const SensitiveTextClassifier classifier{RedactionSettings{}};
  EXPECT_TRUE(sightings(std::vector{boxedLine("commit " + misread, 60, 600)}, {1440, 900}, 0,
                        {classifier, kReadingKey})
                  .empty());
}

TEST(FrameTextRecognition, RecognisesTheSecretsOfABandOfARealFrame) {
  const RedactionFixture fixture;
  auto recognizer = makeTextRecognizer();
  ASSERT_TRUE(recognizer.has_value());
  const SensitiveTextClassifier classifier{RedactionSettings{}};
  // The terminal's two lines, at 500 and 540 pixels of 900.
  const auto found = recognise(*fixture.frame(6), {0.54, 0.63}, 6, **recognizer, {classifier, kReadingKey});
  ASSERT_EQ(found.size(), 2u);
  for (const auto& s : found) {
    EXPECT_GE(s.rect.y, 0.54);
    EXPECT_LE(s.rect.y + s.rect.height, 0.63);
  }
  // Each secret lies within a sighting (the recogniser may misread a character, and a key it no
  // longer knows by its vendor prefix is still found as a random secret, with more of the line).
  for (std::size_t i : {4u, 5u}) {
    const NormalizedRect truth = *fixture.normalizedSecretRect(fixture.items[i], 6);
    constexpr double slack = 0.003;
    EXPECT_TRUE(std::any_of(found.begin(), found.end(), [&](const RedactionSighting& s) {
      return s.rect.x <= truth.x + slack && s.rect.x + s.rect.width >= truth.x + truth.width - slack &&
             s.rect.width < 2 * truth.width + 0.1;
    })) << fixture.items[i].name;
  }
}

}  // namespace
}  // namespace vx
