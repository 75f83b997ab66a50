#include "app/DesignSystem/EmptyStateView.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "app/DesignSystem/PlainText.h"
#include "app/DesignSystem/StyledButton.h"
#include "app/DesignSystem/Surface.h"
#include "app/DesignSystem/Symbols.h"
#include "app/DesignSystem/Theme.h"

namespace vx {

namespace {

// The symbol on its round, bordered disc.
class SymbolDisc : public QWidget {
 public:
  SymbolDisc(const QString& icon, QWidget* parent) : QWidget(parent), icon_(icon) {
    setFixedSize(EmptyStateView::kCircle, EmptyStateView::kCircle);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF disc(rect());
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::surface);
    painter.drawEllipse(disc);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Theme::stroke, 1));
    painter.drawEllipse(disc.adjusted(0.5, 0.5, -0.5, -0.5));
    const double side = Symbols::boxFor(EmptyStateView::kSymbolPoints);
    Symbols::paint(painter, QRectF(disc.center().x() - side / 2, disc.center().y() - side / 2, side, side),
                   icon_, Theme::textTertiary);
  }

 private:
  QString icon_;
};

}  // namespace

EmptyStateView::EmptyStateView(const QString& icon, const QString& title, const QString& message,
                               std::optional<QString> actionTitle, std::function<void()> action,
                               QWidget* parent, QColor actionTint)
    : QWidget(parent) {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
  outer->setSpacing(0);
  outer->addStretch(1);

  auto* disc = new SymbolDisc(icon, this);
  outer->addWidget(disc, 0, Qt::AlignHCenter);

  outer->addSpacing(16);
  title_ = plainLabel(title, Theme::Typography::title(), Theme::text);
  title_->setAlignment(Qt::AlignHCenter);
  outer->addWidget(title_, 0, Qt::AlignHCenter);

  outer->addSpacing(4);
  message_ = plainLabel(message, Theme::Typography::caption(), Theme::textTertiary);
  message_->setAlignment(Qt::AlignHCenter);
  message_->setWordWrap(true);
  // A short message keeps its own width on one line; a long one wraps at the limit. The width is
  // fixed so that the label's height follows its lines; the stretches centre it.
  message_->setFixedWidth(
      std::min(kMessageWidth, QFontMetrics(message_->font()).horizontalAdvance(message) + 1));
  auto* messageRow = new QHBoxLayout;
  messageRow->setSpacing(0);
  messageRow->addStretch(1);
  messageRow->addWidget(message_);
  messageRow->addStretch(1);
  outer->addLayout(messageRow);

  if (actionTitle && action) {
    outer->addSpacing(16);
    button_ = new StyledButton(*actionTitle, PrimaryButtonStyle{actionTint, false, 28}, this);
    connect(button_, &QAbstractButton::clicked, this, [action = std::move(action)] { action(); });
    outer->addWidget(button_, 0, Qt::AlignHCenter);
  }
  outer->addStretch(1);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

}  // namespace vx
