#include "app/Recorder/RecordingControls.h"

#include <QHBoxLayout>
#include <QLabel>
#include <algorithm>

#include "app/DesignSystem/PlainText.h"
#include "app/DesignSystem/Theme.h"
#include "app/Recorder/BarDivider.h"
#include "app/Recorder/BarItem.h"
#include "app/Recorder/BarTextButton.h"
#include "app/Recorder/RecorderController.h"
#include "app/Recorder/RecordingDot.h"
#include "app/Recorder/RecordingMicLevel.h"
#include "platform/display/CaptureBackend.h"

namespace vx {

RecordingControls::RecordingControls(RecorderController& controller, QWidget* parent)
    : QWidget(parent), controller_(controller) {
  setAttribute(Qt::WA_TranslucentBackground);
}

bool RecordingControls::holds(BarPart part) {
  switch (part) {
    case BarPart::status:
    case BarPart::micLevel:
    case BarPart::startedBy:
    case BarPart::fault:
    case BarPart::paused:
    case BarPart::divider:
    case BarPart::recordingItems:
    case BarPart::deleteQuestion:
      return true;
    case BarPart::idleRow:
    case BarPart::countdownStrip:
    case BarPart::finishingStrip:
      return false;
  }
  return false;
}

QWidget* RecordingControls::part(BarPart part) {
  if (auto found = parts_.find(part); found != parts_.end()) return found->second;
  QWidget* widget = nullptr;
  switch (part) {
    case BarPart::status:
      widget = makeStatus();
      break;
    case BarPart::micLevel:
      micLevel_ = new RecordingMicLevel(kHeight, this);
      micLevel_->setLevel(level_);
      widget = micLevel_;
      break;
    case BarPart::startedBy:
      startedBy_ = plainLabel({}, Theme::systemFont(10, QFont::Medium), Theme::textSecondary, this);
      startedBy_->setWordWrap(false);
      startedBy_->setFixedHeight(kHeight);
      widget = startedBy_;
      break;
    case BarPart::fault:
      fault_ = plainLabel({}, Theme::systemFont(10, QFont::Medium), Theme::warning, this);
      fault_->setWordWrap(false);
      fault_->setFixedHeight(kHeight);
      widget = fault_;
      break;
    case BarPart::paused:
      paused_ =
          plainLabel(QStringLiteral("Paused"), Theme::systemFont(11, QFont::Medium), Theme::warning, this);
      paused_->setFixedHeight(kHeight);
      widget = paused_;
      break;
    case BarPart::divider:
      widget = new BarDivider(this);
      break;
    case BarPart::recordingItems:
      widget = makeItems();
      break;
    case BarPart::deleteQuestion:
      widget = makeQuestion();
      break;
    case BarPart::idleRow:
    case BarPart::countdownStrip:
    case BarPart::finishingStrip:
      return nullptr;
  }
  parts_[part] = widget;
  widget->show();
  return widget;
}

QWidget* RecordingControls::makeStatus() {
  auto* status = new QWidget(this);
  status->setFixedHeight(kHeight);
  auto* line = new QHBoxLayout(status);
  line->setContentsMargins(kStatusInset, 0, 0, 0);
  line->setSpacing(kStatusSpacing);
  // A portal stream carries each repaint of ours in a whole new picture: the dot stays still there.
  dot_ = new RecordingDot(9, chooseCaptureBackend() != CaptureBackend::portal, status);
  line->addWidget(dot_);
  elapsed_ = plainLabel({}, Theme::monoFont(14, QFont::DemiBold), Theme::text, status);
  line->addWidget(elapsed_);
  return status;
}

QWidget* RecordingControls::makeItems() {
  auto* group = new QWidget(this);
  auto* row = new QHBoxLayout(group);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(kItemSpacing);
  pause_ = new BarItem({}, group);
  connect(pause_, &QAbstractButton::clicked, this, [this] { controller_.togglePause(); });
  row->addWidget(pause_);
  stop_ = new BarItem({}, group);
  connect(stop_, &QAbstractButton::clicked, this, [this] { controller_.stop(); });
  row->addWidget(stop_);
  discard_ = new BarItem({}, group);
  connect(discard_, &QAbstractButton::clicked, this, [this] { controller_.setConfirmsDiscard(true); });
  row->addWidget(discard_);
  return group;
}

QWidget* RecordingControls::makeQuestion() {
  auto* group = new QWidget(this);
  group->setFixedHeight(kHeight);
  auto* row = new QHBoxLayout(group);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(kItemSpacing);
  auto* question = plainLabel(QString::fromUtf8(RecorderBarState::kDeleteQuestion),
                              Theme::systemFont(12, QFont::Medium), Theme::text, group);
  question->setContentsMargins(6, 0, 6, 0);
  row->addWidget(question);
  auto* remove = new BarTextButton(QStringLiteral("Delete"), Theme::recording, group);
  connect(remove, &QAbstractButton::clicked, this, [this] { controller_.discard(); });
  confirmDelete_ = remove;
  row->addWidget(remove);
  auto* keep = new BarTextButton(QStringLiteral("Keep"), std::nullopt, group);
  connect(keep, &QAbstractButton::clicked, this, [this] { controller_.setConfirmsDiscard(false); });
  keep_ = keep;
  row->addWidget(keep);
  return group;
}

void RecordingControls::forget(BarPart part) {
  auto found = parts_.find(part);
  if (found == parts_.end()) return;
  QWidget* widget = found->second;
  parts_.erase(found);
  switch (part) {
    case BarPart::status:
      dot_ = nullptr;
      elapsed_ = nullptr;
      break;
    case BarPart::micLevel:
      micLevel_ = nullptr;
      break;
    case BarPart::startedBy:
      startedBy_ = nullptr;
      break;
    case BarPart::fault:
      fault_ = nullptr;
      break;
    case BarPart::paused:
      paused_ = nullptr;
      break;
    case BarPart::recordingItems:
      pause_ = stop_ = discard_ = nullptr;
      break;
    case BarPart::deleteQuestion:
      confirmDelete_ = keep_ = nullptr;
      break;
    case BarPart::divider:
    case BarPart::idleRow:
    case BarPart::countdownStrip:
    case BarPart::finishingStrip:
      break;
  }
  // Later, since the click that made it go may still be on its way through it.
  widget->hide();
  widget->deleteLater();
}

void RecordingControls::setState(const RecorderBarState& state, std::span<const BarPart> shown) {
  const auto shows = [shown](BarPart part) { return std::ranges::find(shown, part) != shown.end(); };
  if (shows(BarPart::status) && elapsed_) elapsed_->setText(QString::fromStdString(state.elapsed));
  if (shows(BarPart::startedBy) && startedBy_)
    startedBy_->setText(QString::fromStdString(state.startedByLine.value_or(std::string())));
  if (shows(BarPart::fault) && fault_)
    fault_->setText(QString::fromStdString(state.faultLine.value_or(std::string())));
  if (shows(BarPart::recordingItems) && pause_) {
    itemsPaused_ = state.isPaused;
    pause_->setState(state.pause);
    stop_->setState(state.stop);
    discard_->setState(state.discard);
  }
  // Texts changed inside the groups: their sizes are taken afresh, so that the widths the bar
  // measures next are the new ones.
  for (const auto& [part, widget] : parts_) {
    if (!widget->layout()) continue;
    widget->layout()->invalidate();
    widget->layout()->activate();
    widget->updateGeometry();
  }
}

void RecordingControls::setPausedLook(double look) {
  if (dot_) dot_->setPausedLook(look);
  if (pause_) pause_->setBlend(RecorderBarStates::pauseItem(!itemsPaused_), itemsPaused_ ? look : 1 - look);
}

void RecordingControls::setLevel(double level) {
  level_ = level;
  if (micLevel_) micLevel_->setLevel(level);
}

double RecordingControls::dotOpacity() const { return dot_ ? dot_->opacity() : 0; }
bool RecordingControls::dotPulses() const { return dot_ && dot_->pulses(); }

}  // namespace vx
