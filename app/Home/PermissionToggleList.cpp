#include "app/Home/PermissionToggleList.h"

#include <unistd.h>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "app/DesignSystem/PlainText.h"
#include "app/DesignSystem/QtText.h"
#include "app/DesignSystem/StyledButton.h"
#include "app/DesignSystem/Theme.h"
#include "app/DesignSystem/Toggle2.h"
#include "app/Home/PermissionActions.h"
#include "app/Home/PermissionPoller.h"
#include "app/Home/Relaunch.h"
#include "app/Home/SymbolView.h"
#include "appmodel/PermissionReadings.h"

namespace vx {

namespace {

// A label that wraps within its width and shows at most `lines` lines.
QLabel* captionLabel(QWidget* parent) {
  auto* label = plainLabel({}, Theme::systemFont(PermissionToggleList::kCaptionPoints, QFont::Normal),
                           Theme::textTertiary, parent);
  label->setWordWrap(true);
  label->setMaximumHeight(QFontMetrics(label->font()).lineSpacing() * PermissionToggleList::kCaptionLines);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  return label;
}

}  // namespace

class PermissionToggleList::Row : public QWidget {
 public:
  Row(Permission permission, QWidget* parent) : QWidget(parent), permission(permission) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kRowSpacing);
    auto* iconBox = new QWidget(this);
    iconBox->setFixedWidth(kIconWidth);
    auto* iconLayout = new QHBoxLayout(iconBox);
    iconLayout->setContentsMargins(0, 0, 0, 0);
    icon = new SymbolView({}, kIconPoints, Theme::textTertiary, iconBox);
    iconLayout->addWidget(icon, 0, Qt::AlignCenter);
    row->addWidget(iconBox, 0, Qt::AlignVCenter);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(kLineSpacing);
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(kTitleSpacing);
    titleRow->addWidget(plainLabel(qtText(PermissionText::title(permission)),
                                   Theme::systemFont(kTitlePoints, QFont::Medium), Theme::text));
    if (permission == Permission::screenRecording) {
      titleRow->addWidget(plainLabel(qtText(PermissionRows::kRequired),
                                     Theme::systemFont(kRequiredPoints, QFont::DemiBold), Theme::accent));
    }
    titleRow->addStretch(1);
    texts->addLayout(titleRow);
    caption = captionLabel(this);
    texts->addWidget(caption);
    row->addLayout(texts, 1);
    row->addSpacing(kSwitchGap);
    toggle = new MiniSwitch(false, this);
    toggle->setTint(Theme::success);
    row->addWidget(toggle, 0, Qt::AlignVCenter);
  }

  void show(const PermissionRows::ToggleRow& state) {
    icon->set(QString::fromStdString(state.symbol), state.isOn ? Theme::success : Theme::textTertiary);
    caption->setText(QString::fromStdString(state.caption));
    // The list opens showing each status as it stands; only a change seen while it is up moves.
    toggle->setOn(state.isOn, shown);
    shown = true;
  }

  Permission permission;
  SymbolView* icon;
  QLabel* caption;
  MiniSwitch* toggle;
  bool shown = false;
};

PermissionToggleList::PermissionToggleList(PermissionReadings& readings, std::function<void()> quit,
                                           QWidget* parent)
    : QWidget(parent), readings_(readings) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(kSpacing);
  for (const Permission permission : PermissionRows::kAll) {
    auto* row = new Row(permission, this);
    // The switch only reports the wish; it goes on showing the status the model last read.
    connect(row->toggle, &QAbstractButton::clicked, this, [this, row, permission] {
      const bool wanted = !row->toggle->isOn();
      flip(permission, wanted);
    });
    column->addWidget(row);
    rows_.push_back(row);
  }

  banner_ = new QWidget(this);
  auto* banner = new QHBoxLayout(banner_);
  banner->setContentsMargins(0, 0, 0, 0);
  banner->setSpacing(kBannerSpacing);
  banner->addWidget(new SymbolView(qtText(PermissionRows::kRelaunchSymbol), kBannerPoints, Theme::warning), 0,
                    Qt::AlignVCenter);
  auto* text = plainLabel(qtText(PermissionRows::kToggleRelaunchNote),
                          Theme::systemFont(kBannerPoints, QFont::Normal), Theme::textSecondary);
  text->setWordWrap(true);
  banner->addWidget(text, 1);
  relaunchButton_ = new StyledButton(qtText(PermissionRows::kRelaunch), GhostButtonStyle{}, banner_);
  connect(relaunchButton_, &QAbstractButton::clicked, this, [this] {
    if (relaunch_) relaunch_();
  });
  banner->addWidget(relaunchButton_, 0, Qt::AlignVCenter);
  column->addWidget(banner_);

  setActions(PermissionActions::system(readings_, this));
  relaunch_ = [quit = std::move(quit)] { relaunch(quit); };
  poller_ = new PermissionPoller([this] { readings_.refreshPermissions(); }, this);
  subscription_ = readings_.permissionStatus.subscribe([this](const auto&) { sync(); });
  sync();
}

void PermissionToggleList::relaunch(const std::function<void()>& quit) {
  if (const std::optional<std::string> program = Relaunch::ownProgram()) {
    // A failed start is not reported: the application quits all the same.
    (void)Relaunch::start(*program, getpid());
  }
  if (quit) quit();
}

void PermissionToggleList::setActions(PermissionRows::FlipActions actions) {
  actions_ = std::move(actions);
  actions_.markSentToScreenRecording = [this] {
    sentToScreenRecording_ = true;
    sync();
  };
}

std::vector<PermissionRows::ToggleRow> PermissionToggleList::rows() const {
  return PermissionRows::toggleRows(readings_.permissionStatus.get(), readings_.permissionReasons.get(),
                                    readings_.missingDevices.get());
}

MiniSwitch* PermissionToggleList::toggle(Permission permission) const {
  for (Row* row : rows_) {
    if (row->permission == permission) return row->toggle;
  }
  return nullptr;
}

QLabel* PermissionToggleList::caption(Permission permission) const {
  for (Row* row : rows_) {
    if (row->permission == permission) return row->caption;
  }
  return nullptr;
}

void PermissionToggleList::sync() {
  const auto states = rows();
  for (std::size_t i = 0; i < rows_.size() && i < states.size(); ++i) rows_[i]->show(states[i]);
  banner_->setVisible(
      PermissionRows::showsToggleRelaunch(readings_.permissionStatus.get(), sentToScreenRecording_));
}

void PermissionToggleList::flip(Permission permission, bool on) {
  PermissionRows::flip(permission, on, PermissionRows::statusOf(readings_.permissionStatus.get(), permission),
                       actions_);
  // A switch clicked shows its own new state for a moment; put it back to the status.
  sync();
}

void PermissionToggleList::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  poller_->start();
}

void PermissionToggleList::hideEvent(QHideEvent* event) {
  poller_->stop();
  QWidget::hideEvent(event);
}

}  // namespace vx
