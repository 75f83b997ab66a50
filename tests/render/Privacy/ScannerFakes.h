#pragma once
// A scripted screen for the privacy scan's logic: frames drawn from a list of text lines with the
// times they are on screen (each line a grey block where its text would be), a frame source that
// serves them, and a recogniser that "reads" every line whose block it finds in the rows asked for.
// A faint line (grey close to the page) is read but hardly changes the picture, as small text does.

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/vision/TextRecognizer.h"
#include "render/Privacy/RedactionScanner.h"
#include "render/Source/FrameSource.h"

namespace vx::testing {

struct ScriptedLine {
  std::string text;
  RectF box;  // pixels
  double from = 0;
  double to = 1e9;
  std::uint8_t grey = 40;  // page is 255
  // How many recognitions read the line while it shows (the encoder's noise may lose a line the
  // recogniser read before); none: every one.
  std::optional<int> readings{};
  // Drawn as thin upright strokes on the page, as text is, rather than as a block.
  bool strokes = false;
};

struct ScriptedScreen {
  int width = 320;
  int height = 180;
  std::vector<ScriptedLine> lines;

  PixelBuffer frame(double t) const {
    PixelBuffer p = PixelBuffer::make(width, height);
    std::fill(p.bytes.begin(), p.bytes.end(), 255);
    for (const ScriptedLine& line : lines) {
      if (t < line.from || t >= line.to) continue;
      // A line past the screen's edge shows the part of it on the screen.
      const int left = static_cast<int>(line.box.x);
      for (int y = std::max(0, static_cast<int>(line.box.y));
           y < std::min(height, static_cast<int>(line.box.maxY())); ++y) {
        for (int x = std::max(0, left); x < std::min(width, static_cast<int>(line.box.maxX())); ++x) {
          if (line.strokes && (x - left) % 3 != 1) continue;
          for (int c = 0; c < 3; ++c)
            p.bytes[static_cast<std::size_t>(y) * p.bytesPerRow + x * 4 + c] = line.grey;
        }
      }
    }
    return p;
  }
};

struct ScriptLog {
  std::mutex mutex;
  std::vector<double> frameTimes;
  std::vector<std::pair<int, int>> requests;  // rows asked of the recogniser
  std::vector<std::string> opened;
  std::atomic<int> cancels{0};
  std::atomic<int> recognizers{0};
};

class ScriptedSource final : public FrameSource {
 public:
  ScriptedSource(const ScriptedScreen& screen, std::shared_ptr<ScriptLog> log, double duration)
      : screen_(screen), log_(std::move(log)), duration_(duration) {}
  std::expected<std::shared_ptr<const PixelBuffer>, ExportError> frame(double seconds) override {
    {
      std::lock_guard lock(log_->mutex);
      log_->frameTimes.push_back(seconds);
    }
    last_ = seconds;
    if (seconds < 0 || seconds > duration_) return nullptr;
    return std::make_shared<const PixelBuffer>(screen_.frame(seconds));
  }
  void cancel() override { ++log_->cancels; }
  // The screen changes where a line comes or goes.
  std::optional<double> nextPictureTime() const override {
    std::optional<double> next;
    for (const ScriptedLine& line : screen_.lines)
      for (const double t : {line.from, line.to})
        if (t > last_ && t <= duration_ && (!next || t < *next)) next = t;
    return next;
  }
  TimedPicture keyFramePicture(double) override { return {}; }

 private:
  const ScriptedScreen& screen_;
  std::shared_ptr<ScriptLog> log_;
  double duration_;
  double last_ = -1;
};

class ScriptedRecognizer final : public TextRecognizer {
 public:
  ScriptedRecognizer(const ScriptedScreen& screen, std::shared_ptr<ScriptLog> log)
      : screen_(screen), log_(std::move(log)) {}
  std::expected<std::vector<RecognizedLine>, TextRecognitionError> recognize(
      const PixelBuffer& picture, const TextRecognitionRequest& request) override {
    {
      std::lock_guard lock(log_->mutex);
      log_->requests.emplace_back(request.top, request.bottom);
    }
    std::vector<RecognizedLine> out;
    reads_.resize(screen_.lines.size());
    for (std::size_t li = 0; li < screen_.lines.size(); ++li) {
      const ScriptedLine& line = screen_.lines[li];
      if (line.box.y < request.top || line.box.maxY() > request.bottom) continue;
      const int x = static_cast<int>(line.box.x) + 1, y = static_cast<int>(line.box.y) + 1;
      if (picture.bytes[static_cast<std::size_t>(y) * picture.bytesPerRow + x * 4] != line.grey) continue;
      if (line.readings && reads_[li]++ >= *line.readings) continue;
      RecognizedLine read{line.text, line.box, {}};
      const double unit = line.box.width / static_cast<double>(line.text.size());
      for (std::size_t i = 0; i < line.text.size(); ++i)
        read.unitBoxes.push_back(
            {line.box.x + unit * static_cast<double>(i), line.box.y, unit, line.box.height});
      out.push_back(std::move(read));
    }
    return out;
  }

 private:
  const ScriptedScreen& screen_;
  std::shared_ptr<ScriptLog> log_;
  std::vector<int> reads_;  // recognitions that read each line
};

inline RedactionScanner::Environment scriptedEnvironment(const ScriptedScreen& screen,
                                                         std::shared_ptr<ScriptLog> log, double duration,
                                                         int processors = 2) {
  RedactionScanner::Environment e;
  e.openSource =
      [&screen, log, duration](
          const std::filesystem::path& url) -> std::expected<std::unique_ptr<FrameSource>, ExportError> {
    {
      std::lock_guard lock(log->mutex);
      log->opened.push_back(url.filename().string());
    }
    return std::make_unique<ScriptedSource>(screen, log, duration);
  };
  e.makeRecognizer = [&screen,
                      log]() -> std::expected<std::unique_ptr<TextRecognizer>, TextRecognitionError> {
    ++log->recognizers;
    return std::make_unique<ScriptedRecognizer>(screen, log);
  };
  e.activeProcessors = processors;
  return e;
}

inline const std::vector<std::uint8_t>& testKey() {
  static const std::vector<std::uint8_t> key(32, 7);
  return key;
}

}  // namespace vx::testing
