#include "app/Recorder/AspectBar.h"

#include <QFontMetricsF>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <cmath>

#include "app/DesignSystem/ContinuousCorners.h"
#include "app/DesignSystem/PlainText.h"
#include "app/DesignSystem/Theme.h"
#include "app/Recorder/AreaPickerState.h"
#include "app/Recorder/PickerTexts.h"

namespace vx {

namespace {

constexpr double kBarPadding = 5;
constexpr double kBarSpacing = 4;
constexpr double kChipPaddingX = 11;
constexpr double kChipHeight = 30;
constexpr double kDividerHeight = 20;
constexpr double kFillPaddingX = 10;
constexpr double kFillHeight = 26;
// The picker places the bar by this height.
static_assert(kChipHeight + 2 * kBarPadding == AreaPicking::kAspectBarHeight);

const QFont& labelFont() {
  static const QFont f = Theme::systemFont(11, QFont::DemiBold);
  return f;
}
const QFont& numberFont() {
  static const QFont f = Theme::systemFont(8, QFont::Medium);
  return f;
}
const QFont& fillFont() {
  static const QFont f = Theme::systemFont(11, QFont::Medium);
  return f;
}
const QFont& readoutFont() {
  static const QFont f = Theme::monoFont(11, QFont::DemiBold);
  return f;
}
const QFont& ratioFont() {
  static const QFont f = Theme::systemFont(10, QFont::Bold);
  return f;
}

QString fillText() {
  return QString::fromUtf8(PickerTexts::kFillScreen.data(), PickerTexts::kFillScreen.size());
}

double chipWidth(const AspectChip& chip) {
  return std::ceil(QFontMetricsF(labelFont()).horizontalAdvance(QString::fromStdString(chip.label))) +
         2 * kChipPaddingX;
}

}  // namespace

AspectBar::AspectBar(QWidget* parent) : QWidget(parent), chips_(AspectBarRules::chips(AspectLock::free)) {
  setAttribute(Qt::WA_TranslucentBackground);
  resize(sizeHint());
}

void AspectBar::setLock(AspectLock lock) {
  auto next = AspectBarRules::chips(lock);
  if (next == chips_) return;
  chips_ = std::move(next);
  update();
}

std::vector<QRectF> AspectBar::chipRects() const {
  std::vector<QRectF> rects;
  double x = kBarPadding;
  const double top = kBarPadding;
  for (const AspectChip& chip : chips_) {
    const double w = chipWidth(chip);
    rects.emplace_back(x, top, w, kChipHeight);
    x += w + kBarSpacing;
  }
  return rects;
}

QRectF AspectBar::fillRect() const {
  const auto chips = chipRects();
  const double x = chips.back().right() + kBarSpacing + 1 + kBarSpacing;
  const double w = std::ceil(QFontMetricsF(fillFont()).horizontalAdvance(fillText())) + 2 * kFillPaddingX;
  return {x, kBarPadding + (kChipHeight - kFillHeight) / 2, w, kFillHeight};
}

QSize AspectBar::sizeHint() const {
  const QRectF fill = fillRect();
  return QSize(static_cast<int>(std::ceil(fill.right() + kBarPadding)),
               static_cast<int>(kChipHeight + 2 * kBarPadding));
}

void AspectBar::centreOn(QPointF centre) {
  const QSize s = sizeHint();
  resize(s);
  move(qRound(centre.x() - s.width() / 2.0), qRound(centre.y() - s.height() / 2.0));
}

void AspectBar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF bar(rect());
  painter.fillPath(ContinuousCorners::path(bar, bar.height() / 2), Theme::rgb(0.09, 0.09, 0.09, 0.95));
  painter.setPen(QPen(Theme::rgb(1, 1, 1, 0.12), 1));
  painter.drawPath(ContinuousCorners::borderPath(bar, bar.height() / 2, 1));

