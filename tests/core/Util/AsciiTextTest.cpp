#include "core/Util/AsciiText.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "core/Director/SmartDirector.h"

namespace vx {
namespace {

TEST(AsciiText, LowersAsciiLettersOnly) {
  EXPECT_EQ(AsciiText::lowercased("IntelliJ IDEA 2026"), "intellij idea 2026");
  EXPECT_EQ(AsciiText::lowercased(".HEIC"), ".heic");
  // Bytes of other letters stay as they are, whole.
  EXPECT_EQ(AsciiText::lowercased("ÉCRAN Ä"), "Écran Ä");
  EXPECT_EQ(AsciiText::lowercased(""), "");
}

// Under a Turkish locale std::tolower leaves "I" as it is; names of applications must still match.
TEST(AsciiText, IgnoresATurkishLocale) {
  const char* previous = std::setlocale(LC_ALL, nullptr);
  const std::string saved = previous ? previous : "C";
  if (std::setlocale(LC_ALL, "tr_TR.UTF-8") == nullptr) GTEST_SKIP() << "no Turkish locale";
  const std::string lowered = AsciiText::lowercased("INTELLIJ");
  const double bias = SmartDirector::applicationBias("ITerm2");
  std::setlocale(LC_ALL, saved.c_str());
  EXPECT_EQ(lowered, "intellij");
  EXPECT_EQ(bias, SmartDirector::applicationBias("iterm2"));
  EXPECT_GT(bias, 0);
}

}  // namespace
}  // namespace vx
