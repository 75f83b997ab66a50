#include "app/Panels/SegmentRow.h"

#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QSlider>
#include <QVBoxLayout>

#include "app/DesignSystem/ContinuousCorners.h"
#include "app/DesignSystem/FocusedSlider.h"
#include "app/DesignSystem/GhostButtonStyle.h"
#include "app/DesignSystem/Theme.h"
#include "app/Model/InspectorLayout.h"
#include "app/Panels/PanelKit.h"
#include "app/Panels/PanelSymbol.h"
#include "app/Panels/VoiceoverPanelState.h"

namespace vx {


SegmentRow::SegmentRow(Calls calls, QWidget* parent) : QWidget(parent), calls_(std::move(calls)) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(12, 12, 12, 12);
  column->setSpacing(6);

  auto* header = PanelKit::row(6);
  start_ = InspectorLayout::caption({}, 10, Theme::accent, false);
  QFont mono = Theme::Typography::mono();
  mono.setPointSizeF(10);
  mono.setWeight(QFont::Medium);
  start_->setFont(mono);
  header->addWidget(start_);
  generated_ = new PanelSymbol(QStringLiteral("checkmark.circle.fill"), 9, Theme::success);
  generated_->setToolTip(QStringLiteral("Audio generated"));
  header->addWidget(generated_);
  header->addStretch(1);
  length_ = InspectorLayout::caption({}, 9, Theme::textTertiary, false);
  QFont small = Theme::Typography::mono();
  small.setPointSizeF(9);
  length_->setFont(small);
  header->addWidget(length_);
  delete_ = PanelKit::button("", GhostButtonStyle{});
  delete_->setSymbol(QStringLiteral("trash"));
  delete_->setToolTip(QStringLiteral("Delete this line"));
  connect(delete_, &QAbstractButton::clicked, this, [this] {
    if (calls_.onDelete) calls_.onDelete();
  });
  header->addWidget(delete_);
  column->addLayout(header);

  text_ = new QPlainTextEdit;
  text_->setFont(Theme::systemFont(12, QFont::Normal));
  text_->setMinimumHeight(44);
  text_->setFixedHeight(56);
  // A text editor asks for all the height there is, which would spread a lone line's row over the
  // whole list.
  text_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  text_->setFrameShape(QFrame::NoFrame);
  QPalette p = text_->palette();
  p.setColor(QPalette::Base, Theme::canvas);
  p.setColor(QPalette::Text, Theme::text);
  text_->setPalette(p);
  // Filled to its border, padding included: else the padding shows the card around a darker box.
  text_->setStyleSheet(
      QStringLiteral(
          "QPlainTextEdit { background: %2; border: 1px solid %1; border-radius: 5px; padding: 6px; }")
          .arg(Theme::stroke.name(QColor::HexArgb), Theme::canvas.name(QColor::HexArgb)));
  connect(text_, &QPlainTextEdit::textChanged, this, [this] {
    if (syncing_) return;
    VoiceoverSegment* s = calls_.segment();
    if (!s) return;
    if (VoiceoverPanelState::setText(*s, text_->toPlainText().toStdString()) && calls_.onChanged)
      calls_.onChanged();
  });
  column->addWidget(text_);

  auto* anchorRow = PanelKit::row(6);
  anchorRow->addWidget(InspectorLayout::caption(QStringLiteral("Anchor"), 9, Theme::textTertiary, false));
  anchor_ = new FocusedSlider(Qt::Horizontal);
  anchor_->setRange(0, kAnchorSteps);
  anchor_->setStyleSheet(
      QStringLiteral("QSlider::groove:horizontal { height: 3px; background: %1; border-radius: 1px; }"
                     "QSlider::sub-page:horizontal { background: %2; border-radius: 1px; }"
                     "QSlider::handle:horizontal { width: 10px; height: 10px; margin: -4px 0; border-radius: "
                     "5px; background: %3; }")
          .arg(Theme::stroke.name(QColor::HexArgb), Theme::accent.name(QColor::HexArgb),
               Theme::text.name(QColor::HexArgb)));
  connect(anchor_, &QSlider::valueChanged, this, [this](int step) {
    if (syncing_) return;
    VoiceoverSegment* s = calls_.segment();
    if (!s) return;
    const double max = std::max(calls_.duration(), 0.1);
    s->anchor = max * step / kAnchorSteps;
    if (calls_.onChanged) calls_.onChanged();
  });
  anchorRow->addWidget(anchor_, 1);
  clear_ = PanelKit::button("Clear", GhostButtonStyle{});
  connect(clear_, &QAbstractButton::clicked, this, [this] {
    VoiceoverSegment* s = calls_.segment();
    if (!s) return;
    s->anchor.reset();
    if (calls_.onChanged) calls_.onChanged();
  });
  anchorRow->addWidget(clear_);
  column->addLayout(anchorRow);
  sync();
}

void SegmentRow::sync() {
  const VoiceoverSegment* s = calls_.segment();
  if (!s) return;
  syncing_ = true;
  const auto header = VoiceoverPanelState::lineHeader(*s, calls_.duration());
  start_->setText(qtText(header.start));
  generated_->setVisible(header.showsGenerated);
  length_->setText(qtText(header.length));
  if (text_->toPlainText().toStdString() != s->text) text_->setPlainText(qtText(s->text));
  anchor_->setValue(static_cast<int>(std::lround(header.anchorValue / header.anchorMax * kAnchorSteps)));
  clear_->setVisible(header.showsClear);
  syncing_ = false;
}

void SegmentRow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillPath(ContinuousCorners::path(QRectF(rect()), 8), Theme::surface);
}

}  // namespace vx
