#pragma once
// What the privacy roads share to compare an export with its recording: the project shown plain (so
// that an exported frame is the recorded frame pixel for pixel), an export at the recording's own
// size, and a grey picture of a frame to measure covers and texts on.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "appmodel/AppModel.h"
#include "appmodel/OpenDocument.h"
#include "core/Util/RectF.h"
#include "platform/media/PixelBuffer.h"

namespace vx::testing {

// No frame, shadow, pointer, zoom or title cards: the recording's picture as it is.
inline void showPicturePlain(AppModel& m) {
  m.document().edit("Plain picture", [](DemoProject& p) {
    p.screen = ScreenStyle::flat();
    p.cursor.isVisible = false;
    p.zoomEvents.clear();
    p.intro.reset();
    p.outro.reset();
  });
}

// An MP4 at the recording's size and `fps`, without sound or watermark, at a rate that keeps text
// edges through a second round of compression.
inline ExportSettings recordingSizedExport(const DemoProject& project, int fps) {
  ExportSettings settings = project.export_;
  settings.size = project.sourceSize;
  settings.fps = fps;
  settings.container = ExportContainer::mp4;
  settings.codec = VideoCodecChoice::h264;
  settings.includesAudio = false;
  settings.includeWatermark = false;
  settings.bitrateOverride = 6'000'000;
  return settings;
}

// A grey picture of a frame: one luma byte per pixel.
struct Luma {
  int width = 0, height = 0;
  std::vector<std::uint8_t> values;

  explicit Luma(const PixelBuffer& p)
      : width(p.width), height(p.height), values(std::size_t(p.width) * p.height) {
    for (int y = 0; y < height; ++y) {
      const std::uint8_t* row = p.bytes.data() + static_cast<std::size_t>(y) * p.bytesPerRow;
      for (int x = 0; x < width; ++x)
        values[std::size_t(y) * width + x] = static_cast<std::uint8_t>(
            0.0722 * row[4 * x] + 0.7152 * row[4 * x + 1] + 0.2126 * row[4 * x + 2]);
    }
  }
  int at(int x, int y) const { return values[std::size_t(y) * width + x]; }

  // The whole pixels inside `box`, less `inset` on each side.
  template <typename F>
  void each(const RectF& box, int inset, F&& f) const {
    const int x0 = std::max(0, static_cast<int>(std::ceil(box.x)) + inset);
    const int y0 = std::max(0, static_cast<int>(std::ceil(box.y)) + inset);
    const int x1 = std::min(width, static_cast<int>(std::floor(box.maxX())) - inset);
    const int y1 = std::min(height, static_cast<int>(std::floor(box.maxY())) - inset);
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) f(x, y);
  }
  // The largest difference between two neighbouring pixels inside the box (both of them: the
  // pixel past its edge may be the ink of the character beside it).
  int sharpest(const RectF& box) const {
    int most = 0;
    const int x1 = std::min(width, static_cast<int>(std::floor(box.maxX())));
    const int y1 = std::min(height, static_cast<int>(std::floor(box.maxY())));
    each(box, 0, [&](int x, int y) {
      if (x + 1 < x1) most = std::max(most, std::abs(at(x + 1, y) - at(x, y)));
      if (y + 1 < y1) most = std::max(most, std::abs(at(x, y + 1) - at(x, y)));
    });
    return most;
  }
  double mean(const RectF& box) const {
    double sum = 0;
    int n = 0;
    each(box, 0, [&](int x, int y) { sum += at(x, y), ++n; });
    return n ? sum / n : 0;
  }
  // The ground under a line of text: the median of its box, most of which the text leaves bare.
  int ground(const RectF& box) const {
    std::vector<int> seen;
    each(box, 0, [&](int x, int y) { seen.push_back(at(x, y)); });
    if (seen.empty()) return 0;
    std::nth_element(seen.begin(), seen.begin() + seen.size() / 2, seen.end());
    return seen[seen.size() / 2];
  }
  double meanDifference(const Luma& other, const RectF& box) const {
    double sum = 0;
    int n = 0;
    each(box, 0, [&](int x, int y) {
      sum += std::abs(at(x, y) - other.at(x, y));
      ++n;
    });
    return n ? sum / n : 0;
  }
};

}  // namespace vx::testing
