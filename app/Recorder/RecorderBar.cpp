#include "app/Recorder/RecorderBar.h"

#include <algorithm>
#include <cmath>

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QVariantAnimation>
#include <QWindow>

#include "app/DesignSystem/ContinuousCorners.h"
#include "app/DesignSystem/PlainText.h"
#include "app/DesignSystem/Theme.h"
#include "app/DesignSystem/WindowProtection.h"
#include "app/Recorder/BarCrossfade.h"
#include "app/Recorder/BarDivider.h"
#include "app/Recorder/BarIconButton.h"
#include "app/Recorder/BarItem.h"
#include "app/Recorder/BarTextButton.h"
#include "app/Recorder/DeviceItem.h"
#include "app/Recorder/IdleBar.h"
#include "app/Recorder/RecorderBarState.h"
#include "app/Recorder/RecorderController.h"
#include "app/Recorder/RecorderSettingsPopover.h"
#include "app/Recorder/RecordingControls.h"
#include "app/Recorder/RecordingDot.h"
#include "appmodel/AppModel.h"
#include "appmodel/PermissionReadings.h"
#include "appmodel/RecordingRoad.h"
#include "platform/dispatch/Clock.h"

namespace vx {

namespace {

constexpr double kStripHeight = 44;
static_assert(RecorderBar::kInsetX == RecorderBarRows::kInsetX);
// The bar's frames while it moves: about sixty a second.
constexpr int kFrameMs = 16;
// The background's fill, and the shadow it casts into the bar's margin.
constexpr QColor kChromeFill = Theme::rgb(0.09, 0.09, 0.09, 0.94);
const ShadowLook kChromeShadow{Theme::rgb(0, 0, 0, 0.35), 28, QPoint(0, 6), RecorderBar::kRadius, kChromeFill.alphaF()};

// The bar's rounded dark background with its hairline border.
class RecorderBarChrome final : public QWidget {
 public:
  explicit RecorderBarChrome(QWidget* parent) : QWidget(parent) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = QRectF(rect());
    painter.fillPath(ContinuousCorners::path(bounds, RecorderBar::kRadius), kChromeFill);
    painter.strokePath(
        ContinuousCorners::path(bounds.adjusted(0.5, 0.5, -0.5, -0.5), RecorderBar::kRadius - 0.5),
        QPen(Theme::rgb(1, 1, 1, 0.12), 1));
  }
};

// The countdown's text, whose changed characters (the seconds) roll downward on the bar's spring:
// the old ones leave downward as they fade, the new ones come in from above.
class RecorderBarRollingText final : public QLabel {
 public:
  explicit RecorderBarRollingText(QWidget* parent) : QLabel(parent), roll_(this) {
    setTextFormat(Qt::PlainText);
    setAttribute(Qt::WA_TranslucentBackground);
    roll_.setStartValue(0.0);
    roll_.setEndValue(1.0);
    roll_.setDuration(static_cast<int>(std::lround(RecorderBarStates::kBarSpringSeconds * 1000)));
    connect(&roll_, &QVariantAnimation::valueChanged, this, [this] { update(); });
  }
  void roll(const QString& next) {
    if (next == text()) return;
    previous_ = text();
    setText(next);
    if (previous_.isEmpty() || next.isEmpty()) return roll_.stop();
    roll_.stop();
    roll_.start();
  }
  bool rolls() const { return roll_.state() == QAbstractAnimation::Running; }

