#include "app/Preview/PreviewToolbar.h"

#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "app/DesignSystem/Symbols.h"
#include "app/DesignSystem/Theme.h"
#include "app/Preview/PreviewController.h"
#include "appmodel/AppModel.h"
#include "appmodel/OpenDocument.h"

namespace vx {

namespace {

QIcon toolbarIcon(const std::string& symbol, bool isOn) {
  return Symbols::icon(QString::fromStdString(symbol), PreviewToolbarMetrics::kSymbolPoints,
                       isOn ? Theme::accent : Theme::textSecondary);
}

}  // namespace

PreviewToolbar::PreviewToolbar(AppModel& model, PreviewController& controller,
                               std::function<void(EditorTool)> selectTool, QWidget* parent)
    : QWidget(parent), model_(model), controller_(controller), selectTool_(std::move(selectTool)) {
  column_ = new QVBoxLayout(this);
  column_->setContentsMargins(PreviewToolbarMetrics::kPadding, PreviewToolbarMetrics::kPadding,
                              PreviewToolbarMetrics::kPadding, PreviewToolbarMetrics::kPadding);
  column_->setSpacing(static_cast<int>(PreviewToolbarMetrics::kItemSpacing));
  column_->setSizeConstraint(QLayout::SetFixedSize);
  subscriptions_.push_back(model_.document().project.subscribe([this](const auto&) { rebuild(); }));
  subscriptions_.push_back(controller_.observeEditingCrop([this](bool) { rebuild(); }));
  rebuild();
}

QToolButton* PreviewToolbar::button(PreviewToolbarItem::Kind kind) const {
  for (std::size_t i = 0; i < items_.size(); ++i)
    if (items_[i].kind == kind) return buttons_[i];
  return nullptr;
}

void PreviewToolbar::rebuild() {
  const auto& project = model_.document().project.get();
  auto items = previewToolbarItems(project ? &*project : nullptr, controller_.editingCrop());
  if (items == items_) return;
  const bool sameKinds =
      items.size() == items_.size() &&
      std::equal(items.begin(), items.end(), items_.begin(),
                 [](const auto& a, const auto& b) { return a.kind == b.kind && a.menu == b.menu; });
  if (sameKinds) {
    // Only a look changed (the crop's colour): the buttons stay, so a click in progress is safe.
    items_ = std::move(items);
    for (std::size_t i = 0; i < items_.size(); ++i)
      buttons_[i]->setIcon(toolbarIcon(items_[i].symbol, items_[i].isOn));
    return;
  }
  for (QToolButton* button : buttons_) {
    // The button may be the one whose click led here: it goes once that click is over.
    column_->removeWidget(button);
    button->hide();
    button->deleteLater();
  }
  buttons_.clear();
  items_ = std::move(items);
  for (const PreviewToolbarItem& item : items_) {
    auto* button = new QToolButton(this);
    button->setFixedSize(static_cast<int>(PreviewToolbarMetrics::kIconSide),
                         static_cast<int>(PreviewToolbarMetrics::kIconSide));
    button->setIcon(toolbarIcon(item.symbol, item.isOn));
    button->setIconSize(QSize(14, 14));
    button->setAutoRaise(true);
    button->setToolTip(QString::fromStdString(item.help));
    if (item.accessible) button->setAccessibleName(QString::fromStdString(*item.accessible));
    button->setStyleSheet(
        "QToolButton { border: none; background: transparent; }"
        "QToolButton::menu-indicator { image: none; width: 0; }");
    if (!item.menu.empty()) {
      auto* menu = new QMenu(button);
      for (const PreviewToolbarEntry& entry : item.menu) {
        if (entry.action == PreviewToolbarEntry::Action::divider) {
          menu->addSeparator();
          continue;
        }
        QAction* action =
            menu->addAction(Symbols::icon(QString::fromStdString(entry.symbol), 14, Theme::text),
                            QString::fromStdString(entry.title));
        connect(action, &QAction::triggered, this, [this, entry] { choose(entry); });
      }
      button->setMenu(menu);
      button->setPopupMode(QToolButton::InstantPopup);
    } else if (item.kind == PreviewToolbarItem::Kind::blurMask) {
      connect(button, &QToolButton::clicked, this, &PreviewToolbar::addBlurMask);
    } else {
      connect(button, &QToolButton::clicked, this, &PreviewToolbar::toggleCrop);
    }
    column_->addWidget(button, 0, Qt::AlignHCenter);
    buttons_.push_back(button);
  }
}

void PreviewToolbar::choose(const PreviewToolbarEntry& entry) {
  const auto& project = model_.document().project.get();
  const double at = previewToolbarActionTime(project ? &*project : nullptr, controller_.time());
  switch (entry.action) {
    case PreviewToolbarEntry::Action::addZoom:
      selectTool_(EditorTool::zoom);
      (void)model_.addZoom(entry.zoom, at);
      break;
    case PreviewToolbarEntry::Action::autoZoom:
      selectTool_(EditorTool::zoom);
      (void)model_.runAutoZoom();
      break;
    case PreviewToolbarEntry::Action::layoutCue:
      selectTool_(EditorTool::camera);
      model_.addLayoutCue(entry.layout, at);
      break;
    case PreviewToolbarEntry::Action::divider:
      break;
  }
}

void PreviewToolbar::addBlurMask() {
  selectTool_(EditorTool::privacy);
  const auto& project = model_.document().project.get();
  model_.addPrivacyRegion(true, previewToolbarActionTime(project ? &*project : nullptr, controller_.time()));
}

void PreviewToolbar::toggleCrop() {
  selectTool_(EditorTool::background);
  controller_.setEditingCrop(!controller_.editingCrop());
}

void PreviewToolbar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing, true);
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  QPainterPath path;
  path.addRoundedRect(box, PreviewToolbarMetrics::kCornerRadius, PreviewToolbarMetrics::kCornerRadius);
  painter.fillPath(path, Theme::opacity(Theme::surface, PreviewToolbarMetrics::kFillOpacity));
  painter.setPen(QPen(Theme::stroke, 1));
  painter.drawPath(path);
}

}  // namespace vx
