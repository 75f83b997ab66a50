#pragma once
// How a run of text is set: face, weight, size in pixels, colour, letter spacing, alignment, and
// an optional stretch drawn in another colour.

#include <cstddef>
#include <optional>
#include <string>

#include "core/Project/RGBAColor.h"

namespace vx {

// The system face is Inter, monospaced DejaVu Sans Mono, serif DejaVu Serif; rounded has no face
// of its own here and is set in the system face.
enum class FontFamily { system, monospaced, serif, rounded };
enum class FontWeight { regular, medium, semibold, bold, heavy };
enum class TextAlignment { left, center };

struct TextStyle {
  FontFamily family = FontFamily::system;
  FontWeight weight = FontWeight::regular;
  double size = 12;  // pixels
  RGBAColor color = RGBAColor::black();
  double letterSpacing = 0;  // pixels added between characters (negative tightens)
  TextAlignment alignment = TextAlignment::center;
  double lineSpacing = 0;  // pixels between lines
  bool operator==(const TextStyle&) const = default;
};

// Bytes [start, end) of the text drawn in `color`.
struct TextHighlight {
  std::size_t start = 0;
  std::size_t end = 0;
  RGBAColor color;
  bool operator==(const TextHighlight&) const = default;
};

struct TextRun {
  std::string text;
  TextStyle style;
  std::optional<TextHighlight> highlight;
  bool operator==(const TextRun&) const = default;
};

}  // namespace vx
