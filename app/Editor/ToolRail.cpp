#include "app/Editor/ToolRail.h"

#include <QEvent>
#include <cmath>
#include <QPainter>
#include <QVBoxLayout>

#include "app/DesignSystem/ContinuousCorners.h"
#include "app/DesignSystem/Surface.h"
#include "app/DesignSystem/Theme.h"
#include "app/Editor/EditorLayout.h"
#include "app/Editor/RailButton.h"

namespace vx {

namespace {

class RailSeparator : public QWidget {
 public:
  explicit RailSeparator(QWidget* parent) : QWidget(parent) {
    setFixedHeight(1);
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect().adjusted(ToolRail::kSeparatorInset, 0, -ToolRail::kSeparatorInset, 0), Theme::stroke);
  }
};

// The active tool's highlight: one element for the whole rail, moved from button to button.
class RailHighlight : public QWidget {
 public:
  explicit RailHighlight(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(rect());
    painter.fillPath(ContinuousCorners::path(bounds, RailButton::kRadius), Theme::accentSoft);
    paintInnerBorder(painter, bounds, RailButton::kRadius, 1,
                     Theme::opacity(Theme::accent, ToolRail::kHighlightBorderOpacity));
  }
};

QRectF lerp(const QRectF& a, const QRectF& b, double t) {
  return QRectF(a.x() + (b.x() - a.x()) * t, a.y() + (b.y() - a.y()) * t, a.width() + (b.width() - a.width()) * t,
                a.height() + (b.height() - a.height()) * t);
}

}  // namespace

ToolRail::ToolRail(Binding<EditorTool> tool, std::function<void()> onReselect, QWidget* parent)
    : QWidget(parent),
      tool_(std::move(tool)),
      onReselect_(std::move(onReselect)),
      slide_(this, Theme::Motion::select(), 1, [this] { placeHighlight(); }) {
  setObjectName(QStringLiteral("toolRail"));
  highlight_ = new RailHighlight(this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(kHorizontalPadding, kVerticalPadding, kHorizontalPadding, kVerticalPadding);
  layout->setSpacing(kSpacing);
  for (EditorTools::Group group : EditorTools::allGroups) {
    auto* stack = new QVBoxLayout();
    stack->setSpacing(kButtonSpacing);
    groupSizes_.push_back(static_cast<int>(EditorTools::tools(group).size()));
    for (EditorTool t : EditorTools::tools(group)) {
      auto* button = new RailButton(t, this);
      connect(button, &QAbstractButton::clicked, this, [this, t] { clicked(t); });
      stack->addWidget(button);
      buttons_.push_back(button);
    }
    layout->addLayout(stack);
    if (group != EditorTools::Group::autoGroup) {
      auto* separator = new RailSeparator(this);
      layout->addWidget(separator);
      separators_.push_back(separator);
    }
  }
  layout->addStretch(1);
  highlight_->lower();
  sync(false);
}

void ToolRail::clicked(EditorTool tool) {
  if (tool_.get() == tool) {
    if (onReselect_) onReselect_();
    return;
  }
  tool_.set(tool);
  sync(true);
}

QRectF ToolRail::targetRect() const {
  const EditorTool current = tool_.get();
  for (RailButton* b : buttons_)
    if (b->tool() == current) return QRectF(b->geometry());
  return {};
}

void ToolRail::sync(bool animated) {
  const EditorTool current = tool_.get();
  for (RailButton* b : buttons_) b->setActive(b->tool() == current);
  from_ = highlightRect();
  to_ = targetRect();
  if (animated && isVisible() && from_.isValid() && !from_.isEmpty()) {
    slide_.jumpTo(0);
    slide_.animateTo(1);
  } else {
    slide_.jumpTo(1);
  }
  placeHighlight();
}

QRectF ToolRail::highlightRect() const { return QRectF(highlight_->geometry()); }

void ToolRail::placeHighlight() {
  const QRectF r = lerp(from_, to_, slide_.value());
  highlight_->setGeometry(r.toAlignedRect());
}

bool ToolRail::event(QEvent* event) {
  const bool handled = QWidget::event(event);
  // The buttons move when the rail is laid out: the highlight follows them at once.
  if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Resize || event->type() == QEvent::Show) {
    to_ = targetRect();
    if (!slide_.isAnimating()) {
      from_ = to_;
      placeHighlight();
    }
  }
  return handled;
}

void ToolRail::resizeEvent(QResizeEvent* event) {
  const EditorLayout::RailGaps gaps = EditorLayout::railGaps(height(), groupSizes_);
  const int padding = static_cast<int>(std::lround(gaps.padding));
  const int spacing = static_cast<int>(std::lround(gaps.spacing));
  layout()->setContentsMargins(kHorizontalPadding, padding, kHorizontalPadding, padding);
  layout()->setSpacing(spacing);
  QWidget::resizeEvent(event);
}

void ToolRail::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Theme::canvas);
}

}  // namespace vx
