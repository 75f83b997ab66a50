#include "app/Editor/EditorView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "app/DesignSystem/GhostButtonStyle.h"
#include "app/DesignSystem/Panel.h"
#include "app/DesignSystem/PlainText.h"
#include "app/DesignSystem/StyledButton.h"
#include "app/DesignSystem/Theme.h"
#include "appmodel/AppModel.h"

namespace vx {

EditorView::EditorView(AppModel& model, QWidget* parent) : QWidget(parent), model_(model) {
  setObjectName(QStringLiteral("editorView"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(Panel::kPadding * 2, Panel::kPadding, Panel::kPadding * 2, Panel::kPadding * 2);
  layout->setSpacing(Panel::kSpacing);
  auto* toolbar = new QHBoxLayout();
  toolbar->setSpacing(Panel::kSpacing);
  back_ = new StyledButton(QStringLiteral("Projects"), GhostButtonStyle{}, this);
  back_->setSymbol(QStringLiteral("chevron.left"));
  toolbar->addWidget(back_);
  name_ = plainLabel(QString(), Theme::Typography::title(), Theme::text, this);
  name_->setObjectName(QStringLiteral("projectName"));
  toolbar->addWidget(name_, 1);
  layout->addLayout(toolbar);
  layout->addStretch(1);

  connect(back_, &QAbstractButton::clicked, this, [this] {
    model_.flushPendingSave();
    model_.route.set(Route::welcome);
  });
  subscriptions_.push_back(model_.project.subscribe([this](const auto&) { showName(); }));
  showName();
}

void EditorView::showName() {
  name_->setText(model_.project->has_value() ? QString::fromStdString((*model_.project)->name) : QString());
}

}  // namespace vx

namespace vx {

void EditorView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Theme::canvas);
}

}  // namespace vx