  const auto rects = chipRects();
  for (std::size_t i = 0; i < chips_.size(); ++i) {
    const AspectChip& chip = chips_[i];
    const QRectF r = rects[i];
    if (chip.selected) painter.fillPath(ContinuousCorners::path(r, r.height() / 2), Theme::accent);
    const QColor ink = chip.selected ? QColor(Qt::white) : Theme::textSecondary;
    const QFontMetricsF lm(labelFont()), nm(numberFont());
    const double total = lm.height() + 1 + nm.height();
    const double top = r.center().y() - total / 2;
    painter.setFont(labelFont());
    painter.setPen(ink);
    painter.drawText(QRectF(r.left(), top, r.width(), lm.height()), Qt::AlignCenter,
                     QString::fromStdString(chip.label));
    painter.setFont(numberFont());
    painter.setPen(Theme::opacity(ink, chip.selected ? 0.7 : 0.35));
    painter.drawText(QRectF(r.left(), top + lm.height() + 1, r.width(), nm.height()), Qt::AlignCenter,
                     QString::number(chip.number));
  }
  const QRectF fill = fillRect();
  const double dividerX = rects.back().right() + kBarSpacing + 0.5;
  painter.setPen(QPen(Theme::rgb(1, 1, 1, 0.15), 1));
  painter.drawLine(QPointF(dividerX, bar.center().y() - kDividerHeight / 2),
                   QPointF(dividerX, bar.center().y() + kDividerHeight / 2));
  painter.setFont(fillFont());
  painter.setPen(Theme::textSecondary);
  painter.drawText(fill, Qt::AlignCenter, fillText());
}

void AspectBar::mousePressEvent(QMouseEvent* event) { event->accept(); }

void AspectBar::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  const auto rects = chipRects();
  for (std::size_t i = 0; i < rects.size(); ++i) {
    if (ContinuousCorners::path(rects[i], rects[i].height() / 2).contains(event->position())) {
      if (onChoose) onChoose(chips_[i].lock);
      return;
    }
  }
  if (fillRect().contains(event->position()) && onFillScreen) onFillScreen();
}

bool AspectBar::event(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(event);
    const auto rects = chipRects();
    for (std::size_t i = 0; i < rects.size(); ++i) {
      if (rects[i].contains(help->pos())) {
        QToolTip::showText(help->globalPos(), plainToolTip(QString::fromStdString(chips_[i].tooltip)), this);
        return true;
      }
    }
    QToolTip::hideText();
    return true;
  }
  return QWidget::event(event);
}

namespace {
constexpr double kReadoutSpacing = 6;
constexpr double kReadoutPaddingX = 8;
constexpr double kReadoutPaddingY = 4;
}  // namespace

SizeReadout::SizeReadout(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_TranslucentBackground);
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void SizeReadout::setText(const SizeReadoutText& text) {
  if (text == text_) return;
  text_ = text;
  resize(sizeHint());
  update();
}

QSize SizeReadout::sizeHint() const {
  const QFontMetricsF sm(readoutFont()), rm(ratioFont());
  double w = sm.horizontalAdvance(QString::fromStdString(text_.size));
  if (text_.ratio) w += kReadoutSpacing + rm.horizontalAdvance(QString::fromStdString(*text_.ratio));
  return QSize(static_cast<int>(std::ceil(w + 2 * kReadoutPaddingX)),
               static_cast<int>(std::ceil(sm.height() + 2 * kReadoutPaddingY)));
}

void SizeReadout::centreOn(QPointF centre) {
  const QSize s = sizeHint();
  resize(s);
  move(qRound(centre.x() - s.width() / 2.0), qRound(centre.y() - s.height() / 2.0));
}

void SizeReadout::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF pill(rect());
  painter.fillPath(ContinuousCorners::path(pill, pill.height() / 2), Theme::rgb(0, 0, 0, 0.7));
  const QFontMetricsF sm(readoutFont());
  const double sizeWidth = sm.horizontalAdvance(QString::fromStdString(text_.size));
  painter.setFont(readoutFont());
  painter.setPen(Qt::white);
  painter.drawText(QRectF(kReadoutPaddingX, 0, sizeWidth + 1, pill.height()),
                   Qt::AlignLeft | Qt::AlignVCenter, QString::fromStdString(text_.size));
  if (text_.ratio) {
    painter.setFont(ratioFont());
    painter.setPen(Theme::accent);
    painter.drawText(QRectF(kReadoutPaddingX + sizeWidth + kReadoutSpacing, 0, pill.width(), pill.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, QString::fromStdString(*text_.ratio));
  }
}

}  // namespace vx
