#include "app/Editor/ExportProgressItem.h"

#include <QPainter>

#include "app/DesignSystem/ContinuousCorners.h"
#include "app/DesignSystem/PlainText.h"
#include "app/DesignSystem/Surface.h"
#include "app/DesignSystem/Theme.h"
#include "app/Editor/ExportFooterState.h"
#include "appmodel/AppModel.h"
#include "appmodel/ProjectExport.h"
#include "core/Project/ExportPreset.h"

namespace vx {

namespace {

constexpr int kPadding = 8;
constexpr int kGap = 6;
constexpr double kRadius = 6;
constexpr double kRingWidth = 2;

std::optional<std::string> presetName(const std::optional<ExportSettings>& settings) {
  if (!settings || !settings->presetID) return std::nullopt;
  for (const ExportPreset& p : ExportPreset::all())
    if (p.id == *settings->presetID) return p.name;
  return std::nullopt;
}

}  // namespace

ExportProgressItem::ExportProgressItem(AppModel& model, QWidget* parent)
    : QAbstractButton(parent), model_(model) {
  setObjectName(QStringLiteral("exportProgressItem"));
  setCursor(Qt::PointingHandCursor);
  setAttribute(Qt::WA_Hover);
  setFont(Theme::monoFont(10, QFont::Normal));
  auto changed = [this](const auto&) { follow(); };
  subscriptions_.push_back(model_.exporting().isExporting.subscribe(changed));
  subscriptions_.push_back(model_.exporting().exportProgress.subscribe(changed));
  subscriptions_.push_back(model_.exporting().exportSettings.subscribe(changed));
  follow();
}

void ExportProgressItem::follow() {
  const auto badge = ExportBadge::of(*model_.exporting().isExporting, *model_.exporting().exportProgress,
                                     presetName(*model_.exporting().exportSettings));
  setVisible(badge.has_value());
  if (!badge) return;
  fraction_ = badge->fraction;
  setText(QString::fromStdString(badge->text));
  setToolTip(plainToolTip(QString::fromStdString(badge->tip)));
  setAccessibleName(QString::fromStdString(badge->tip));
  updateGeometry();
  update();
}

QSize ExportProgressItem::sizeHint() const {
  // Room for "100%" whatever the share now, so the toolbar does not shift as it grows.
  const int textWidth = QFontMetrics(font()).horizontalAdvance(QStringLiteral("100%"));
  return {kPadding + kRing + kGap + textWidth + kPadding, kHeight};
}

void ExportProgressItem::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF bounds(rect());
  painter.fillPath(ContinuousCorners::path(bounds, kRadius),
                   underMouse() ? Theme::surfaceHover : Theme::surfaceRaised);
  paintInnerBorder(painter, bounds, kRadius, 1, Theme::stroke);

  const QRectF ring(kPadding + kRingWidth / 2, (height() - kRing) / 2.0 + kRingWidth / 2, kRing - kRingWidth,
                    kRing - kRingWidth);
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(Theme::strokeStrong, kRingWidth));
  painter.drawEllipse(ring);
  if (fraction_ > 0) {
    painter.setPen(QPen(Theme::accent, kRingWidth, Qt::SolidLine, Qt::RoundCap));
    // From twelve o'clock, clockwise.
    painter.drawArc(ring, 90 * 16, -static_cast<int>(fraction_ * 360 * 16));
  }
  painter.setPen(Theme::text);
  painter.setFont(font());
  painter.drawText(QRectF(kPadding + kRing + kGap, 0, width() - kPadding - kRing - kGap, height()),
                   Qt::AlignVCenter | Qt::AlignLeft, text());
}

}  // namespace vx
