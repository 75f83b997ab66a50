#include "app/Recorder/RecorderBar.h"

#include <algorithm>
#include <cmath>

#include <QGraphicsDropShadowEffect>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVariantAnimation>
#include <QWindow>

#include "app/DesignSystem/ContinuousCorners.h"
#include "app/DesignSystem/PlainText.h"
#include "app/DesignSystem/Theme.h"
#include "app/Recorder/BarIconButton.h"
#include "app/Recorder/BarItem.h"
#include "app/Recorder/DeviceItem.h"
#include "app/Recorder/RecorderBarState.h"
#include "app/Recorder/RecorderController.h"
#include "app/Recorder/RecorderSettingsPopover.h"
#include "appmodel/AppModel.h"
#include "platform/dispatch/Clock.h"

namespace vx {

namespace {

constexpr double kStripHeight = 44;
// The bar's frames while it moves: about sixty a second.
constexpr int kFrameMs = 16;

// The bar's rounded dark background with its hairline border.
class RecorderBarChrome final : public QWidget {
 public:
  explicit RecorderBarChrome(QWidget* parent) : QWidget(parent) {
    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setColor(Theme::rgb(0, 0, 0, 0.35));
    shadow->setBlurRadius(28);
    shadow->setOffset(0, 6);
    setGraphicsEffect(shadow);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = QRectF(rect());
    painter.fillPath(ContinuousCorners::path(bounds, RecorderBar::kRadius),
                     Theme::rgb(0.09, 0.09, 0.09, 0.94));
    painter.strokePath(
        ContinuousCorners::path(bounds.adjusted(0.5, 0.5, -0.5, -0.5), RecorderBar::kRadius - 0.5),
        QPen(Theme::rgb(1, 1, 1, 0.12), 1));
  }
};

// A thin upright line between groups, with 4 pt of space on each side.
class RecorderBarDivider final : public QWidget {
 public:
  explicit RecorderBarDivider(QWidget* parent) : QWidget(parent) { setFixedSize(9, 28); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(QRectF(4, 0, 1, 28), Theme::rgb(1, 1, 1, 0.12));
  }
};

// A text button of the bar's strips: "Cancel", "Delete", "Keep".
class RecorderBarTextButton final : public QPushButton {
 public:
  RecorderBarTextButton(const QString& title, std::optional<QColor> tint, QWidget* parent)
      : QPushButton(title, parent), tint_(tint) {
    setFocusPolicy(Qt::NoFocus);
    setFont(Theme::systemFont(12, QFont::DemiBold));
    setFixedHeight(30);
    setCursor(Qt::ArrowCursor);
  }
  QSize sizeHint() const override {
    return {static_cast<int>(std::ceil(fontMetrics().horizontalAdvance(text()))) + 24, 30};
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(ContinuousCorners::path(QRectF(rect()), 8), tint_ ? *tint_ : Theme::rgb(1, 1, 1, 0.1));
    painter.setPen(tint_ ? QColor(Qt::white) : Theme::text);
    painter.drawText(rect(), Qt::AlignCenter, text());
  }

 private:
  std::optional<QColor> tint_;
};

// The recording dot: red and pulsing while recording, solid amber while paused; `pausedLook`
// blends the one into the other.
class RecorderBarDot final : public QWidget {
 public:
  RecorderBarDot(double side, bool pulses, QWidget* parent) : QWidget(parent), pulse_(this) {
    setFixedSize(static_cast<int>(side), static_cast<int>(side));
    pulse_.setStartValue(1.0);
    pulse_.setKeyValueAt(0.5, 0.35);
    pulse_.setEndValue(1.0);
    pulse_.setDuration(1600);
    pulse_.setEasingCurve(QEasingCurve::InOutSine);
    pulse_.setLoopCount(-1);
    connect(&pulse_, &QVariantAnimation::valueChanged, this, [this] { update(); });
    if (pulses) pulse_.start();
  }
  void setPausedLook(double look) {
    if (look == look_) return;
    look_ = std::clamp(look, 0.0, 1.0);
    update();
  }
  double opacity() const {
    const double pulse =
        pulse_.state() == QAbstractAnimation::Running ? pulse_.currentValue().toDouble() : 1.0;
    return pulse + (1 - pulse) * look_;
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::opacity(Theme::mix(Theme::recording, Theme::warning, look_), opacity()));
    painter.drawEllipse(QRectF(rect()));
  }

