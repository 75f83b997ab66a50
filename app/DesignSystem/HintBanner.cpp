#include "app/DesignSystem/HintBanner.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <cmath>

#include "app/DesignSystem/ContinuousCorners.h"
#include "app/DesignSystem/PlainText.h"
#include "app/DesignSystem/StyledButton.h"
#include "app/DesignSystem/Surface.h"
#include "app/DesignSystem/Symbols.h"
#include "app/DesignSystem/Theme.h"

namespace vx {

void paintNoticeFrame(QPainter& painter, const QRectF& rect, const QColor& tint) {
  if (rect.width() <= 0 || rect.height() <= 0) return;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillPath(ContinuousCorners::path(rect, HintBanner::kRadius),
                   Theme::opacity(tint, HintBanner::kFillOpacity));
  painter.restore();
  paintInnerBorder(painter, rect, HintBanner::kRadius, 1, Theme::opacity(tint, HintBanner::kBorderOpacity));
}

HintBanner::HintBanner(const QString& icon, const QString& text, std::optional<QString> actionTitle,
                       std::function<void()> action, QWidget* parent)
    : QWidget(parent), icon_(icon) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
  row->setSpacing(kSpacing);

  // The symbol is painted by the banner over this placeholder.
  symbol_ = new QWidget(this);
  const int side = static_cast<int>(std::ceil(Symbols::boxFor(kSymbolPoints)));
  symbol_->setFixedSize(side, side);
  symbol_->setAttribute(Qt::WA_TransparentForMouseEvents);
  row->addWidget(symbol_, 0, Qt::AlignVCenter);

  text_ = plainLabel(text, Theme::systemFont(kTextPoints, QFont::Normal), Theme::textSecondary, this);
  text_->setWordWrap(true);
  text_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  row->addWidget(text_, 1, Qt::AlignVCenter);

  if (actionTitle && action) {
    button_ = new StyledButton(*actionTitle, GhostButtonStyle{}, this);
    connect(button_, &QAbstractButton::clicked, this, [action = std::move(action)] { action(); });
    row->addWidget(button_, 0, Qt::AlignVCenter);
  }
}

void HintBanner::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  paintNoticeFrame(painter, QRectF(rect()), Theme::warning);
  Symbols::paint(painter, QRectF(symbol_->geometry()), icon_, Theme::warning);
}

}  // namespace vx
