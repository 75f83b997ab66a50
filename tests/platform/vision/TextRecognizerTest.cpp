#include "platform/vision/TextRecognizer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "core/Privacy/UTF16Text.h"
#include "platform/text/PaintCanvas.h"

namespace vx {
namespace {

struct PlacedText {
  std::string text;
  double x = 0, y = 0;  // top-left corner of the line
  TextStyle style;
};

TextStyle textFace(FontFamily family, double size, RGBAColor color = {0.11, 0.11, 0.13, 1}) {
  TextStyle s;
  s.family = family;
  s.size = size;
  s.color = color;
  s.alignment = TextAlignment::left;
  return s;
}

PixelBuffer drawTexts(int width, int height, const std::vector<PlacedText>& texts,
                      std::optional<RectF> darkPanel = std::nullopt) {
  auto canvas = PaintCanvas::make(width, height);
  canvas->fillRoundedRect({0, 0, double(width), double(height)}, 0, {0.96, 0.96, 0.97, 1});
  if (darkPanel) canvas->fillRoundedRect(*darkPanel, 0, {0.1, 0.11, 0.14, 1});
  for (const PlacedText& p : texts) canvas->drawText({p.text, p.style, std::nullopt}, {p.x, p.y, 4000, 200});
  return canvas->pixels();
}

// Where the UTF-16 units [from, from + count) of a placed text were drawn, horizontally.
std::pair<double, double> drawnUnitSpan(const PlacedText& p, std::size_t from, std::size_t count) {
  const std::u16string units = UTF16Text::fromUTF8(p.text);
  const auto width = [&](std::size_t n) {
    return TextMeasure::line({UTF16Text::toUTF8(units.substr(0, n)), p.style, std::nullopt}).value().width;
  };
  return {p.x + width(from), p.x + width(from + count)};
}

std::unique_ptr<TextRecognizer> englishRecognizer() {
  auto made = makeTextRecognizer();
  EXPECT_TRUE(made.has_value()) << made.error().message();
  return made ? std::move(*made) : nullptr;
}

const RecognizedLine* lineContaining(const std::vector<RecognizedLine>& lines, std::string_view text) {
  for (const RecognizedLine& line : lines)
    if (line.text.find(text) != std::string::npos) return &line;
  return nullptr;
}

std::string readText(const std::vector<RecognizedLine>& lines) {
  std::string out;
  for (const RecognizedLine& line : lines) out += "[" + line.text + "] ";
  return out;
}

constexpr double kBoxTolerance = 3;  // pixels

TEST(TextRecognizer, ReadsScreenTextWithTheBoxesOfItsCharacters) {
  const std::vector<PlacedText> texts = {
      {"Workspace settings", 60, 48, textFace(FontFamily::system, 30)},
      {"Ops Team", 60, 200, textFace(FontFamily::system, 18)},
      {"ops-team@corp.dev", 300, 200, textFace(FontFamily::system, 18)},
      {"$ git push origin main", 60, 300, textFace(FontFamily::monospaced, 15)},
      {"sk-ant-api03-Xq7Lm2Pz9Rt4Vw8Kb3Nc6Hd1Jf5Gs0Ya", 60, 400, textFace(FontFamily::monospaced, 18)},
  };
  auto reader = englishRecognizer();
  ASSERT_TRUE(reader);
  const auto lines = reader->recognize(drawTexts(1000, 500, texts), {});
  ASSERT_TRUE(lines.has_value());
  for (const PlacedText& p : texts) {
    const RecognizedLine* line = lineContaining(*lines, p.text);
    ASSERT_NE(line, nullptr) << p.text << " not in " << readText(*lines);
    const TextMeasure::LineMetrics metrics = TextMeasure::line({p.text, p.style, std::nullopt}).value();
    EXPECT_EQ(line->unitBoxes.size(), UTF16Text::fromUTF8(line->text).size());
    // The line's box lies on the drawn text, and every word of it on its drawn place.
    EXPECT_NEAR(line->box.x, p.x, kBoxTolerance) << p.text;
    EXPECT_NEAR(line->box.maxX(), p.x + metrics.width, kBoxTolerance) << p.text;
    EXPECT_GE(line->box.y, p.y - kBoxTolerance);
    EXPECT_LE(line->box.maxY(), p.y + metrics.ascent + metrics.descent + kBoxTolerance);
    const std::u16string text = UTF16Text::fromUTF8(p.text);
    const std::u16string read = UTF16Text::fromUTF8(line->text);
    const std::size_t offset = read.find(text);
    for (std::size_t start = 0; start < text.size();) {
      std::size_t end = text.find(u' ', start);
      if (end == std::u16string::npos) end = text.size();
      const auto [left, right] = drawnUnitSpan(p, start, end - start);
      const auto box = line->boxOf(offset + start, end - start);
      ASSERT_TRUE(box.has_value());
      EXPECT_NEAR(box->x, left, kBoxTolerance) << p.text << " word at " << start;
      EXPECT_NEAR(box->maxX(), right, kBoxTolerance) << p.text << " word at " << start;
      start = end + 1;
    }
  }
  // A caption and a value set apart on one row are two lines.
  EXPECT_EQ(lineContaining(*lines, "Ops Team")->text, "Ops Team");
}

// Text in a text field, and a caption beside it: the boxes are the glyphs', not the field's frame.
TEST(TextRecognizer, BoxesFitTheGlyphsNotTheFieldAroundThem) {
  const PlacedText caption{"Password", 20, 42, textFace(FontFamily::system, 15)};
  const PlacedText value{"Tr7ub4dor&3x", 170, 42, textFace(FontFamily::monospaced, 14)};
  const RectF field{160, 35, 200, 31};
  auto canvas = PaintCanvas::make(420, 110);
  canvas->fillRoundedRect({0, 0, 420, 110}, 0, {0.97, 0.97, 0.98, 1});
  canvas->fillRoundedRect(field, 3, {1, 1, 1, 1});
  const PointF c[4] = {
      {field.x, field.y}, {field.maxX(), field.y}, {field.maxX(), field.maxY()}, {field.x, field.maxY()}};
  for (int i = 0; i < 4; ++i) canvas->strokeLine(c[i], c[(i + 1) % 4], 1.5, {0.55, 0.55, 0.6, 1});
  for (const PlacedText& p : {caption, value})
    canvas->drawText({p.text, p.style, std::nullopt}, {p.x, p.y, 400, 40});
  auto reader = englishRecognizer();
  ASSERT_TRUE(reader);
  const auto lines = reader->recognize(canvas->pixels(), {});
  ASSERT_TRUE(lines.has_value());
  for (const PlacedText& p : {caption, value}) {
    const RecognizedLine* line = lineContaining(*lines, p.text);
    ASSERT_NE(line, nullptr) << p.text << " not in " << readText(*lines);
    const TextMeasure::LineMetrics metrics = TextMeasure::line({p.text, p.style, std::nullopt}).value();
    const auto glyphs = line->boxOf(0, UTF16Text::fromUTF8(line->text).size());
    ASSERT_TRUE(glyphs);
    for (const RectF& box : {line->box, *glyphs}) {
      EXPECT_GE(box.y, p.y - kBoxTolerance) << p.text;
      EXPECT_LE(box.maxY(), p.y + metrics.ascent + metrics.descent + kBoxTolerance) << p.text;
    }
  }
}

TEST(TextRecognizer, ReadsLightTextOnDarkPanelsWithItsUnderscores) {
  const std::vector<PlacedText> texts = {
      {"STRIPE_KEY=sk_live_4eC39HqLyjWDarjtT1zdp7dc", 724, 70,
       textFace(FontFamily::monospaced, 16, {0.92, 0.92, 0.92, 1})},
      {"DATABASE_URL=postgres://admin:h7x2k9q4m1z@db.internal:5432/app", 724, 110,
       textFace(FontFamily::monospaced, 16, {0.92, 0.92, 0.92, 1})},
      {"Build complete! (22.79 secs)", 60, 70, textFace(FontFamily::monospaced, 16)},
  };
  auto reader = englishRecognizer();
  ASSERT_TRUE(reader);
  const auto lines = reader->recognize(drawTexts(1440, 200, texts, RectF{700, 40, 700, 120}), {});
  ASSERT_TRUE(lines.has_value());
  for (const PlacedText& p : texts)
    EXPECT_NE(lineContaining(*lines, p.text), nullptr) << p.text << " not in " << readText(*lines);
}

TEST(TextRecognizer, ReadsOnlyTheRowsAskedForAndLeavesOutLowText) {
  const std::vector<PlacedText> texts = {
      {"Members", 60, 40, textFace(FontFamily::system, 20)},
      {"Version 14.2.1", 60, 140, textFace(FontFamily::system, 16)},
      {"tiny print here", 60, 240, textFace(FontFamily::system, 7)},
  };
  const PixelBuffer picture = drawTexts(600, 300, texts);
  auto reader = englishRecognizer();
  ASSERT_TRUE(reader);
  const auto band = reader->recognize(picture, {120, 180, 0});
  ASSERT_TRUE(band.has_value());
  ASSERT_EQ(band->size(), 1u) << readText(*band);
  EXPECT_EQ(band->front().text, "Version 14.2.1");
  EXPECT_NEAR(band->front().box.y, 142, 4) << "in the picture's rows, not the band's";

  const auto tall = reader->recognize(picture, {0, 1 << 30, 10});
  ASSERT_TRUE(tall.has_value());
  EXPECT_NE(lineContaining(*tall, "Members"), nullptr) << readText(*tall);
  EXPECT_EQ(lineContaining(*tall, "tiny"), nullptr) << readText(*tall);

  const auto none = reader->recognize(drawTexts(300, 100, {}), {});
  ASSERT_TRUE(none.has_value());
  EXPECT_TRUE(none->empty());
  EXPECT_FALSE(reader->recognize(PixelBuffer{}, {}).has_value());
}

std::size_t processThreadCount() {
  std::size_t n = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) ++n;
  return n;
}

TEST(TextRecognizer, RecognisesOnTheCallingThreadAlone) {
  const PixelBuffer picture =
      drawTexts(800, 120, {{"Threads of their own", 40, 40, textFace(FontFamily::system, 24)}});
  auto reader = englishRecognizer();
  ASSERT_TRUE(reader);
  const std::size_t before = processThreadCount();
  std::size_t during = 0;
  std::thread worker([&] {
    ASSERT_TRUE(reader->recognize(picture, {}).has_value());
    during = processThreadCount();
  });
  worker.join();
  EXPECT_EQ(during, before + 1) << "no threads beyond the caller's";
}

TEST(RecognizedLine, BoxOfARangeJoinsItsUnits) {
  RecognizedLine line{
      "ab c", {0, 0, 40, 10}, {{0, 0, 10, 10}, {10, 1, 10, 9}, {20, 0, 5, 12}, {25, 0, 15, 10}}};
  EXPECT_EQ(line.boxOf(1, 2), (RectF{10, 0, 15, 12}));
  EXPECT_EQ(line.boxOf(0, 4), (RectF{0, 0, 40, 12}));
  EXPECT_FALSE(line.boxOf(0, 0).has_value());
  EXPECT_FALSE(line.boxOf(3, 2).has_value());
  EXPECT_FALSE(line.boxOf(5, 1).has_value());
}

}  // namespace
}  // namespace vx