 protected:
  void paintEvent(QPaintEvent* event) override {
    if (!rolls()) return QLabel::paintEvent(event);
    const QString now = text();
    qsizetype prefix = 0;
    while (prefix < now.size() && prefix < previous_.size() && now[prefix] == previous_[prefix]) ++prefix;
    qsizetype suffix = 0;
    while (suffix < now.size() - prefix && suffix < previous_.size() - prefix &&
           now[now.size() - 1 - suffix] == previous_[previous_.size() - 1 - suffix])
      ++suffix;
    const double p =
        RecorderBarStates::spring(roll_.currentValue().toDouble() * RecorderBarStates::kBarSpringSeconds);
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::WindowText));
    painter.setClipRect(rect());
    const QFontMetricsF metrics(font());
    const QRectF area = contentsRect();
    const double baseline = area.center().y() + (metrics.ascent() - metrics.descent()) / 2;
    const double rise = metrics.height();
    const QString head = now.left(prefix);
    const QString fresh = now.mid(prefix, now.size() - prefix - suffix);
    const QString stale = previous_.mid(prefix, previous_.size() - prefix - suffix);
    double x = area.left();
    painter.drawText(QPointF(x, baseline), head);
    x += metrics.horizontalAdvance(head);
    // The seconds roll within their line, as on a counter's wheel.
    painter.setClipRect(QRectF(area.left(), baseline - metrics.ascent(), area.width(), rise),
                        Qt::IntersectClip);
    painter.setOpacity(std::clamp(1 - p, 0.0, 1.0));
    painter.drawText(QPointF(x, baseline + p * rise), stale);
    painter.setOpacity(std::clamp(p, 0.0, 1.0));
    painter.drawText(QPointF(x, baseline - (1 - p) * rise), fresh);
    painter.setOpacity(1);
    painter.setClipRect(rect());
    painter.drawText(QPointF(x + metrics.horizontalAdvance(fresh), baseline), now.right(suffix));
  }

 private:
  QVariantAnimation roll_;
  QString previous_;
};

// The small indeterminate spinner of the finishing strip.
class RecorderBarSpinner final : public QWidget {
 public:
  explicit RecorderBarSpinner(QWidget* parent) : QWidget(parent) {
    setFixedSize(16, 16);
    auto* timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, [this] {
      angle_ = (angle_ + 30) % 360;
      update();
    });
    timer->start(80);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Theme::textSecondary, 2, Qt::SolidLine, Qt::RoundCap));
    painter.drawArc(QRectF(2, 2, 12, 12), -angle_ * 16, 270 * 16);
  }

 private:
  int angle_ = 0;
};

}  // namespace

RecorderBar::RecorderBar(RecorderController& controller, QWidget* parent)
    : QWidget(parent), controller_(controller), clock_(&hostClock()), shadow_(kChromeShadow) {
  setObjectName(QStringLiteral("recorderBar"));
  setAttribute(Qt::WA_TranslucentBackground);
  // The background's height never changes: its shadow is blurred while the bar is made and shown.
  shadow_.prepare(static_cast<int>(kStripHeight + 2 * kInsetY), devicePixelRatioF());
  chrome_ = new RecorderBarChrome(this);
  frames_ = new QTimer(this);
  frames_->setInterval(kFrameMs);
  connect(frames_, &QTimer::timeout, this, [this] { presentMotion(); });
  if (AppModel* model = controller_.model()) {
    const auto changed = [this](const auto&) { refresh(); };
    subscriptions_.push_back(model->recordingRoad().captureState.subscribe(changed));
    subscriptions_.push_back(model->recordingRoad().countdownOver.subscribe(changed));
    subscriptions_.push_back(model->recordingRoad().recordingDuration.subscribe(changed));
    subscriptions_.push_back(model->recordingRoad().recordingStartedBy.subscribe(changed));
    subscriptions_.push_back(model->recordingRoad().recordingFaults.subscribe(changed));
    subscriptions_.push_back(model->recordingRoad().recordConfig.subscribe(changed));
    subscriptions_.push_back(model->permissionReadings().permissionStatus.subscribe(changed));
    subscriptions_.push_back(model->permissionReadings().missingDevices.subscribe(changed));
  }
  connect(&controller_, &RecorderController::pickModeChanged, this, [this] { refresh(); });
  connect(&controller_, &RecorderController::confirmsDiscardChanged, this, [this] { refresh(); });
  connect(&controller_, &RecorderController::micLevelChanged, this, [this](double level) {
    if (idle_) idle_->setLevel(level);
    if (recording_) recording_->setLevel(level);
  });
  refresh();
  // The row is laid out: the first paint draws the shadow for this width in one piece.
  shadow_.prepareWidth(chrome_->width());
}

RecorderBar::~RecorderBar() {
  if (popover_) {
    popover_->disconnect(this);
    delete popover_.data();
  }
}

