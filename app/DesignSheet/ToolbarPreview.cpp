#include "app/DesignSheet/ToolbarPreview.h"

#include <QHBoxLayout>
#include <QPainter>

#include "app/DesignSystem/ContinuousCorners.h"
#include "app/DesignSystem/IconButton.h"
#include "app/DesignSystem/PlainText.h"
#include "app/DesignSystem/StyledButton.h"
#include "app/DesignSystem/Surface.h"
#include "app/DesignSystem/Theme.h"

namespace vx {

namespace {

class SaveDot : public QWidget {
 public:
  explicit SaveDot(QWidget* parent) : QWidget(parent) { setFixedSize(5, 5); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::success);
    painter.drawEllipse(QRectF(rect()));
  }
};

// The undo and redo buttons on their recessed, bordered plate.
class UndoGroup : public QWidget {
 public:
  explicit UndoGroup(QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(1, 1, 1, 1);
    row->setSpacing(1);
    row->addWidget(new IconButton(QStringLiteral("arrow.uturn.backward"), QStringLiteral("Undo")));
    row->addWidget(new IconButton(QStringLiteral("arrow.uturn.forward"), QStringLiteral("Redo")));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(rect());
    painter.fillPath(ContinuousCorners::path(bounds, 6), Theme::opacity(Theme::canvas, 0.6));
    paintInnerBorder(painter, bounds, 6, 1, Theme::stroke);
  }
};

}  // namespace

ToolbarPreview::ToolbarPreview(QWidget* parent) : QWidget(parent) {
  setFixedHeight(kHeight);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(kInset, 0, kInset, 0);
  row->setSpacing(8);
  row->addWidget(new IconButton(QStringLiteral("chevron.left"), QStringLiteral("Back")));
  row->addWidget(
      plainLabel(QStringLiteral("Onboarding flow"), Theme::systemFont(12, QFont::DemiBold), Theme::text));

  auto* status = new QHBoxLayout;
  status->setSpacing(5);
  status->addWidget(new SaveDot(this), 0, Qt::AlignVCenter);
  status->addWidget(plainLabel(QStringLiteral("Saved"), Theme::Typography::micro(), Theme::textTertiary));
  row->addLayout(status);

  row->addSpacerItem(new QSpacerItem(12, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
  row->addWidget(new UndoGroup(this));
  row->addWidget(new StyledButton(QStringLiteral("Voiceover"), SecondaryButtonStyle{false}));
  row->addWidget(new StyledButton(QStringLiteral("Export"), PrimaryButtonStyle{Theme::accent, false, 28}));
}

void ToolbarPreview::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillPath(ContinuousCorners::path(QRectF(rect()), kRadius), Theme::surface);
}

}  // namespace vx
