#include "app/Inspectors/WordChip.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QTimer>
#include <QToolTip>
#include <algorithm>

#include "app/DesignSystem/ContinuousCorners.h"
#include "app/DesignSystem/FlowRow.h"
#include "app/DesignSystem/Theme.h"
#include "app/Inspectors/TranscriptState.h"

namespace vx {

namespace {

QFont chipFont(bool italic) {
  QFont f = Theme::systemFont(WordChip::kPoints, QFont::Normal);
  f.setItalic(italic);
  return f;
}

QColor chipColour(TranscriptState::ChipColour c) {
  switch (c) {
    case TranscriptState::ChipColour::text:
      return Theme::text;
    case TranscriptState::ChipColour::tertiary:
      return Theme::textTertiary;
    case TranscriptState::ChipColour::warning:
      return Theme::warning;
  }
  return Theme::text;
}

}  // namespace

WordParagraph::WordParagraph(std::vector<WordChip> chips, std::size_t first, QWidget* parent)
    : QWidget(parent), chips_(std::move(chips)), first_(first) {
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
  setMouseTracking(false);
  const QFontMetricsF plain(chipFont(false));
  const QFontMetricsF italic(chipFont(true));
  const double space = plain.horizontalAdvance(QLatin1Char(' '));
  fillInset_ = std::min(WordChip::kFillGap, space) / 2;
  ideal_.reserve(chips_.size());
  for (const WordChip& c : chips_) {
    const QFontMetricsF& m = c.word.word.isFiller() ? italic : plain;
    const QString text = QString::fromStdString(c.word.word.text);
    ideal_.emplace_back(m.horizontalAdvance(text) + space, m.height() + 2 * WordChip::kVerticalPadding);
  }
}

void WordParagraph::layoutAt(double width) const {
  if (width == laidOutWidth_) return;
  laidOutWidth_ = width;
  height_ = FlowRow::measure(ideal_, 0, width).height();
  places_ = FlowRow::place(ideal_, 0, QRectF(0, 0, width, height_));
}

int WordParagraph::heightForWidth(int width) const {
  return static_cast<int>(std::ceil(FlowRow::measure(ideal_, 0, width).height()));
}

QSize WordParagraph::sizeHint() const {
  const double w = width() > 0 ? width() : 280;
  return {static_cast<int>(w), heightForWidth(static_cast<int>(w))};
}

QRectF WordParagraph::chipRect(std::size_t i) const {
  layoutAt(width());
  if (i >= places_.size()) return {};
  return {places_[i], ideal_[i]};
}

void WordParagraph::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Layouts that ask before the width is known must still leave room for every line.
  const int needed = heightForWidth(width());
  if (minimumHeight() != needed) setMinimumHeight(needed);
}

void WordParagraph::setSelection(const std::unordered_set<UUID>& selected) {
  for (std::size_t i = 0; i < chips_.size(); ++i) {
    const bool now = selected.contains(chips_[i].word.word.id);
    if (chips_[i].isSelected == now) continue;
    chips_[i].isSelected = now;
    update(chipRect(i).toAlignedRect());
  }
}

void WordParagraph::setCurrent(std::optional<std::size_t> index) {
  std::optional<std::size_t> local;
  if (index && *index >= first_ && *index < first_ + chips_.size()) local = *index - first_;
  if (local == current_) return;
  if (current_) {
    chips_[*current_].isCurrent = false;
    update(chipRect(*current_).toAlignedRect());
  }
  current_ = local;
  if (current_) {
    chips_[*current_].isCurrent = true;
    update(chipRect(*current_).toAlignedRect());
  }
}

void WordParagraph::paintEvent(QPaintEvent* event) {
  layoutAt(width());
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF dirty = event->rect();
  for (std::size_t i = 0; i < chips_.size(); ++i) {
    const QRectF r(places_[i], ideal_[i]);
    if (!r.intersects(dirty)) continue;
    const WordChip& c = chips_[i];
    const auto look = TranscriptState::chipLook(c.word.word, c.isSelected, c.isCurrent);
    if (look.fill != TranscriptState::ChipFill::none) {
      QColor fill = look.fill == TranscriptState::ChipFill::selected ? Theme::accent : Theme::accentSoft;
      if (look.fill == TranscriptState::ChipFill::selected) fill.setAlphaF(0.35);
      p.fillPath(ContinuousCorners::path(r.adjusted(fillInset_, 0, -fillInset_, 0), WordChip::kRadius), fill);
    }
    p.setFont(chipFont(look.italic));
    p.setPen(chipColour(look.colour));
    p.drawText(r, Qt::AlignCenter, QString::fromStdString(c.word.word.text));
  }
}

std::optional<std::size_t> WordParagraph::chipAt(const QPointF& point) const {
  layoutAt(width());
  for (std::size_t i = 0; i < places_.size(); ++i)
    if (QRectF(places_[i], ideal_[i]).contains(point)) return i;
  return std::nullopt;
}

void WordParagraph::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  if (swallowRelease_) {
    swallowRelease_ = false;
    return;
  }
  const auto hit = chipAt(event->position());
  if (!hit || !onClick) return;
  // A double click wins: the single click waits out the double-click interval first.
  const std::size_t index = first_ + *hit;
  const Qt::KeyboardModifiers held = QGuiApplication::keyboardModifiers();
  const TranscriptState::Modifiers modifiers{held.testFlag(Qt::ShiftModifier),
                                             held.testFlag(Qt::ControlModifier)};
  auto* wait = new QTimer(this);
  wait->setSingleShot(true);
  wait->setObjectName(QStringLiteral("pendingClick"));
  connect(wait, &QTimer::timeout, this, [this, index, modifiers, wait] {
    wait->deleteLater();
    if (onClick) onClick(index, modifiers);
  });
  wait->start(QApplication::doubleClickInterval());
}

void WordParagraph::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  for (QTimer* t : findChildren<QTimer*>(QStringLiteral("pendingClick"), Qt::FindDirectChildrenOnly)) {
    t->stop();
    t->deleteLater();
  }
  swallowRelease_ = true;
  const auto hit = chipAt(event->position());
  if (hit && onDoubleClick) onDoubleClick(first_ + *hit);
}

bool WordParagraph::event(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(event);
    if (const auto hit = chipAt(help->pos())) {
      const WordChip& c = chips_[*hit];
      QToolTip::showText(help->globalPos(),
                         QString::fromStdString(TranscriptState::chipLook(c.word.word, false, false).tooltip),
                         this);
    } else {
      QToolTip::hideText();
    }
    return true;
  }
  return QWidget::event(event);
}

}  // namespace vx