RecorderBarInputs RecorderBar::inputs() const {
  RecorderBarInputs in;
  if (const AppModel* model = controller_.model()) {
    in.captureState = *model->recordingRoad().captureState;
    in.countdownOver = *model->recordingRoad().countdownOver;
    in.recordingDuration = *model->recordingRoad().recordingDuration;
    in.recordingStartedBy = *model->recordingRoad().recordingStartedBy;
    in.recordingFaults = *model->recordingRoad().recordingFaults;
    in.recordConfig = *model->recordingRoad().recordConfig;
    in.permissionStatus = *model->permissionReadings().permissionStatus;
    in.missingDevices = *model->permissionReadings().missingDevices;
  }
  in.pickMode = controller_.pickMode();
  in.confirmsDiscard = controller_.confirmsDiscard();
  in.showsSettings = showsSettings_;
  in.choosesInPortal = choosesInPortal_;
  in.portalOffersWindows = controller_.picksWindowsInPortal();
  in.barInRecordedPicture = controller_.recordsThroughPortal() || !WindowProtection::isEnabled();
  in.saysHowToStop = controller_.saysHowToStop();
  in.stopsFromDesktopIndicator = controller_.stopsFromDesktopIndicator();
  in.shortcutsOnlyWhileInFront = controller_.shortcutsOnlyWhileInFront();
  return in;
}

void RecorderBar::setClock(const Clock& clock) {
  clock_ = &clock;
  presentMotion();
}

double RecorderBar::now() const { return clock_->seconds(); }

bool RecorderBar::shows(BarPart part) const {
  const std::vector<BarPart> row = RecorderBarRows::parts(state_);
  return built_ && std::find(row.begin(), row.end(), part) != row.end();
}

BarIconButton* RecorderBar::closeButton() const {
  return shows(BarPart::idleRow) ? idle_->closeButton() : nullptr;
}
BarItem* RecorderBar::displayItem() const { return shows(BarPart::idleRow) ? idle_->displayItem() : nullptr; }
BarItem* RecorderBar::windowItem() const { return shows(BarPart::idleRow) ? idle_->windowItem() : nullptr; }
BarItem* RecorderBar::areaItem() const { return shows(BarPart::idleRow) ? idle_->areaItem() : nullptr; }
DeviceItem* RecorderBar::cameraItem() const {
  return shows(BarPart::idleRow) ? idle_->cameraItem() : nullptr;
}
DeviceItem* RecorderBar::microphoneItem() const {
  return shows(BarPart::idleRow) ? idle_->microphoneItem() : nullptr;
}
BarItem* RecorderBar::audioItem() const { return shows(BarPart::idleRow) ? idle_->audioItem() : nullptr; }
BarItem* RecorderBar::settingsItem() const {
  return shows(BarPart::idleRow) ? idle_->settingsItem() : nullptr;
}
BarItem* RecorderBar::pauseItem() const {
  return shows(BarPart::recordingItems) ? recording_->pauseItem() : nullptr;
}
BarItem* RecorderBar::stopItem() const {
  return shows(BarPart::recordingItems) ? recording_->stopItem() : nullptr;
}
BarItem* RecorderBar::discardItem() const {
  return shows(BarPart::recordingItems) ? recording_->discardItem() : nullptr;
}
QWidget* RecorderBar::cancelButton() const { return shows(BarPart::countdownStrip) ? cancel_ : nullptr; }
QWidget* RecorderBar::confirmDeleteButton() const {
  return shows(BarPart::deleteQuestion) ? recording_->confirmDeleteButton() : nullptr;
}
QWidget* RecorderBar::keepButton() const {
  return shows(BarPart::deleteQuestion) ? recording_->keepButton() : nullptr;
}
QLabel* RecorderBar::countdownLabel() const {
  return shows(BarPart::countdownStrip) ? countdownLabel_ : nullptr;
}
QLabel* RecorderBar::elapsedLabel() const {
  return shows(BarPart::status) ? recording_->elapsedLabel() : nullptr;
}
RecordingMicLevel* RecorderBar::micLevel() const {
  return shows(BarPart::micLevel) ? recording_->micLevel() : nullptr;
}
QLabel* RecorderBar::countdownNote() const {
  return shows(BarPart::countdownStrip) && state_.countdownNote ? countdownNote_ : nullptr;
}

