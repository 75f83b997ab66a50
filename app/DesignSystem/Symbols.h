#pragma once
// The interface's symbols by name: drawings of our own (app/Symbols/*.svg, built into the
// program), tinted at the moment they are drawn. An unknown name draws a crossed box, so a
// missing drawing shows on screen instead of leaving a gap.

#include <QColor>
#include <QIcon>
#include <QRectF>
#include <QString>
#include <QStringList>

class QPainter;

namespace vx::Symbols {

bool contains(const QString& name);
QStringList names();
// Reads every drawing, on any thread: the launch reads them on a thread of its own while the
// first window is made, whose paint then only draws them.
void readAll();

// Draws symbol `name` in `color`, as large as fits `rect` while keeping its square shape, centred.
void paint(QPainter& painter, const QRectF& rect, const QString& name, const QColor& color);

// The side of the square a symbol takes next to text of `points`, as the type scale sets symbols
double boxFor(double points);

// The symbol as an icon of `side` points (for menus), in `color`.
QIcon icon(const QString& name, double side, const QColor& color);

}  // namespace vx::Symbols
