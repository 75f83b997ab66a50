#include "app/Home/OnboardingView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>

#include "app/DesignSystem/PlainText.h"
#include "app/DesignSystem/QtText.h"
#include "app/DesignSystem/StyledButton.h"
#include "app/DesignSystem/Surface.h"
#include "app/DesignSystem/Theme.h"
#include "app/Home/AppMark.h"
#include "app/Home/PermissionActions.h"
#include "app/Home/PermissionPoller.h"
#include "app/Home/PermissionToggleList.h"
#include "app/Home/SymbolView.h"
#include "appmodel/AppModel.h"
#include "appmodel/RecordingRoad.h"

namespace vx {

namespace {

constexpr int kRowPadding = 12;
constexpr int kRowInnerSpacing = 12;
constexpr int kRowTitleSpacing = 6;
constexpr int kRowLineSpacing = 2;
constexpr double kStatusPoints = 16;
constexpr double kRowTitlePoints = 13;
constexpr double kReasonPoints = 11;
constexpr double kBadgePoints = 9;
constexpr QSizeF kBadgePadding{5, 2};

// The permission card's background: the panel surface.
class PermissionCard : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    paintPanelSurface(painter, QRectF(rect()), OnboardingView::kCardRadius, Theme::surface);
  }
};

}  // namespace

// One permission: its status, name, "Optional" badge, reason and the button for a missing one.
class OnboardingView::Row : public QWidget {
 public:
  Row(Permission permission, QWidget* parent) : QWidget(parent), permission(permission) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(kRowPadding, kRowPadding, kRowPadding, kRowPadding);
    row->setSpacing(kRowInnerSpacing);
    status = new SymbolView(qtText(PermissionRows::kMissingSymbol), kStatusPoints, Theme::textTertiary, this);
    row->addWidget(status, 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(kRowLineSpacing);
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(kRowTitleSpacing);
    titleRow->addWidget(plainLabel(qtText(PermissionText::title(permission)),
                                   Theme::systemFont(kRowTitlePoints, QFont::Medium), Theme::text));
    if (PermissionText::isOptional(permission)) {
      titleRow->addWidget(new CapsuleBadge(qtText(PermissionRows::kOptional), kBadgePoints,
                                           Theme::textTertiary, Theme::surfaceRaised, kBadgePadding),
                          0, Qt::AlignVCenter);
    }
    titleRow->addStretch(1);
    texts->addLayout(titleRow);
    reason = plainLabel(qtText(PermissionText::reason(permission)),
                        Theme::systemFont(kReasonPoints, QFont::Normal), Theme::textSecondary);
    reason->setWordWrap(true);
    texts->addWidget(reason);
    row->addLayout(texts, 1);
    button = new StyledButton({}, SecondaryButtonStyle{}, this);
    row->addWidget(button, 0, Qt::AlignVCenter);
    // The card behind paints the rows' surface, so that its rounded corners stay whole.
  }

  void show(const PermissionRows::OnboardingRow& state) {
    status->set(qtText(state.isGranted ? PermissionRows::kGrantedSymbol : PermissionRows::kMissingSymbol),
                state.isGranted ? Theme::success : Theme::textTertiary);
    // Why it is missing where the system says (no portal, no access to the input devices).
    reason->setText(qtText(state.reason));
    button->setVisible(state.action.has_value());
    if (state.action) button->setText(qtText(PermissionRows::title(*state.action)));
    action = state.action;
  }

  Permission permission;
  SymbolView* status;
  QLabel* reason;
  StyledButton* button;
  std::optional<PermissionRows::RowAction> action;
};