QLabel* RecorderBar::startedByLabel() const {
  return shows(BarPart::startedBy) ? recording_->startedByLabel() : nullptr;
}
QLabel* RecorderBar::faultLabel() const { return shows(BarPart::fault) ? recording_->faultLabel() : nullptr; }
QLabel* RecorderBar::pausedLabel() const {
  return shows(BarPart::paused) ? recording_->pausedLabel() : nullptr;
}

void RecorderBar::refresh() {
  if (refreshing_) return;
  refreshing_ = true;
  RecorderBarState next = RecorderBarStates::state(inputs());
  if (next.layout != RecorderBarState::Layout::idle && showsSettings_) {
    // The settings close with the idle row.
    showsSettings_ = false;
    if (popover_) popover_->close();
    next = RecorderBarStates::state(inputs());
  }
  if (built_ && next == state_) {
    refreshing_ = false;
    return;
  }
  state_ = std::move(next);
  built_ = true;

  const std::vector<BarPart> row = RecorderBarRows::parts(state_);
  for (auto& [part, widget] : parts_) {
    const bool stays = std::find(row.begin(), row.end(), part) != row.end();
    // A part on its way out takes no more clicks.
    widget->setAttribute(Qt::WA_TransparentForMouseEvents, !stays);
  }
  for (BarPart part : row) {
    if (!parts_.count(part)) parts_[part] = makePart(part);
  }
  if (recording_) {
    // Over the whole background: it lets clicks through to a row coming back beneath it.
    recording_->setAttribute(Qt::WA_TransparentForMouseEvents,
                             std::none_of(row.begin(), row.end(), RecordingControls::holds));
  }
  apply(row);

  std::vector<BarPartWidth> widths;
  for (BarPart part : row) widths.push_back(BarPartWidth{part, double(parts_[part]->sizeHint().width())});
  const std::optional<bool> paused =
      state_.layout == RecorderBarState::Layout::recording ? std::optional(state_.isPaused) : std::nullopt;
  // A portal's stream shows the bar and carries each of its repaints in a whole new picture, as
  // does an X display recorded with our windows left in: the rows of a recording come at once
  // there, so that no picture of the recording shows a row on its way in or out.
  const bool inRecordedPicture =
      inputs().barInRecordedPicture && state_.layout == RecorderBarState::Layout::recording;
  motion_.moveTo(RecorderBarRows::arrange(widths), paused, now(), isVisible() && !inRecordedPicture);
  presentMotion();
  refreshing_ = false;
  reportSize();
}

QWidget* RecorderBar::makePart(BarPart part) {
  if (RecordingControls::holds(part)) {
    if (!recording_) {
      recording_ = new RecordingControls(controller_, chrome_);
      recording_->setLevel(controller_.micLevelValue());
      recording_->setGeometry(chrome_->rect());
      recording_->show();
    }
    return recording_->part(part);
  }
  QWidget* widget = nullptr;
  switch (part) {
    case BarPart::idleRow:
      idle_ = new IdleBar(controller_, chrome_);
      connect(idle_, &IdleBar::settingsClicked, this, [this] { toggleSettings(); });
      widget = idle_;
      break;
    case BarPart::countdownStrip:
      widget = buildCountdown();
      break;
    case BarPart::finishingStrip:
      widget = buildFinishing();
      break;
    default:
      widget = new QWidget(chrome_);
      break;
  }
  widget->show();
  return widget;
}

void RecorderBar::dropPart(BarPart part) {
  auto found = parts_.find(part);
  if (found == parts_.end()) return;
  QWidget* widget = found->second;
  parts_.erase(found);
  if (RecordingControls::holds(part)) {
    recording_->forget(part);
    if (recording_->isEmpty()) {
      recording_->hide();
      recording_->deleteLater();
      recording_ = nullptr;
    }
    return;
  }
  if (part == BarPart::idleRow) idle_ = nullptr;
  if (part == BarPart::countdownStrip) {
    countdownLabel_ = nullptr;
    countdownNote_ = nullptr;
    cancel_ = nullptr;
  }
  // Later, since the click that made it go may still be on its way through it.
  widget->hide();
  widget->deleteLater();
}

