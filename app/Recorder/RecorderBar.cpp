#include "app/Recorder/RecorderBar.h"

#include <algorithm>
#include <cmath>

#include <QGraphicsDropShadowEffect>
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

namespace vx {

namespace {

constexpr double kStripHeight = 44;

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

// The recording dot: red and pulsing while recording, solid amber while paused.
class RecorderBarDot final : public QWidget {
 public:
  RecorderBarDot(double side, QWidget* parent) : QWidget(parent), pulse_(this) {
    setFixedSize(static_cast<int>(side), static_cast<int>(side));
    pulse_.setStartValue(1.0);
    pulse_.setKeyValueAt(0.5, 0.35);
    pulse_.setEndValue(1.0);
    pulse_.setDuration(1600);
    pulse_.setEasingCurve(QEasingCurve::InOutSine);
    pulse_.setLoopCount(-1);
    connect(&pulse_, &QVariantAnimation::valueChanged, this, [this] { update(); });
  }
  void setLook(const QColor& color, bool pulses) {
    color_ = color;
    if (pulses && pulse_.state() != QAbstractAnimation::Running) pulse_.start();
    if (!pulses) pulse_.stop();
    update();
  }
  double opacity() const {
    return pulse_.state() == QAbstractAnimation::Running ? pulse_.currentValue().toDouble() : 1.0;
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::opacity(color_, opacity()));
    painter.drawEllipse(QRectF(rect()));
  }

