#include "app/Inspectors/LayoutTiles.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "app/DesignSystem/Theme.h"
#include "app/Inspectors/CameraInspectorState.h"

namespace vx {

namespace {
constexpr double kTileRadius = 5;
constexpr double kGlyphHeight = 30;
constexpr double kTilePadding = 7;
constexpr double kCaptionGap = 5;
}  // namespace

LayoutTile::LayoutTile(SceneLayout scene, Binding<SceneLayout> selection, QWidget* parent)
    : QWidget(parent), scene_(scene), selection_(std::move(selection)) {
  setToolTip(QString::fromUtf8(std::string(displayName(scene)).c_str()));
  setCursor(Qt::PointingHandCursor);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void LayoutTile::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const bool on = isOn();
  const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  QPainterPath outline;
  outline.addRoundedRect(frame, kTileRadius, kTileRadius);
  painter.fillPath(outline, on ? Theme::accentSoft : Theme::canvas);
  painter.setPen(QPen(on ? Theme::accent : Theme::stroke, 1));
  painter.drawPath(outline);

  const QColor screen =
      on ? Theme::opacity(Theme::textSecondary, 0.55) : Theme::opacity(Theme::textTertiary, 0.5);
  const QColor camera = on ? Theme::accent : Theme::textTertiary;
  const double top = kTilePadding;
  painter.setPen(Qt::NoPen);
  for (const LayoutGlyph::Shape& shape : LayoutGlyph::shapes(scene_, width(), kGlyphHeight)) {
    const QRectF r(shape.box.x, top + shape.box.y, shape.box.width, shape.box.height);
    QPainterPath path;
    if (shape.circle)
      path.addEllipse(r);
    else
      path.addRoundedRect(r, LayoutGlyph::kCorner, LayoutGlyph::kCorner);
    painter.fillPath(path, shape.camera ? camera : screen);
  }
  painter.setFont(Theme::systemFont(10, on ? QFont::DemiBold : QFont::Medium));
  painter.setPen(on ? Theme::text : Theme::textSecondary);
  const QRectF caption(0, top + kGlyphHeight + kCaptionGap, width(),
                       height() - top - kGlyphHeight - kCaptionGap);
  painter.drawText(caption, Qt::AlignHCenter | Qt::AlignTop,
                   QString::fromUtf8(std::string(shortName(scene_)).c_str()));
}

void LayoutTile::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
    selection_.set(scene_);
}

LayoutTiles::LayoutTiles(Binding<SceneLayout> selection, QWidget* parent) : QWidget(parent) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(6);
  for (SceneLayout scene : allCases<SceneLayout>()) {
    auto* tile = new LayoutTile(scene, selection);
    tiles_.push_back(tile);
    row->addWidget(tile, 1);
  }
}

void LayoutTiles::sync() {
  for (LayoutTile* tile : tiles_) tile->update();
}

}  // namespace vx
