#include "app/Recorder/DeviceItem.h"

#include <QActionGroup>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QMenu>
#include <QPainter>
#include <QToolButton>

#include "app/DesignSystem/PlainText.h"
#include "app/DesignSystem/Symbols.h"
#include "app/DesignSystem/Theme.h"
#include "app/Recorder/BarItem.h"
#include "app/Recorder/BarToolTip.h"
#include "app/Recorder/MicMeter.h"

namespace vx {

namespace {

// The chevron beside the item, drawn without a button's chrome.
class DeviceMenuButton final : public QToolButton {
 public:
  explicit DeviceMenuButton(QWidget* parent) : QToolButton(parent) {
    setFixedSize(static_cast<int>(DeviceItem::kMenuWidth), static_cast<int>(BarItem::kHeight));
    setFocusPolicy(Qt::NoFocus);
    setPopupMode(QToolButton::InstantPopup);
    setAutoRaise(true);
  }

 protected:
  bool event(QEvent* event) override {
    if (event->type() == QEvent::ToolTip) return BarToolTip::show(this, static_cast<QHelpEvent*>(event));
    return QToolButton::event(event);
  }
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double side = Symbols::boxFor(DeviceItem::kChevronPoints);
    const QPointF centre = QRectF(rect()).center();
    Symbols::paint(painter, QRectF(centre.x() - side / 2, centre.y() - side / 2, side, side),
                   QStringLiteral("chevron.down"), Theme::textSecondary);
  }
};

}  // namespace

DeviceItem::DeviceItem(DeviceItemActions actions, QWidget* parent)
    : QWidget(parent), actions_(std::move(actions)) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  item_ = new BarItem({}, this);
  row->addWidget(item_);
  menuButton_ = new DeviceMenuButton(this);
  row->addWidget(menuButton_);
  meter_ = new MicMeter(item_);
  meter_->hide();
  connect(item_, &QAbstractButton::clicked, this, [this] { handleTap(); });
  // Built afresh as it opens, so that it lists the devices there are now.
  auto* menu = new QMenu(menuButton_);
  connect(menu, &QMenu::aboutToShow, this, [this, menu] {
    menu->clear();
    QMenu* fresh = buildMenu(nullptr);
    for (QAction* action : fresh->actions()) {
      action->setParent(menu);
      menu->addAction(action);
    }
    delete fresh;
  });
  menuButton_->setMenu(menu);
}

void DeviceItem::setState(const DeviceItemState& state) {
  state_ = state;
  item_->setState(state.item);
  const QString tooltip = QString::fromStdString(state.menuTooltip);
  menuButton_->setToolTip(plainToolTip(tooltip));
  menuButton_->setAccessibleName(tooltip);
  const bool resized = menuButton_->isVisibleTo(this) != state.offersDevices;
  menuButton_->setVisible(state.offersDevices);
  meter_->setVisible(state.showsMeter);
  placeMeter();
  // The bar's row keeps the width it last read from this item until told; while the bar is hidden (as
  // it is while the launch makes it) nothing else tells it that the chevron came or went.
  if (resized) updateGeometry();
}

void DeviceItem::setLevel(double level) { meter_->setLevel(level); }

QMenu* DeviceItem::buildMenu(QWidget* parent) const {
  auto* menu = new QMenu(parent);
  menu->addSection(QStringLiteral("Device"));
  auto* group = new QActionGroup(menu);
  group->setExclusive(true);
  const auto devices = actions_.devices ? actions_.devices() : std::vector<DeviceChoice>{};
  const auto selected = actions_.selectedID ? actions_.selectedID() : std::nullopt;
  for (const DeviceMenuEntry& entry : DeviceItems::menu(devices, selected)) {
    QAction* action = menu->addAction(QString::fromStdString(entry.label));
    action->setCheckable(true);
    action->setChecked(entry.isChecked);
    // Exclusive groups check one entry at least once one is clicked; a stale id checks none.
    if (entry.isChecked) group->addAction(action);
    connect(action, &QAction::triggered, menu, [select = actions_.select, id = entry.uniqueID] {
      if (select) select(id);
    });
  }
  return menu;
}

void DeviceItem::handleTap() {
  switch (state_.tap) {
    case DeviceItemState::Tap::toggle:
      if (actions_.toggle) actions_.toggle();
      return;
    case DeviceItemState::Tap::request: {
      if (!actions_.request) return;
      const bool wasOn = state_.isOn;
      // The answer may come after the bar has changed; it works on the values of the click.
      actions_.request([wasOn, toggle = actions_.toggle, status = actions_.status] {
        if (DeviceItems::togglesAfterRequest(wasOn, status ? status() : std::nullopt) && toggle) toggle();
      });
      return;
    }
    case DeviceItemState::Tap::openSettings:
      if (actions_.openSettings) actions_.openSettings();
      return;
  }
}

void DeviceItem::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  placeMeter();
}

void DeviceItem::placeMeter() {
  const QRect bounds = item_->rect();
  meter_->move(bounds.center().x() - static_cast<int>(MicMeter::kSlotWidth / 2) + 1,
               bounds.bottom() + 1 - static_cast<int>(MicMeter::kLift + MicMeter::kHeight));
}

}  // namespace vx
