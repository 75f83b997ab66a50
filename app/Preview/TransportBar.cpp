#include "app/Preview/TransportBar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

#include "app/DesignSystem/StyledButton.h"
#include "app/DesignSystem/Theme.h"
#include "app/Preview/PreviewController.h"
#include "appmodel/OpenDocument.h"

namespace vx {

namespace {

QLabel* transportLabel(const QFont& font, const QColor& colour, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setFont(font);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, colour);
  label->setPalette(palette);
  return label;
}

}  // namespace

TransportBar::TransportBar(OpenDocument& document, PreviewController& controller, QWidget* parent)
    : QWidget(parent), document_(document), controller_(controller) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(static_cast<int>(TransportBarMetrics::kHorizontalPadding),
                          static_cast<int>(TransportBarMetrics::kVerticalPadding),
                          static_cast<int>(TransportBarMetrics::kHorizontalPadding),
                          static_cast<int>(TransportBarMetrics::kVerticalPadding));
  row->setSpacing(static_cast<int>(TransportBarMetrics::kSpacing));
  play_ = new StyledButton("", SecondaryButtonStyle{false}, this);
  play_->setFixedSize(30, 26);
  start_ = new StyledButton("", GhostButtonStyle{}, this);
  start_->setSymbol(TransportBarMetrics::kGoToStartSymbol);
  start_->setToolTip(TransportBarMetrics::kGoToStart);
  start_->setAccessibleName(TransportBarMetrics::kGoToStart);
  end_ = new StyledButton("", GhostButtonStyle{}, this);
  end_->setSymbol(TransportBarMetrics::kGoToEndSymbol);
  end_->setToolTip(TransportBarMetrics::kGoToEnd);
  end_->setAccessibleName(TransportBarMetrics::kGoToEnd);
  time_ = transportLabel(Theme::monoFont(11, QFont::Medium), Theme::text, this);
  duration_ = transportLabel(Theme::monoFont(11, QFont::Normal), Theme::textTertiary, this);
  format_ = transportLabel(Theme::Typography::monoSmall(), Theme::textTertiary, this);
  row->addWidget(play_);
  row->addWidget(start_);
  row->addWidget(end_);
  row->addWidget(time_);
  row->addWidget(duration_);
  row->addStretch(1);
  row->addWidget(format_);

  connect(play_, &QAbstractButton::clicked, this, &TransportBar::togglePlayback);
  connect(start_, &QAbstractButton::clicked, this, [this] { controller_.seek(0); });
  connect(end_, &QAbstractButton::clicked, this, [this] { controller_.seek(state_.goToEndTime); });
  subscriptions_.push_back(controller_.observeTime([this](double) { refresh(); }));
  subscriptions_.push_back(controller_.observeIsPlaying([this](bool) { refresh(); }));
  subscriptions_.push_back(document_.project.subscribe([this](const auto&) { refresh(); }));
  refresh();
}

void TransportBar::togglePlayback() {
  if (controller_.isPlaying())
    controller_.pause();
  else
    controller_.play();
  document_.isPlaying.set(controller_.isPlaying());
}

void TransportBar::refresh() {
  const auto& project = document_.project.get();
  TransportBarState state = transportBarState(project ? &*project : nullptr, controller_.time(), controller_.isPlaying());
  if (state == state_ && !time_->text().isEmpty()) return;
  state_ = std::move(state);
  play_->setSymbol(QString::fromStdString(state_.playSymbol));
  play_->setToolTip(QString::fromStdString(state_.playHelp));
  play_->setAccessibleName(QString::fromStdString(state_.playAccessible));
  time_->setText(QString::fromStdString(state_.timeText));
  time_->setToolTip(QString::fromStdString(state_.frameHelp));
  duration_->setText(QString::fromStdString(state_.durationText));
  format_->setVisible(state_.formatText.has_value());
  format_->setText(QString::fromStdString(state_.formatText.value_or("")));
}

void TransportBar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Theme::surface);
  painter.fillRect(QRect(0, 0, width(), 1), Theme::stroke);
}

}  // namespace vx