QWidget* RecorderBar::buildCountdown() {
  auto* strip = new QWidget(chrome_);
  strip->setFixedHeight(static_cast<int>(kStripHeight));
  auto* line = new QHBoxLayout(strip);
  line->setContentsMargins(8, 0, 8, 0);
  line->setSpacing(10);
  line->addWidget(new RecordingDot(8, false, strip));
  countdownLabel_ = new RecorderBarRollingText(strip);
  countdownLabel_->setFont(Theme::systemFont(13, QFont::Medium));
  setLabelColor(countdownLabel_, Theme::text);
  line->addWidget(countdownLabel_);
  countdownNote_ = plainLabel(QString(), Theme::systemFont(12, QFont::Normal), Theme::textSecondary, strip);
  countdownNote_->hide();
  line->addWidget(countdownNote_);
  line->addWidget(new BarDivider(strip));
  auto* cancel = new BarTextButton(QStringLiteral("Cancel"), std::nullopt, strip);
  connect(cancel, &QAbstractButton::clicked, this, [this] {
    if (AppModel* model = controller_.model()) {
      if (const TaskHandle& task = model->recordingRoad().startTask.get()) task->cancel();
    }
  });
  cancel_ = cancel;
  line->addWidget(cancel);
  return strip;
}

QWidget* RecorderBar::buildFinishing() {
  auto* strip = new QWidget(chrome_);
  strip->setFixedHeight(static_cast<int>(kStripHeight));
  auto* line = new QHBoxLayout(strip);
  line->setContentsMargins(12, 0, 12, 0);
  line->setSpacing(10);
  line->addWidget(new RecorderBarSpinner(strip));
  line->addWidget(plainLabel(QString::fromUtf8(RecorderBarState::kFinishingText),
                             Theme::systemFont(13, QFont::Medium), Theme::text, strip));
  return strip;
}

void RecorderBar::apply(std::span<const BarPart> row) {
  // Only the row's parts follow the state: a part on its way out keeps what it showed.
  if (shows(BarPart::idleRow)) idle_->setState(state_);
  if (shows(BarPart::countdownStrip)) {
    static_cast<RecorderBarRollingText*>(countdownLabel_)->roll(QString::fromStdString(state_.countdownText));
    countdownNote_->setText(QString::fromStdString(state_.countdownNote.value_or(std::string())));
    countdownNote_->setVisible(state_.countdownNote.has_value());
    QWidget* strip = parts_.at(BarPart::countdownStrip);
    strip->layout()->invalidate();
    strip->layout()->activate();
  }
  if (recording_) recording_->setState(state_, row);
}

void RecorderBar::presentMotion() {
  const double t = now();
  motion_.settle(t);
  const std::vector<BarPartFrame> frames = motion_.frames(t);
  for (auto it = parts_.begin(); it != parts_.end();) {
    const BarPart part = it->first;
    ++it;
    const bool drawn = std::any_of(frames.begin(), frames.end(),
                                   [part](const BarPartFrame& frame) { return frame.part == part; });
    if (!drawn) dropPart(part);
  }
  placeChrome();
  const double centre = chrome_->width() / 2.0;
  for (const BarPartFrame& frame : frames) {
    QWidget* widget = parts_.at(frame.part);
    const int height = widget->minimumHeight() == widget->maximumHeight() ? widget->maximumHeight()
                                                                          : widget->sizeHint().height();
    const int width = frame.going ? widget->width() : static_cast<int>(std::lround(frame.width));
    widget->setGeometry(static_cast<int>(std::lround(centre + frame.x)),
                        kInsetY + static_cast<int>(std::lround((kStripHeight - height) / 2)), width, height);
    auto* fade = qobject_cast<QGraphicsOpacityEffect*>(widget->graphicsEffect());
    const double opacity = BarCrossfade::shown(frame.opacity, frame.going);
    if (opacity < 1) {
      if (!fade) {
        fade = new QGraphicsOpacityEffect(widget);
        widget->setGraphicsEffect(fade);
      }
      fade->setOpacity(opacity);
      fade->setEnabled(true);
    } else if (fade) {
      fade->setEnabled(false);
    }
  }
  if (recording_) recording_->setPausedLook(motion_.pausedLook(t));
  if (motion_.isMoving(t)) {
    if (!frames_->isActive()) frames_->start();
  } else {
    frames_->stop();
  }
}