 private:
  QVariantAnimation pulse_;
  QColor color_ = Theme::recording;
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
    : QWidget(parent), controller_(controller) {
  setObjectName(QStringLiteral("recorderBar"));
  setAttribute(Qt::WA_TranslucentBackground);
  chrome_ = new RecorderBarChrome(this);
  row_ = new QHBoxLayout(chrome_);
  row_->setContentsMargins(kInsetX, kInsetY, kInsetX, kInsetY);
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

void RecorderBar::refresh() {
  RecorderBarState next = RecorderBarStates::state(inputs());
  if (built_ && next == state_) return;
  const bool relayout =
      !built_ || next.layout != state_.layout || next.confirmsDiscard != state_.confirmsDiscard;
  state_ = std::move(next);
  if (relayout) {
    rebuild();
  } else {
    apply();
  }
  reportSize();
}

void RecorderBar::clearRow() {
  // A layout shown afresh starts with the settings closed.
  if (state_.layout != RecorderBarState::Layout::idle) {
    showsSettings_ = false;
    if (popover_) popover_->close();
  }
  while (QLayoutItem* item = row_->takeAt(0)) {
    if (QWidget* widget = item->widget()) {
      widget->hide();
      widget->deleteLater();
    }
    delete item;
  }
  close_ = nullptr;
  display_ = window_ = area_ = audio_ = settings_ = nullptr;
  camera_ = microphone_ = nullptr;
  pause_ = stop_ = discard_ = nullptr;
  cancel_ = confirmDelete_ = keep_ = nullptr;
  countdownLabel_ = elapsed_ = startedBy_ = paused_ = nullptr;
  dot_ = nullptr;
}

void RecorderBar::rebuild() {
  clearRow();
  built_ = true;
  switch (state_.layout) {
    case RecorderBarState::Layout::idle:
      buildIdle(row_);
      break;
    case RecorderBarState::Layout::countdown:
      buildCountdown(row_);
      break;
    case RecorderBarState::Layout::recording:
      buildRecording(row_);
      break;
    case RecorderBarState::Layout::finishing:
      buildFinishing(row_);
      break;
  }
  // Shown now rather than on the next turn, so that the size reported below is the new layout's.
  for (int i = 0; i < row_->count(); ++i) {
    if (QWidget* widget = row_->itemAt(i)->widget()) widget->show();
  }
  apply();
}

void RecorderBar::buildIdle(QHBoxLayout* row) {
  row->setSpacing(2);
  close_ =
      new BarIconButton(QStringLiteral("xmark"), QString::fromUtf8(RecorderBarState::kCloseHelp), chrome_);
  close_->setFixedWidth(30);
  connect(close_, &QAbstractButton::clicked, this, [this] { controller_.hideBar(); });
  row->addWidget(close_);
  row->addWidget(new RecorderBarDivider(chrome_));
  const auto source = [this, row](BarItem*& item, PickMode mode) {
    item = new BarItem({}, chrome_);
    connect(item, &QAbstractButton::clicked, this, [this, mode] { controller_.beginPicking(mode); });
    row->addWidget(item);
  };
  source(display_, PickMode::display);
  source(window_, PickMode::window);
  source(area_, PickMode::area);
  row->addWidget(new RecorderBarDivider(chrome_));

  AppModel* model = controller_.model();
  const auto device = [this, model](Permission permission, bool camera) {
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
    return new DeviceItem(std::move(actions), chrome_);
  };
  camera_ = device(Permission::camera, true);
  row->addWidget(camera_);
  microphone_ = device(Permission::microphone, false);
  microphone_->setLevel(controller_.micLevelValue());
  row->addWidget(microphone_);
  audio_ = new BarItem({}, chrome_);
  connect(audio_, &QAbstractButton::clicked, this, [model] {
    if (model)
      model->recordConfig.modify([](RecordSettings& s) { s.capturesSystemAudio = !s.capturesSystemAudio; });
  });
  row->addWidget(audio_);
  row->addWidget(new RecorderBarDivider(chrome_));
  settings_ = new BarItem({}, chrome_);
  connect(settings_, &QAbstractButton::clicked, this, [this] { toggleSettings(); });
  row->addWidget(settings_);
}

void RecorderBar::buildCountdown(QHBoxLayout* row) {
  row->setSpacing(10);
  auto* strip = new QWidget(chrome_);
  strip->setFixedHeight(static_cast<int>(kStripHeight));
  auto* line = new QHBoxLayout(strip);
  line->setContentsMargins(8, 0, 8, 0);
  line->setSpacing(10);
  auto* dot = new RecorderBarDot(8, strip);
  dot->setLook(Theme::recording, false);
  line->addWidget(dot);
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
  row->addWidget(strip);
}

void RecorderBar::buildRecording(QHBoxLayout* row) {
  row->setSpacing(4);
  auto* status = new QWidget(chrome_);
  status->setFixedHeight(static_cast<int>(kStripHeight));
  auto* line = new QHBoxLayout(status);
  line->setContentsMargins(10, 0, 10, 0);
  line->setSpacing(8);
  dot_ = new RecorderBarDot(9, status);
  line->addWidget(dot_);
  elapsed_ = plainLabel({}, Theme::monoFont(14, QFont::DemiBold), Theme::text, status);
  line->addWidget(elapsed_);
  startedBy_ = plainLabel({}, Theme::systemFont(10, QFont::Medium), Theme::textSecondary, status);
  startedBy_->setWordWrap(false);
  line->addWidget(startedBy_);
  paused_ =
      plainLabel(QStringLiteral("Paused"), Theme::systemFont(11, QFont::Medium), Theme::warning, status);
  line->addWidget(paused_);
  row->addWidget(status);
  row->addWidget(new RecorderBarDivider(chrome_));
  if (!state_.confirmsDiscard) {
    pause_ = new BarItem({}, chrome_);
    connect(pause_, &QAbstractButton::clicked, this, [this] { controller_.togglePause(); });
    row->addWidget(pause_);
    stop_ = new BarItem({}, chrome_);
    connect(stop_, &QAbstractButton::clicked, this, [this] { controller_.stop(); });
    row->addWidget(stop_);
    discard_ = new BarItem({}, chrome_);
    connect(discard_, &QAbstractButton::clicked, this, [this] { controller_.setConfirmsDiscard(true); });
    row->addWidget(discard_);
    return;
  }
  auto* question = plainLabel(QString::fromUtf8(RecorderBarState::kDeleteQuestion),
                              Theme::systemFont(12, QFont::Medium), Theme::text, chrome_);
  question->setContentsMargins(6, 0, 6, 0);
  row->addWidget(question);
  auto* remove = new RecorderBarTextButton(QStringLiteral("Delete"), Theme::recording, chrome_);
  connect(remove, &QAbstractButton::clicked, this, [this] { controller_.discard(); });
  confirmDelete_ = remove;
  row->addWidget(remove);
  auto* keep = new RecorderBarTextButton(QStringLiteral("Keep"), std::nullopt, chrome_);
  connect(keep, &QAbstractButton::clicked, this, [this] { controller_.setConfirmsDiscard(false); });
  keep_ = keep;
  row->addWidget(keep);
}

void RecorderBar::buildFinishing(QHBoxLayout* row) {
  auto* strip = new QWidget(chrome_);
  strip->setFixedHeight(static_cast<int>(kStripHeight));
  auto* line = new QHBoxLayout(strip);
  line->setContentsMargins(12, 0, 12, 0);
  line->setSpacing(10);
  line->addWidget(new RecorderBarSpinner(strip));
  line->addWidget(plainLabel(QString::fromUtf8(RecorderBarState::kFinishingText),
                             Theme::systemFont(13, QFont::Medium), Theme::text, strip));
  row->addWidget(strip);
}

void RecorderBar::apply() {
  const RecorderBarState& s = state_;
  if (display_) display_->setState(s.display);
  if (window_) window_->setState(s.window);
  if (area_) area_->setState(s.area);
  if (audio_) audio_->setState(s.audio);
  if (settings_) settings_->setState(s.settings);
  if (camera_) camera_->setState(s.camera);
  if (microphone_) microphone_->setState(s.microphone);
  if (countdownLabel_)
    static_cast<RecorderBarRollingText*>(countdownLabel_)->roll(QString::fromStdString(s.countdownText));
  if (elapsed_) elapsed_->setText(QString::fromStdString(s.elapsed));
  if (startedBy_) {
    startedBy_->setText(QString::fromStdString(s.startedByLine.value_or(std::string())));
    startedBy_->setVisible(s.startedByLine.has_value());
  }
  if (paused_) paused_->setVisible(s.isPaused);
  if (dot_)
    static_cast<RecorderBarDot*>(dot_)->setLook(s.isPaused ? Theme::warning : Theme::recording, !s.isPaused);
  if (pause_) pause_->setState(s.pause);
  if (stop_) stop_->setState(s.stop);
  if (discard_) discard_->setState(s.discard);
  // Texts and visibility changed inside the groups: their sizes are taken afresh now, so that the
  // size reported next is the new one.
  for (QWidget* group : chrome_->findChildren<QWidget*>()) {
    if (!group->layout()) continue;
    group->layout()->invalidate();
    group->updateGeometry();
  }
  row_->invalidate();
  row_->activate();
  placeChrome();
}

RecorderSettingsPopover* RecorderBar::settingsPopover() const { return popover_.data(); }

bool RecorderBar::countdownRolls() const {
  return countdownLabel_ && static_cast<RecorderBarRollingText*>(countdownLabel_)->rolls();
}

double RecorderBar::dotOpacity() const { return dot_ ? static_cast<RecorderBarDot*>(dot_)->opacity() : 0; }

QSize RecorderBar::sizeHint() const { return chrome_->sizeHint() + QSize(2 * kMargin, 2 * kMargin); }

void RecorderBar::reportSize() {
  const QSize size = sizeHint();
  controller_.barContentSizeChanged(SizeF{double(size.width()), double(size.height())});
  placeChrome();
}

void RecorderBar::placeChrome() {
  const QSize size = chrome_->sizeHint();
  chrome_->setGeometry((width() - size.width()) / 2, (height() - size.height()) / 2, size.width(),
                       size.height());
}

void RecorderBar::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  placeChrome();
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
