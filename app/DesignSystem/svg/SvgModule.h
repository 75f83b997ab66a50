#pragma once
// What the drawings' module (vexmara-svg.so, with Qt's SVG library) gives the symbols: a drawing
// read from a file and drawn into a painter, loaded with the first symbol drawn. The launch draws
// the recorder bar's symbols on a thread of its own, where the loader binds that library beside
// the main thread's start rather than before main.

#include <string_view>

class QPainter;
class QRectF;
class QString;

namespace vx {

// A drawing read by the module; only the module knows what it holds.
struct SvgDrawing;

struct SvgModule {
  static constexpr std::string_view kName = "vexmara-svg";
  static constexpr const char* kEntry = "vexmaraSvgModule";

  // The drawing in `file` (a resource path), or null when it is missing or no valid SVG. It may be
  // read on any thread; it is drawn on the application's.
  SvgDrawing* (*read)(const QString& file);
  void (*draw)(SvgDrawing& drawing, QPainter& painter, const QRectF& target);
  void (*release)(SvgDrawing* drawing);
};

}  // namespace vx
