#include "app/Home/RecoveryBanner.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>
#include <algorithm>

#include "app/DesignSystem/HintBanner.h"
#include "app/DesignSystem/PlainText.h"
#include "app/DesignSystem/QtText.h"
#include "app/DesignSystem/StyledButton.h"
#include "app/DesignSystem/Theme.h"
#include "appmodel/AppModel.h"
#include "appmodel/RecordingRecovery.h"
#include "appmodel/RecordingRoad.h"

namespace vx {

namespace {

// One recording's card on the success-tinted notice frame.
class RecoveryCard : public QWidget {
 public:
  RecoveryCard(const RecoveryBannerState::Card& card, QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(RecoveryBanner::kPadding, RecoveryBanner::kPadding, RecoveryBanner::kPadding,
                               RecoveryBanner::kPadding);
    column->setSpacing(RecoveryBanner::kRowSpacing);
    column->addWidget(plainLabel(
        qtText(card.title), Theme::systemFont(RecoveryBanner::kTitlePoints, QFont::DemiBold), Theme::text));
    auto* detail =
        plainLabel(QString::fromStdString(card.detail),
                   Theme::systemFont(RecoveryBanner::kDetailPoints, QFont::Normal), Theme::textSecondary);
    detail->setWordWrap(true);
    column->addWidget(detail);
    if (card.note) {
      auto* note =
          plainLabel(QString::fromStdString(*card.note),
                     Theme::systemFont(RecoveryBanner::kDetailPoints, QFont::Normal), Theme::textSecondary);
      note->setWordWrap(true);
      column->addWidget(note);
    }
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(RecoveryBanner::kButtonSpacing);
    recover =
        new StyledButton(qtText(RecoveryBannerState::kRecover), PrimaryButtonStyle{Theme::accent, false, 28});
    recover->setEnabled(card.canRecover);
    discard = new StyledButton(qtText(RecoveryBannerState::kDiscard), GhostButtonStyle{});
    // A folder being joined is never deleted under the join.
    discard->setEnabled(card.canRecover);
    buttons->addWidget(recover);
    buttons->addWidget(discard);
    buttons->addStretch(1);
    column->addLayout(buttons);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  }

  StyledButton* recover;
  StyledButton* discard;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    paintNoticeFrame(painter, QRectF(rect()), Theme::success);
  }
};

}  // namespace

RecoveryBanner::RecoveryBanner(AppModel& model, QWidget* parent) : QWidget(parent), model_(model) {
  column_ = new QVBoxLayout(this);
  column_->setContentsMargins(0, 0, 0, 0);
  column_->setSpacing(kCardSpacing);
  subscription_ = model_.recordingRoad().recoverable.subscribe([this](const auto&) { rebuild(); });
  rebuild();
}

StyledButton* RecoveryBanner::recoverButton(std::size_t index) const {
  return index < cardWidgets_.size() ? static_cast<RecoveryCard*>(cardWidgets_[index])->recover : nullptr;
}

StyledButton* RecoveryBanner::discardButton(std::size_t index) const {
  return index < cardWidgets_.size() ? static_cast<RecoveryCard*>(cardWidgets_[index])->discard : nullptr;
}

void RecoveryBanner::rebuild() {
  cards_ = RecoveryBannerState::cards(model_.recordingRoad().recoverable.get(), recovering_);
  for (QWidget* card : cardWidgets_) {
    card->hide();
    card->deleteLater();
  }
  cardWidgets_.clear();
  for (const RecoveryBannerState::Card& card : cards_) {
    auto* widget = new RecoveryCard(card, this);
    connect(
        widget->recover, &QAbstractButton::clicked, this, [this, id = card.id] { recover(id); },
        Qt::QueuedConnection);
    connect(
        widget->discard, &QAbstractButton::clicked, this, [this, id = card.id] { discard(id); },
        Qt::QueuedConnection);
    column_->addWidget(widget);
    cardWidgets_.push_back(widget);
  }
  // A banner without a parent yet is shown by the screen it goes into, never as a window of its own.
  if (cards_.empty()) {
    hide();
  } else if (parentWidget()) {
    show();
  }
}

void RecoveryBanner::recover(const UUID& id) {
  const auto& listed = model_.recordingRoad().recoverable.get();
  const auto found = std::find_if(listed.begin(), listed.end(), [&](const auto& r) { return r.id() == id; });
  if (found == listed.end() || recovering_.contains(id)) return;
  recovering_.insert(id);
  rebuild();
  QPointer<RecoveryBanner> alive(this);
  model_.recordingRoad().recover(*found, [alive, id] {
    if (!alive) return;
    alive->recovering_.erase(id);
    alive->rebuild();
  });
}

void RecoveryBanner::discard(const UUID& id) {
  // Looked up again now: the card may stand for a list that has changed since it was drawn.
  const auto& listed = model_.recordingRoad().recoverable.get();
  const auto found = std::find_if(listed.begin(), listed.end(), [&](const auto& r) { return r.id() == id; });
  if (found != listed.end() && !recovering_.contains(id) &&
      RecoveryBannerState::mayDiscard(found->marker.directory, model_.recordingsFolder())) {
    // A failure is silent: the card stays for as long as the folder is still found.
    (void)RecoveryStore::discard(*found);
  }
  const CaptureEngine* engine = model_.recordingRoad().capture();
  model_.recordingRoad().recoverable.set(
      RecordingRecovery::offered(RecoveryStore::findRecoverable(model_.recordingsFolder()),
                                 engine ? engine->recordingFolder() : std::nullopt));
}

}  // namespace vx