OnboardingView::OnboardingView(AppModel& model, std::function<void()> quit, QWidget* parent)
    : QWidget(parent), model_(model) {
  setFixedWidth(kWidth);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
  column->setSpacing(kSpacing);
  column->setSizeConstraint(QLayout::SetMinimumSize);

  // The header.
  auto* header = new QVBoxLayout;
  header->setSpacing(kHeaderSpacing);
  auto* titleRow = new QHBoxLayout;
  titleRow->setSpacing(kTitleRowSpacing);
  titleRow->addWidget(new AppMark(kMarkSize), 0, Qt::AlignVCenter);
  auto* titles = new QVBoxLayout;
  titles->setSpacing(kTitleSpacing);
  titles->addWidget(plainLabel(qtText(PermissionRows::kWelcome),
                               Theme::systemFont(kTitlePoints, QFont::DemiBold), Theme::text));
  auto* tagline = plainLabel(qtText(PermissionRows::kTagline),
                             Theme::systemFont(kTaglinePoints, QFont::Normal), Theme::textSecondary);
  tagline->setWordWrap(true);
  titles->addWidget(tagline);
  titleRow->addLayout(titles, 1);
  header->addLayout(titleRow);
  auto* prepare = plainLabel(qtText(PermissionRows::kPrepare),
                             Theme::systemFont(kPreparePoints, QFont::Medium), Theme::textSecondary);
  prepare->setContentsMargins(0, kPrepareTop, 0, 0);
  header->addWidget(prepare);
  column->addLayout(header);

  // The permission card.
  card_ = new PermissionCard(this);
  auto* rows = new QVBoxLayout(card_);
  rows->setContentsMargins(1, 1, 1, 1);
  rows->setSpacing(kRowSpacing);
  for (const Permission permission : PermissionRows::kAll) {
    auto* row = new Row(permission, card_);
    connect(row->button, &QAbstractButton::clicked, this, [this, permission] { pressRow(permission); });
    rows->addWidget(row);
    rows_.push_back(row);
  }
  column->addWidget(card_);

  // The relaunch note.
  note_ = new QWidget(this);
  auto* note = new QHBoxLayout(note_);
  note->setContentsMargins(0, 0, 0, 0);
  note->setSpacing(kNoteSpacing);
  note->addWidget(new SymbolView(qtText(PermissionRows::kRelaunchSymbol), kNotePoints, Theme::warning), 0,
                  Qt::AlignVCenter);
  auto* noteText = plainLabel(qtText(PermissionRows::kRelaunchNote),
                              Theme::systemFont(kNotePoints, QFont::Normal), Theme::textSecondary);
  noteText->setWordWrap(true);
  note->addWidget(noteText, 1);
  column->addWidget(note_);

  // The footer.
  auto* footer = new QHBoxLayout;
  auto* privacy = plainLabel(qtText(PermissionRows::kPrivacyNote),
                             Theme::systemFont(kNotePoints, QFont::Normal), Theme::textTertiary);
  // One line: the sheet's fixed width has room for it beside the two buttons.
  footer->addWidget(privacy);
  footer->addStretch(1);
  quit_ = new StyledButton(qtText(PermissionRows::kQuit), GhostButtonStyle{}, this);
  connect(quit_, &QAbstractButton::clicked, this, [this] {
    if (actions_.quit) actions_.quit();
  });
  footer->addWidget(quit_, 0, Qt::AlignVCenter);
  primary_ =
      new StyledButton(qtText(PermissionRows::kContinue), PrimaryButtonStyle{Theme::accent, false, 28}, this);
  connect(primary_, &QAbstractButton::clicked, this, [this] { pressPrimary(); });
  // Return continues (or relaunches) once it may; "Quit" is never the default.
  primary_->setDefault(true);
  footer->addWidget(primary_, 0, Qt::AlignVCenter);
  column->addLayout(footer);

  Actions actions;
  actions.permissions = PermissionActions::system(model_, this);
  actions.relaunch = [quit] { PermissionToggleList::relaunch(quit); };
  actions.quit = std::move(quit);
  setActions(std::move(actions));

  poller_ = new PermissionPoller([this] { model_.refreshPermissions(); }, this);
  subscription_ = model_.permissionStatus.subscribe([this](const auto&) { sync(); });
  sync();
}

QSize OnboardingView::sizeHint() const {
  // Wrapped lines make the plain size hint too tall; the sheet is exactly as high as its content
  // needs at its width.
  return {kWidth, layout()->heightForWidth(kWidth)};
}

void OnboardingView::setActions(Actions actions) {
  actions_ = std::move(actions);
  actions_.permissions.markSentToScreenRecording = [this] {
    sentToScreenRecording_ = true;
    sync();
  };
}

PermissionRows::OnboardingFooter OnboardingView::footer() const {
  return PermissionRows::onboardingFooter(model_.permissionStatus.get(), sentToScreenRecording_);
}

std::vector<PermissionRows::OnboardingRow> OnboardingView::rows() const {
  return PermissionRows::onboardingRows(model_.permissionStatus.get(), model_.permissionReasons.get());
}

QString OnboardingView::rowReason(Permission permission) const {
  for (Row* row : rows_) {
    if (row->permission == permission) return row->reason->text();
  }
  return {};
}

StyledButton* OnboardingView::rowButton(Permission permission) const {
  for (Row* row : rows_) {
    if (row->permission == permission) return row->action ? row->button : nullptr;
  }
  return nullptr;
}

void OnboardingView::sync() {
  const auto states = rows();
  for (std::size_t i = 0; i < rows_.size() && i < states.size(); ++i) rows_[i]->show(states[i]);
  const PermissionRows::OnboardingFooter shown = footer();
  note_->setVisible(shown.needsRelaunch);
  primary_->setText(QString::fromStdString(shown.primaryTitle));
  primary_->setEnabled(shown.primaryEnabled);
}

void OnboardingView::pressRow(Permission permission) {
  const auto states = rows();
  const auto found =
      std::find_if(states.begin(), states.end(), [&](const auto& r) { return r.permission == permission; });
  if (found == states.end() || !found->action) return;
  // Only the screen-recording row leads to a relaunch.
  if (permission == Permission::screenRecording) actions_.permissions.markSentToScreenRecording();
  PermissionRows::runSteps(PermissionRows::rowSteps(*found->action), permission, actions_.permissions);
}

void OnboardingView::pressPrimary() {
  const PermissionRows::OnboardingFooter shown = footer();
  if (shown.needsRelaunch) {
    if (actions_.relaunch) actions_.relaunch();
    return;
  }
  if (!shown.primaryEnabled) return;
  model_.showsOnboarding.set(false);
  model_.recordingRoad().loadSources();
}

void OnboardingView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  poller_->start();
}

void OnboardingView::hideEvent(QHideEvent* event) {
  poller_->stop();
  QWidget::hideEvent(event);
}

void OnboardingView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Theme::canvas);
}

}  // namespace vx
