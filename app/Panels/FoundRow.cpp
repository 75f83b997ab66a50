#include "app/Panels/FoundRow.h"

#include <QLabel>
#include <algorithm>

#include "app/DesignSystem/ElidedLabel.h"
#include "app/DesignSystem/QtText.h"
#include "app/DesignSystem/Symbols.h"
#include "app/DesignSystem/Theme.h"
#include "app/DesignSystem/Toggle2.h"
#include "app/Model/SelectableRow.h"

namespace vx {

namespace {

constexpr double kSymbolPoints = 10;
constexpr int kSymbolSide = 14;
constexpr int kInsetX = 6;
constexpr int kInsetY = 4;
constexpr int kGap = 6;
// Kept between the label and the time, beyond the usual gap.
constexpr int kTimeGap = 4;

QFont labelFont(bool enabled) {
  QFont font = Theme::Typography::monoSmall();
  font.setStrikeOut(!enabled);
  return font;
}

}  // namespace

FoundRow::FoundRow(Action select, Action cover, QWidget* parent)
    : QWidget(parent), select_(std::move(select)), cover_(std::move(cover)) {
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  button_ = new SelectableRow(
      false,
      [this] {
        if (shown_ && select_) select_(*shown_);
      },
      this);
  button_->setObjectName(QStringLiteral("foundRow"));
  symbol_ = new QLabel(button_);
  symbol_->setAlignment(Qt::AlignCenter);
  label_ = new ElidedLabel(QString(), labelFont(true), Theme::text, button_);
  label_->setObjectName(QStringLiteral("foundLabel"));
  time_ = new ElidedLabel(QString(), Theme::monoFont(10, QFont::Normal), Theme::textTertiary, button_);
  switch_ = new MiniSwitch(true, this);
  connect(switch_, &QAbstractButton::clicked, this, [this] {
    if (shown_ && cover_) cover_(*shown_);
  });
}

void FoundRow::measure(bool label, bool time) {
  if (label) labelHint_ = label_->sizeHint();
  if (time) {
    const QSize hint = time_->sizeHint();
    timeWidth_ = hint.width();
    timeHeight_ = hint.height();
  }
  const int line = std::max({labelHint_.height(), timeHeight_, kSymbolSide});
  const int button = kInsetX + kSymbolSide + kGap + labelHint_.width() + kGap + kTimeGap + timeWidth_ + kInsetX;
  const QSize hint(button + kGap + switch_->sizeHint().width(), line + 2 * kInsetY);
  if (hint == hint_) return;
  hint_ = hint;
  updateGeometry();
}

QSize FoundRow::sizeHint() const { return hint_; }

QSize FoundRow::minimumSizeHint() const { return {0, sizeHint().height()}; }

void FoundRow::resizeEvent(QResizeEvent*) { place(); }

void FoundRow::place() {
  const QSize toggle = switch_->sizeHint();
  const int h = height();
  const int buttonWidth = std::max(0, width() - kGap - toggle.width());
  button_->setGeometry(0, 0, buttonWidth, h);
  switch_->setGeometry(buttonWidth + kGap, (h - toggle.height()) / 2, toggle.width(), toggle.height());
  const int lineHeight = h - 2 * kInsetY;
  const int timeLeft = std::max(0, buttonWidth - kInsetX - timeWidth_);
  symbol_->setGeometry(kInsetX, kInsetY, kSymbolSide, lineHeight);
  const int labelLeft = kInsetX + kSymbolSide + kGap;
  label_->setGeometry(labelLeft, kInsetY, std::max(0, timeLeft - kGap - kTimeGap - labelLeft), lineHeight);
  time_->setGeometry(timeLeft, kInsetY, timeWidth_, lineHeight);
}

void FoundRow::show(const AutoRedactPanelState::Row& row, bool selected) {
  const bool fresh = !shown_;
  if (button_->isSelected() != selected) button_->setSelected(selected);
  if (!fresh && *shown_ == row) return;
  if (fresh || shown_->symbol != row.symbol)
    symbol_->setPixmap(Symbols::icon(qtText(row.symbol), kSymbolPoints, Theme::textSecondary)
                           .pixmap(QSize(kSymbolSide, kSymbolSide)));
  if (fresh || shown_->help != row.help) button_->setToolTip(qtText(row.help));
  if (fresh || shown_->label != row.label) label_->setText(qtText(row.label));
  if (fresh || shown_->enabled != row.enabled) {
    label_->setFont(labelFont(row.enabled));
    label_->setColor(row.enabled ? Theme::text : Theme::textTertiary);
    switch_->setOn(row.enabled, false);
    switch_->setToolTip(row.enabled ? QStringLiteral("Covered. Turn off if this is not sensitive.")
                                    : QStringLiteral("Not covered"));
  }
  const bool timeChanged = fresh || shown_->time != row.time;
  if (timeChanged) time_->setText(qtText(row.time));
  const bool labelChanged = fresh || shown_->label != row.label || shown_->enabled != row.enabled;
  shown_ = row;
  if (labelChanged || timeChanged) measure(labelChanged, timeChanged);
  // The time's font has letters of one width: a new time of the same length keeps its place.
  if (timeChanged && timeWidth_ != time_->width()) place();
}

}  // namespace vx