 private:
  QVariantAnimation pulse_;
  double look_ = 0;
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
    : QWidget(parent), controller_(controller), clock_(&hostClock()) {
  setObjectName(QStringLiteral("recorderBar"));
  setAttribute(Qt::WA_TranslucentBackground);
  chrome_ = new RecorderBarChrome(this);
  frames_ = new QTimer(this);
  frames_->setInterval(kFrameMs);
  connect(frames_, &QTimer::timeout, this, [this] { presentMotion(); });
  if (AppModel* model = controller_.model()) {
    const auto changed = [this](const auto&) { refresh(); };
    subscriptions_.push_back(model->captureState.subscribe(changed));
    subscriptions_.push_back(model->recordingDuration.subscribe(changed));
    subscriptions_.push_back(model->recordingStartedBy.subscribe(changed));
    subscriptions_.push_back(model->recordConfig.subscribe(changed));
    subscriptions_.push_back(model->permissionStatus.subscribe(changed));
  }
  connect(&controller_, &RecorderController::pickModeChanged, this, [this] { refresh(); });
  connect(&controller_, &RecorderController::confirmsDiscardChanged, this, [this] { refresh(); });
  connect(&controller_, &RecorderController::micLevelChanged, this, [this](double level) {
    if (microphone_) microphone_->setLevel(level);
  });
  refresh();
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
    in.captureState = *model->captureState;
    in.recordingDuration = *model->recordingDuration;
    in.recordingStartedBy = *model->recordingStartedBy;
    in.recordConfig = *model->recordConfig;
    in.permissionStatus = *model->permissionStatus;
  }
  in.pickMode = controller_.pickMode();
  in.confirmsDiscard = controller_.confirmsDiscard();
  in.showsSettings = showsSettings_;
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
    if (parts_.count(part)) continue;
    QWidget* widget = makePart(part);
    parts_[part] = widget;
    widget->show();
  }
  apply();

  std::vector<BarPartWidth> widths;
  for (BarPart part : row) widths.push_back(BarPartWidth{part, double(parts_[part]->sizeHint().width())});
  motion_.moveTo(RecorderBarRows::arrange(widths), state_.isPaused, now(), isVisible());
  presentMotion();
  refreshing_ = false;
  reportSize();
}

QWidget* RecorderBar::makePart(BarPart part) {
  switch (part) {
    case BarPart::idleRow:
      return buildIdle();
    case BarPart::countdownStrip:
      return buildCountdown();
    case BarPart::status:
      return buildStatus();
    case BarPart::startedBy:
      startedBy_ = plainLabel({}, Theme::systemFont(10, QFont::Medium), Theme::textSecondary, chrome_);
      startedBy_->setWordWrap(false);
      startedBy_->setFixedHeight(static_cast<int>(kStripHeight));
      return startedBy_;
    case BarPart::paused:
      paused_ =
          plainLabel(QStringLiteral("Paused"), Theme::systemFont(11, QFont::Medium), Theme::warning, chrome_);
      paused_->setFixedHeight(static_cast<int>(kStripHeight));
      return paused_;
    case BarPart::divider:
      return new RecorderBarDivider(chrome_);
    case BarPart::recordingItems:
      return buildRecordingItems();
    case BarPart::deleteQuestion:
      return buildDeleteQuestion();
    case BarPart::finishingStrip:
      return buildFinishing();
  }
  return new QWidget(chrome_);
}

void RecorderBar::dropPart(BarPart part) {
  auto found = parts_.find(part);
  if (found == parts_.end()) return;
  QWidget* widget = found->second;
  parts_.erase(found);
  switch (part) {
    case BarPart::idleRow:
      close_ = nullptr;
      display_ = window_ = area_ = audio_ = settings_ = nullptr;
      camera_ = microphone_ = nullptr;
      break;
    case BarPart::countdownStrip:
      countdownLabel_ = nullptr;
      cancel_ = nullptr;
      break;
    case BarPart::status:
      dot_ = nullptr;
      elapsed_ = nullptr;
      break;
    case BarPart::startedBy:
      startedBy_ = nullptr;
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
    case BarPart::finishingStrip:
      break;
  }
  // Later, since the click that made it go may still be on its way through it.
  widget->hide();
  widget->deleteLater();
}

