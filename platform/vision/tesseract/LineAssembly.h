#pragma once
// Turns the characters the recogniser read on one line into lines of text with a box per UTF-16
// unit, mending what the recogniser gets wrong on screen text, from the ink in the picture:
// - a space it puts inside a run of monospaced or tightly set characters is dropped;
// - an underscore it loses (a thin stroke at the baseline between two characters) is put back;
// - the spaces of a monospaced gap are counted from its width;
// - a gap wide enough to part a caption from its value ends the line, and the text after it is a
//   line of its own.

#include <span>
#include <string>
#include <vector>

#include "core/Util/RectF.h"
#include "platform/vision/TextRecognizer.h"
#include "platform/vision/tesseract/ScreenTextPicture.h"

namespace vx::tesseract_backend {

struct ReadSymbol {
  std::string text;  // UTF-8, one character as read
  RectF box;         // pixels of the picture it was read from
  bool startsWord = false;
};

struct ReadLine {
  RectF box;
  // The row of the line's baseline, in the picture's pixels.
  double baseline = 0;
  std::vector<ReadSymbol> symbols;
};

// A gap wider than this many line heights parts two lines.
constexpr double kLineSplitGap = 2.0;
// In proportionally set text, a gap narrower than this many line heights is no space.
constexpr double kSpaceGap = 0.22;

// The lines of `read` in the coordinates of `picture`, the picture the symbols were read from.
std::vector<RecognizedLine> assembleLine(const ReadLine& read, const GreyPicture& picture);

}  // namespace vx::tesseract_backend
