#include "app/Panels/FoundRow.h"

#include <QHash>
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

// The width of a time text, measured once for each text: an edit of the timeline gives every
// later row a new time, and shaping each again cost more than the rest of the row's update.
// An hour has a few thousand distinct times; the cache starts again past that.
constexpr qsizetype kCachedTimes = 8192;

// `font` is the key of the time's font, which a row sets once.
int timeWidth(const ElidedLabel& time, const QString& font) {
  static QString measured;
  static QHash<QString, int> widths;
  if (font != measured || widths.size() >= kCachedTimes) {
    widths.clear();
    measured = font;
  }
  auto at = widths.constFind(time.text());
  if (at == widths.cend()) at = widths.insert(time.text(), time.sizeHint().width());
  return *at;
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
  timeFont_ = time_->font().key();
  switch_ = new MiniSwitch(true, this);
  connect(switch_, &QAbstractButton::clicked, this, [this] {
    if (shown_ && cover_) cover_(*shown_);
  });
}

void FoundRow::measure() {
  const int line = std::max({label_->sizeHint().height(), time_->sizeHint().height(), kSymbolSide});
  const int fixed =
      kInsetX + kSymbolSide + kGap + kGap + kTimeGap + kInsetX + kGap + switch_->sizeHint().width();
  const QSize hint(fixed, line + 2 * kInsetY);
  if (hint == hint_) return;
  hint_ = hint;
  updateGeometry();
}

QSize FoundRow::sizeHint() const { return hint_; }

QSize FoundRow::minimumSizeHint() const { return {0, sizeHint().height()}; }

void FoundRow::resizeEvent(QResizeEvent*) { place(); }

// The pieces get fixed sizes, so that a new text in one of them asks no layout to run again.
void FoundRow::place() {
  const QSize toggle = switch_->sizeHint();
  const int h = height();
  const int buttonWidth = std::max(0, width() - kGap - toggle.width());
  button_->setGeometry(0, 0, buttonWidth, h);
  switch_->setGeometry(buttonWidth + kGap, (h - toggle.height()) / 2, toggle.width(), toggle.height());
  const int lineHeight = std::max(0, h - 2 * kInsetY);
  const int timeLeft = std::max(0, buttonWidth - kInsetX - timeWidth_);
  const auto put = [](QWidget* piece, int x, int y, int w, int ph) {
    piece->setFixedSize(w, ph);
    piece->move(x, y);
  };
  put(symbol_, kInsetX, kInsetY, kSymbolSide, lineHeight);
  const int labelLeft = kInsetX + kSymbolSide + kGap;
  put(label_, labelLeft, kInsetY, std::max(0, timeLeft - kGap - kTimeGap - labelLeft), lineHeight);
  put(time_, timeLeft, kInsetY, timeWidth_, lineHeight);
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
  shown_ = row;
  if (fresh) measure();
  if (!timeChanged) return;
  // The time's font has letters of one width: a new time of the same length keeps its place.
  const int width = timeWidth(*time_, timeFont_);
  if (width == timeWidth_) return;
  timeWidth_ = width;
  place();
}

}  // namespace vx
