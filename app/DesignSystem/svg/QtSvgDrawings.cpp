// The drawings' module: the program's one user of Qt's SVG library.

#include <QCoreApplication>
#include <QFile>
#include <QPainter>
#include <QSvgRenderer>
#include <memory>

#include "app/DesignSystem/svg/SvgModule.h"
#include "platform/module/Modules.h"

namespace vx {

struct SvgDrawing {
  explicit SvgDrawing(const QString& file) : renderer(file) {}
  QSvgRenderer renderer;
};

namespace {

SvgDrawing* read(const QString& file) {
  if (!QFile::exists(file)) return nullptr;
  auto drawing = std::make_unique<SvgDrawing>(file);
  if (!drawing->renderer.isValid()) return nullptr;
  // Read on another thread, it is drawn on the application's.
  if (QCoreApplication* app = QCoreApplication::instance(); app && drawing->renderer.thread() != app->thread())
    drawing->renderer.moveToThread(app->thread());
  return drawing.release();
}

void draw(SvgDrawing& drawing, QPainter& painter, const QRectF& target) { drawing.renderer.render(&painter, target); }

void release(SvgDrawing* drawing) { std::unique_ptr<SvgDrawing> gone(drawing); }

constexpr SvgModule kModule{.read = read, .draw = draw, .release = release};

}  // namespace
}  // namespace vx

VEXMARA_MODULE_ENTRY const vx::SvgModule* vexmaraSvgModule() { return &vx::kModule; }