QWidget* RecorderBar::buildIdle() {
  auto* group = new QWidget(chrome_);
  auto* row = new QHBoxLayout(group);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(2);
  close_ = new BarIconButton(QStringLiteral("xmark"), QString::fromUtf8(RecorderBarState::kCloseHelp), group);
  close_->setFixedWidth(30);
  connect(close_, &QAbstractButton::clicked, this, [this] { controller_.hideBar(); });
  row->addWidget(close_);
  row->addWidget(new RecorderBarDivider(group));
  const auto source = [this, row, group](BarItem*& item, PickMode mode) {
    item = new BarItem({}, group);
    connect(item, &QAbstractButton::clicked, this, [this, mode] { controller_.beginPicking(mode); });
    row->addWidget(item);
  };
  source(display_, PickMode::display);
  source(window_, PickMode::window);
  source(area_, PickMode::area);
  row->addWidget(new RecorderBarDivider(group));

  AppModel* model = controller_.model();
  const auto device = [this, model, group](Permission permission, bool camera) {
    DeviceItemActions actions;
    actions.devices = [this, camera] { return camera ? controller_.cameras() : controller_.microphones(); };
    actions.selectedID = [model, camera]() -> std::optional<std::string> {
      if (!model) return std::nullopt;
      return camera ? model->recordConfig->cameraDeviceID : model->recordConfig->microphoneDeviceID;
    };
    actions.select = [model, camera](const std::optional<std::string>& id) {
      if (!model) return;
      model->recordConfig.modify(
          [&](RecordSettings& s) { (camera ? s.cameraDeviceID : s.microphoneDeviceID) = id; });
    };
    actions.toggle = [model, camera] {
      if (!model) return;
      model->recordConfig.modify([&](RecordSettings& s) {
        bool& flag = camera ? s.capturesCamera : s.capturesMicrophone;
        flag = !flag;
      });
    };
    actions.status = [model, permission] {
      return model ? DeviceItems::statusOf(*model->permissionStatus, permission) : std::nullopt;
    };
    actions.request = [this, permission](std::function<void()> answered) {
      controller_.requestPermission(permission, std::move(answered));
    };
    actions.openSettings = [this, permission] { controller_.openSettings(permission); };
    return new DeviceItem(std::move(actions), group);
  };
  camera_ = device(Permission::camera, true);
  row->addWidget(camera_);
  microphone_ = device(Permission::microphone, false);
  microphone_->setLevel(controller_.micLevelValue());
  row->addWidget(microphone_);
  audio_ = new BarItem({}, group);
  connect(audio_, &QAbstractButton::clicked, this, [model] {
    if (model)
      model->recordConfig.modify([](RecordSettings& s) { s.capturesSystemAudio = !s.capturesSystemAudio; });
  });
  row->addWidget(audio_);
  row->addWidget(new RecorderBarDivider(group));
  settings_ = new BarItem({}, group);
  connect(settings_, &QAbstractButton::clicked, this, [this] { toggleSettings(); });
  row->addWidget(settings_);
  return group;
}

QWidget* RecorderBar::buildCountdown() {
  auto* strip = new QWidget(chrome_);
  strip->setFixedHeight(static_cast<int>(kStripHeight));
  auto* line = new QHBoxLayout(strip);
  line->setContentsMargins(8, 0, 8, 0);
  line->setSpacing(10);
  line->addWidget(new RecorderBarDot(8, false, strip));
  countdownLabel_ = new RecorderBarRollingText(strip);
  countdownLabel_->setFont(Theme::systemFont(13, QFont::Medium));
  setLabelColor(countdownLabel_, Theme::text);
  line->addWidget(countdownLabel_);
  line->addWidget(new RecorderBarDivider(strip));
  auto* cancel = new RecorderBarTextButton(QStringLiteral("Cancel"), std::nullopt, strip);
  connect(cancel, &QAbstractButton::clicked, this, [this] {
    if (AppModel* model = controller_.model()) {
      if (const TaskHandle& task = model->startTask.get()) task->cancel();
    }
  });
  cancel_ = cancel;
  line->addWidget(cancel);
  return strip;
}

QWidget* RecorderBar::buildStatus() {
  auto* status = new QWidget(chrome_);
  status->setFixedHeight(static_cast<int>(kStripHeight));
  auto* line = new QHBoxLayout(status);
  line->setContentsMargins(10, 0, 0, 0);
  line->setSpacing(8);
  dot_ = new RecorderBarDot(9, true, status);
  line->addWidget(dot_);
  elapsed_ = plainLabel({}, Theme::monoFont(14, QFont::DemiBold), Theme::text, status);
  line->addWidget(elapsed_);
  return status;
}

