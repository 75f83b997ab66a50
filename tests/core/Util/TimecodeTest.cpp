#include <gtest/gtest.h>

#include <clocale>
#include <limits>
#include <string>

#include "core/Util/Timecode.h"

namespace vx::TimecodeTests {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(Timecode, FormatsWholeSecondsHundredthsAndFrames) {
  const struct {
    double seconds;
    bool showFrames;
    int fps;
    bool hundredths;
    const char* expected;
  } cases[] = {
      {0, false, 60, false, "0:00"},
      {-0.0, false, 60, false, "0:00"},
      {59.999, false, 60, false, "0:59"},
      {60, false, 60, false, "1:00"},
      {247.25, false, 60, false, "4:07"},
      {754, false, 60, false, "12:34"},
      {3599.9, false, 60, false, "59:59"},
      {3600, false, 60, false, "1:00:00"},
      {3725.5, false, 60, false, "1:02:05"},
      {100000, false, 60, false, "27:46:40"},
      {3725.5, false, 60, true, "1:02:05.50"},
      {1.15, false, 60, true, "0:01.15"},
      {0.07, false, 60, true, "0:00.07"},
      {59.99999999, false, 60, true, "0:59.99"},
      {2.3, false, 60, true, "0:02.30"},
      {247.25, false, 60, true, "4:07.25"},
      // The frame number is truncated, never taken to the nearest.
      {1.15, true, 30, false, "0:01.04"},
      {5.25, true, 30, false, "0:05.07"},
      {5.999, true, 120, false, "0:05.119"},
      // Hundredths win over frames.
      {1.15, true, 30, true, "0:01.15"},
      {-0.5, false, 60, false, "0:00"},
      {-0.5, true, 30, true, "0:00"},
      {kInf, false, 60, true, "0:00"},
      {-kInf, true, 30, false, "0:00"},
      {kNaN, false, 60, false, "0:00"},
      {kNaN, true, 30, true, "0:00"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Timecode::format(c.seconds, c.showFrames, c.fps, c.hundredths), c.expected)
        << c.seconds << " frames=" << c.showFrames << " fps=" << c.fps << " hundredths=" << c.hundredths;
  }
}

TEST(Timecode, TimesBeyondWholeSecondsDoNotStopTheProgram) {
  for (double huge : {9.3e18, 1e300, std::numeric_limits<double>::max()}) {
    EXPECT_FALSE(Timecode::format(huge, false, 60, true).empty());
    EXPECT_FALSE(Timecode::format(huge, true, 60, false).empty());
  }
}

TEST(Timecode, LabelsIgnoreTheLocale) {
  const char* previous = std::setlocale(LC_ALL, nullptr);
  const std::string saved = previous ? previous : "C";
  if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr) GTEST_SKIP() << "no German locale";
  const std::string label = Timecode::format(3725.5, false, 60, true);
  std::setlocale(LC_ALL, saved.c_str());
  EXPECT_EQ(label, "1:02:05.50");
}

TEST(Timecode, SteppedLandsOnAWholeFrameInsideTheProgramme) {
  const struct {
    double from;
    int frames;
    int fps;
    double duration;
    double expected;
  } cases[] = {
      {1.0, 1, 30, 10, 31.0 / 30},
      {9.99, 5, 30, 10, 299.0 / 30},  // the last frame that starts before the end
      {0.01, -5, 30, 10, 0},
      {5, 1, 0, 10, 6},  // below 2 fps steps whole seconds
      {5, -1, 1, 10, 4},
      {0.1 * 3, 0, 10, 10, 0.3},  // a hair below a frame boundary stays on that frame
      {2.5, 0, 30, 10, 2.5},
      {1, 1, 30, 0, 0},
      {1, 1, 30, -4, 0},
      {1, 1, 30, kNaN, 0},
      {kInf, 1, 30, 10, 299.0 / 30},
      {-kInf, 1, 30, 10, 0},
  };
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(Timecode::stepped(c.from, c.frames, c.fps, c.duration), c.expected)
        << c.from << " by " << c.frames << " at " << c.fps << " in " << c.duration;
  }
}

}  // namespace
}  // namespace vx::TimecodeTests
