#pragma once
// The interface's symbols by name: drawings of our own (app/Symbols/*.svg, built into the
// program), tinted at the moment they are drawn. An unknown name draws a crossed box, so a
// missing drawing shows on screen instead of leaving a gap.

#include <QColor>
#include <QIcon>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <thread>
#include <vector>

class QPainter;

namespace vx::Symbols {

bool contains(const QString& name);
QStringList names();
// Reads every drawing, on any thread: the launch reads them on a thread of its own while the
// first window is made, whose paint then only draws them.
void readAll();

// Draws symbol `name` in `color`, as large as fits `rect` while keeping its square shape, centred.
void paint(QPainter& painter, const QRectF& rect, const QString& name, const QColor& color);

// A symbol as a window's first paint draws it: `name` in `color`, in a square of `side` points.
struct Look {
  QString name;
  double side = 0;
  QColor color;
};

// Draws `looks` on a thread of its own as paint() would on a device of `pixelRatio`, and keeps
// them: a paint that comes after draws them without drawing the symbol; one that comes while a
// look is being drawn waits for it. The returned thread is joined when it goes.
std::jthread prepare(std::vector<Look> looks, double pixelRatio);
// Whether paint() of `look` on a device of `pixelRatio` finds it drawn and kept.
bool kept(const Look& look, double pixelRatio);

// The side of the square a symbol takes next to text of `points`, as the type scale sets symbols
double boxFor(double points);

// The symbol as an icon of `side` points (for menus), in `color`.
QIcon icon(const QString& name, double side, const QColor& color);

}  // namespace vx::Symbols
