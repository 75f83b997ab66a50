#pragma once
// Reads the lines of text in a picture, with the box of every character, so that a stretch found in
// a line's text can be located in the picture. A recogniser is used by one thread at a time and
// recognises on that thread alone: parallel callers make one recogniser each.

#include <cstddef>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Util/RectF.h"
#include "platform/media/PixelBuffer.h"

namespace vx {

class TextRecognitionError {
 public:
  enum class Kind {
    // The recognition model is not installed or does not load.
    modelUnavailable,
    // The engine could not read the picture.
    recognitionFailed,
  };

  explicit TextRecognitionError(Kind kind) : kind_(kind) {}
  Kind kind() const { return kind_; }
  std::string_view message() const;
  bool operator==(const TextRecognitionError&) const = default;

 private:
  Kind kind_;
};

// One line of recognised text. Lines are split where a gap is wide enough to part a caption from
// its value, so text set apart on one row comes as several lines.
struct RecognizedLine {
  std::string text;  // UTF-8
  RectF box;         // pixels of the picture, top-left origin
  // One box per UTF-16 code unit of `text`, in order; a space spans the gap it stands for.
  std::vector<RectF> unitBoxes;

  // The box around UTF-16 units [location, location + length); none when the range is empty or
  // reaches past the text.
  std::optional<RectF> boxOf(std::size_t location, std::size_t length) const;
  bool operator==(const RecognizedLine&) const = default;
};

struct TextRecognitionRequest {
  // The rows to read, [top, bottom) in pixels; clamped to the picture. Text cut by the edges may
  // be lost.
  int top = 0;
  int bottom = 1 << 30;
  // Lines whose box is lower than this (pixels) are left out.
  double minimumTextHeight = 0;
  bool operator==(const TextRecognitionRequest&) const = default;
};

class TextRecognizer {
 public:
  virtual ~TextRecognizer() = default;
  // The lines of the picture (BGRA) in reading order, top to bottom.
  virtual std::expected<std::vector<RecognizedLine>, TextRecognitionError> recognize(
      const PixelBuffer& picture, const TextRecognitionRequest& request) = 0;
};

// Tesseract with its English model, without the dictionary (screen text is mostly names, keys and
// code, which a dictionary would "correct").
std::expected<std::unique_ptr<TextRecognizer>, TextRecognitionError> makeTextRecognizer();

}  // namespace vx
