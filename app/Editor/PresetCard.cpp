#include "app/Editor/PresetCard.h"

#include <QPainter>

#include "app/DesignSystem/ContinuousCorners.h"
#include "app/DesignSystem/FocusRing.h"
#include "app/DesignSystem/Surface.h"
#include "app/DesignSystem/Theme.h"
#include "core/Util/EnumTable.h"

namespace vx {

namespace {
constexpr double kSelectedBorder = 0.6;
constexpr double kGlyphBox = 16;
constexpr double kGlyphRadius = 2;
constexpr double kGlyphLine = 1.2;
QFont presetNameFont() { return Theme::systemFont(12, QFont::DemiBold); }
QFont detailFont() { return Theme::systemFont(10, QFont::Normal); }
QFont formatFont() { return Theme::systemFont(9, QFont::Normal); }
}  // namespace

PresetCard::PresetCard(ExportPreset preset, QWidget* parent) : QAbstractButton(parent), preset_(std::move(preset)) {
  setObjectName(QString::fromStdString(preset_.id));
  setAccessibleName(QString::fromStdString(preset_.name));
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setFixedHeight(sizeHint().height());
  setCursor(Qt::PointingHandCursor);
  FocusRing::follow(this);
}

QSizeF PresetCard::glyphSize(const ExportPreset& preset) {
  const double r = static_cast<double>(preset.size.width) / static_cast<double>(std::max<std::int64_t>(preset.size.height, 1));
  return r >= 1 ? QSizeF(kGlyphSide, kGlyphSide / r) : QSizeF(kGlyphSide * r, kGlyphSide);
}

QString PresetCard::formatLine(const ExportPreset& preset) {
  if (preset.container == ExportContainer::gif) return QStringLiteral("Animated GIF");
  const std::string_view name = displayName(preset.codec);
  return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
}

void PresetCard::setSelected(bool selected) {
  if (selected_ == selected) return;
  selected_ = selected;
  update();
}

QSize PresetCard::sizeHint() const {
  const int height = static_cast<int>(std::ceil(std::max(kGlyphBox, QFontMetricsF(presetNameFont()).height()) +
                                                QFontMetricsF(detailFont()).height() +
                                                QFontMetricsF(formatFont()).height() + 2 * kLineSpacing)) +
                     2 * kPadding;
  return {150, height};
}

void PresetCard::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF bounds(rect());
  painter.fillPath(ContinuousCorners::path(bounds, kRadius), selected_ ? Theme::accentSoft : Theme::surface);
  paintInnerBorder(painter, bounds, kRadius, 1, selected_ ? Theme::opacity(Theme::accent, kSelectedBorder) : Theme::stroke);

  const QRectF content = bounds.adjusted(kPadding, kPadding, -kPadding, -kPadding);
  const double firstLine = std::max(kGlyphBox, QFontMetricsF(presetNameFont()).height());
  const QSizeF glyph = glyphSize(preset_);
  const QRectF glyphRect(content.left() + (kGlyphBox - glyph.width()) / 2,
                         content.top() + (firstLine - glyph.height()) / 2, glyph.width(), glyph.height());
  painter.setPen(Qt::NoPen);
  paintInnerBorder(painter, glyphRect, kGlyphRadius, kGlyphLine, selected_ ? Theme::accent : Theme::textTertiary);

  double y = content.top();
  painter.setFont(presetNameFont());
  painter.setPen(Theme::text);
  const double nameX = content.left() + kGlyphBox + 5;
  painter.drawText(QRectF(nameX, y, content.right() - nameX, firstLine), Qt::AlignVCenter | Qt::AlignLeft,
                   QString::fromStdString(preset_.name));
  y += firstLine + kLineSpacing;
  painter.setFont(detailFont());
  painter.setPen(Theme::textSecondary);
  const double detailHeight = QFontMetricsF(detailFont()).height();
  painter.drawText(QRectF(content.left(), y, content.width(), detailHeight), Qt::AlignVCenter | Qt::AlignLeft,
                   QFontMetricsF(detailFont()).elidedText(QString::fromStdString(preset_.detail), Qt::ElideRight, content.width()));
  y += detailHeight + kLineSpacing;
  painter.setFont(formatFont());
  painter.setPen(Theme::textTertiary);
  painter.drawText(QRectF(content.left(), y, content.width(), QFontMetricsF(formatFont()).height()),
                   Qt::AlignVCenter | Qt::AlignLeft, formatLine(preset_));
  if (FocusRing::shows(*this)) FocusRing::paint(painter, bounds, kRadius);
}

}  // namespace vx