QWidget* RecorderBar::buildRecordingItems() {
  auto* group = new QWidget(chrome_);
  auto* row = new QHBoxLayout(group);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(4);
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

QWidget* RecorderBar::buildDeleteQuestion() {
  auto* group = new QWidget(chrome_);
  group->setFixedHeight(static_cast<int>(kStripHeight));
  auto* row = new QHBoxLayout(group);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(4);
  auto* question = plainLabel(QString::fromUtf8(RecorderBarState::kDeleteQuestion),
                              Theme::systemFont(12, QFont::Medium), Theme::text, group);
  question->setContentsMargins(6, 0, 6, 0);
  row->addWidget(question);
  auto* remove = new RecorderBarTextButton(QStringLiteral("Delete"), Theme::recording, group);
  connect(remove, &QAbstractButton::clicked, this, [this] { controller_.discard(); });
  confirmDelete_ = remove;
  row->addWidget(remove);
  auto* keep = new RecorderBarTextButton(QStringLiteral("Keep"), std::nullopt, group);
  connect(keep, &QAbstractButton::clicked, this, [this] { controller_.setConfirmsDiscard(false); });
  keep_ = keep;
  row->addWidget(keep);
  return group;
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

void RecorderBar::apply() {
  // Only the row's parts follow the state: a part on its way out keeps what it showed.
  const RecorderBarState& s = state_;
  if (shows(BarPart::idleRow)) {
    display_->setState(s.display);
    window_->setState(s.window);
    area_->setState(s.area);
    audio_->setState(s.audio);
    settings_->setState(s.settings);
    camera_->setState(s.camera);
    microphone_->setState(s.microphone);
  }
  if (shows(BarPart::countdownStrip))
    static_cast<RecorderBarRollingText*>(countdownLabel_)->roll(QString::fromStdString(s.countdownText));
  if (shows(BarPart::status)) elapsed_->setText(QString::fromStdString(s.elapsed));
  if (shows(BarPart::startedBy))
    startedBy_->setText(QString::fromStdString(s.startedByLine.value_or(std::string())));
  if (shows(BarPart::recordingItems)) {
    pause_->setState(s.pause);
    stop_->setState(s.stop);
    discard_->setState(s.discard);
  }
  // Texts changed inside the parts: their sizes are taken afresh now, so that the widths measured
  // next are the new ones.
  for (const auto& [part, widget] : parts_) {
    for (QWidget* group : widget->findChildren<QWidget*>()) {
      if (group->layout()) group->layout()->invalidate();
    }
    if (widget->layout()) {
      widget->layout()->invalidate();
      widget->layout()->activate();
    }
    widget->updateGeometry();
  }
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
    if (frame.opacity < 1) {
      if (!fade) {
        fade = new QGraphicsOpacityEffect(widget);
        widget->setGraphicsEffect(fade);
      }
      fade->setOpacity(frame.opacity);
      fade->setEnabled(true);
    } else if (fade) {
      fade->setEnabled(false);
    }
  }
  const double look = motion_.pausedLook(t);
  if (dot_) static_cast<RecorderBarDot*>(dot_)->setPausedLook(look);
  if (pause_) {
    // "Pause" turns into "Resume" (and back) as the dot turns amber.
    const bool paused = state_.isPaused;
    pause_->setBlend(RecorderBarStates::pauseItem(!paused), paused ? look : 1 - look);
  }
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

double RecorderBar::dotOpacity() const { return dot_ ? static_cast<RecorderBarDot*>(dot_)->opacity() : 0; }

QSize RecorderBar::sizeHint() const {
  const int width = static_cast<int>(std::ceil(motion_.target().width));
  return QSize(width, static_cast<int>(kStripHeight) + 2 * kInsetY) + QSize(2 * kMargin, 2 * kMargin);
}

void RecorderBar::reportSize() {
  const QSize size = sizeHint();
  controller_.barContentSizeChanged(SizeF{double(size.width()), double(size.height())});
  placeChrome();
}

void RecorderBar::placeChrome() {
  // The background follows the motion's width about the bar's centre.
  const double width = motion_.width(now());
  const double height = kStripHeight + 2 * kInsetY;
  const double left = std::round(this->width() / 2.0 - width / 2);
  const double top = std::round((this->height() - height) / 2);
  chrome_->setGeometry(static_cast<int>(left), static_cast<int>(top), static_cast<int>(std::lround(width)),
                       static_cast<int>(height));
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
  if (!settings_ || !controller_.model()) return;
  if (QWidget* top = window()) top->activateWindow();
  showsSettings_ = true;
  popover_ = new RecorderSettingsPopover(*controller_.model(), controller_);
  popover_->setAttribute(Qt::WA_DeleteOnClose);
  connect(popover_, &RecorderSettingsPopover::closed, this, [this] {
    showsSettings_ = false;
    refresh();
  });
  popover_->showAbove(settings_);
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