double RecorderBar::partOpacity(BarPart part) const {
  auto found = parts_.find(part);
  if (found == parts_.end() || found->second->isHidden()) return 0;
  auto* fade = qobject_cast<QGraphicsOpacityEffect*>(found->second->graphicsEffect());
  return fade && fade->isEnabled() ? fade->opacity() : 1;
}

QWidget* RecorderBar::partWidget(BarPart part) const {
  auto found = parts_.find(part);
  return found == parts_.end() ? nullptr : found->second;
}

QRect RecorderBar::backgroundGeometry() const { return chrome_->geometry(); }

RecorderSettingsPopover* RecorderBar::settingsPopover() const { return popover_.data(); }

bool RecorderBar::countdownRolls() const {
  return countdownLabel_ && static_cast<RecorderBarRollingText*>(countdownLabel_)->rolls();
}

double RecorderBar::dotOpacity() const { return recording_ ? recording_->dotOpacity() : 0; }
bool RecorderBar::dotPulses() const { return recording_ && recording_->dotPulses(); }

QSize RecorderBar::sizeHint() const {
  const int width = static_cast<int>(std::ceil(motion_.target().width));
  return QSize(width, static_cast<int>(kStripHeight) + 2 * kInsetY) + QSize(2 * kMargin, 2 * kMargin);
}

void RecorderBar::reportSize() {
  const QSize size = sizeHint();
  controller_.barContentSizeChanged(SizeF{double(size.width()), double(size.height())},
                                    motion_.isMoving(now()));
  placeChrome();
}

void RecorderBar::placeChrome() {
  // The background follows the motion's width about the bar's centre.
  const double width = motion_.width(now());
  const double height = kStripHeight + 2 * kInsetY;
  const double left = std::round(this->width() / 2.0 - width / 2);
  const double top = std::round((this->height() - height) / 2);
  const QRect geometry(static_cast<int>(left), static_cast<int>(top), static_cast<int>(std::lround(width)),
                       static_cast<int>(height));
  if (recording_) recording_->setGeometry(QRect(QPoint(), geometry.size()));
  if (geometry == chrome_->geometry()) return;
  chrome_->setGeometry(geometry);
  emit backgroundChanged();
}

QRegion RecorderBar::opaqueRegion() const {
  return QRegion(ContinuousCorners::path(QRectF(chrome_->geometry()), kRadius).toFillPolygon().toPolygon());
}

void RecorderBar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  shadow_.paint(painter, chrome_->geometry());
}

void RecorderBar::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  presentMotion();
}

void RecorderBar::toggleSettings() {
  if (popover_ && popover_->isVisible()) {
    popover_->close();
    return;
  }
  BarItem* settings = settingsItem();
  if (!settings || !controller_.model()) return;
  if (QWidget* top = window()) top->activateWindow();
  showsSettings_ = true;
  popover_ = new RecorderSettingsPopover(*controller_.model(), controller_);
  popover_->setAttribute(Qt::WA_DeleteOnClose);
  connect(popover_, &RecorderSettingsPopover::closed, this, [this] {
    showsSettings_ = false;
    refresh();
  });
  popover_->showAbove(settings);
  refresh();
}

void RecorderBar::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  QWindow* handle = window()->windowHandle();
  // The window manager moves the panel where it answers; elsewhere the bar moves it itself.
  if (handle && handle->startSystemMove()) return;
  dragOffset_ = event->globalPosition().toPoint() - window()->pos();
}

void RecorderBar::mouseMoveEvent(QMouseEvent* event) {
  if (!dragOffset_) return QWidget::mouseMoveEvent(event);
  window()->move(event->globalPosition().toPoint() - *dragOffset_);
}

void RecorderBar::mouseReleaseEvent(QMouseEvent* event) {
  dragOffset_.reset();
  QWidget::mouseReleaseEvent(event);
}

}  // namespace vx
