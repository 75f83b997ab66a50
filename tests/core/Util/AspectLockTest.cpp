#include "core/Util/AspectLock.h"

#include <gtest/gtest.h>

#include "core/Util/JSONCoding.h"

namespace vx {
namespace {

TEST(AspectLock, CasesInAspectBarOrderWithLabelsRatiosAndPurposes) {
  struct Row {
    AspectLock lock;
    std::string_view raw;
    std::string_view display;
    std::optional<double> ratio;
    std::string_view purpose;
  };
  const Row rows[] = {
      {AspectLock::free, "free", "Free", std::nullopt, "Any shape"},
      {AspectLock::widescreen, "widescreen", "16:9", 1.7777777777777777, "YouTube, X, docs"},
      {AspectLock::vertical, "vertical", "9:16", 0.5625, "Reels, Shorts, TikTok"},
      {AspectLock::square, "square", "1:1", 1.0, "LinkedIn, Instagram"},
      {AspectLock::portrait, "portrait", "4:5", 0.8, "Instagram feed"},
      {AspectLock::classic, "classic", "4:3", 1.3333333333333333, "Slides"},
  };
  const auto all = allCases<AspectLock>();
  ASSERT_EQ(all.size(), std::size(rows));
  for (std::size_t i = 0; i < all.size(); ++i) {
    const Row& row = rows[i];
    SCOPED_TRACE(row.raw);
    EXPECT_EQ(all[i], row.lock);
    EXPECT_EQ(rawValue(row.lock), row.raw);
    EXPECT_EQ(displayName(row.lock), row.display);
    EXPECT_EQ(ratio(row.lock), row.ratio);
    EXPECT_EQ(purpose(row.lock), row.purpose);
    EXPECT_EQ(enumFromRaw<AspectLock>(row.raw), row.lock);
    EXPECT_EQ(encodeJSON(row.lock).value(), "\"" + std::string(row.raw) + "\"");
    EXPECT_EQ(decodeJSON<AspectLock>("\"" + std::string(row.raw) + "\"").value(), row.lock);
  }
}

TEST(AspectLock, OnlyRawValuesRead) {
  // Display names and other spellings are not raw values.
  for (std::string_view text : {"16:9", "Free", "WIDESCREEN", "", "landscape"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(enumFromRaw<AspectLock>(text), std::nullopt);
    const auto decoded = decodeJSON<AspectLock>("\"" + std::string(text) + "\"");
    ASSERT_FALSE(decoded);
    EXPECT_EQ(decoded.error().kind, DecodingError::Kind::dataCorrupted);
  }
  EXPECT_FALSE(decodeJSON<AspectLock>("1"));
}

}  // namespace
}  // namespace vx
