#include "app/Recorder/RecorderSettingsPopover.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

#include "app/DesignSystem/Choice.h"
#include "app/DesignSystem/FieldMenu.h"
#include "app/DesignSystem/PlainText.h"
#include "app/DesignSystem/ScrollBarLook.h"
#include "app/DesignSystem/SegmentedChoice.h"
#include "app/DesignSystem/StyledButton.h"
#include "app/DesignSystem/Theme.h"
#include "app/DesignSystem/Toggle2.h"
#include "app/Home/PermissionToggleList.h"
#include "app/Recorder/RecorderController.h"
#include "app/Recorder/RecorderSettingsState.h"
#include "appmodel/AppModel.h"
#include "appmodel/OpenDocument.h"
#include "appmodel/RecordingRoad.h"

namespace vx {

namespace {

// The largest display's size in pixels: the most a recording's picture can hold.
Size2 largestScreen() {
  Size2 largest{1920, 1080};
  std::int64_t most = 0;
  for (const QScreen* screen : QGuiApplication::screens()) {
    const QSize size = screen->geometry().size() * screen->devicePixelRatio();
    const std::int64_t pixels = std::int64_t(size.width()) * size.height();
    if (pixels > most) {
      most = pixels;
      largest = Size2{size.width(), size.height()};
    }
  }
  return largest;
}

template <class T>
std::vector<ChoiceOption<T>> popoverOptions(const RecorderSettings::Choices<T>& choices) {
  std::vector<ChoiceOption<T>> options;
  for (const auto& [value, label] : choices) options.push_back({value, QString::fromStdString(label)});
  return options;
}

template <class E>
std::vector<ChoiceOption<E>> popoverEnumOptions(const std::vector<E>& values) {
  std::vector<ChoiceOption<E>> options;
  for (const E value : values) options.push_back({value, QString::fromUtf8(displayName(value).data(), displayName(value).size())});
  return options;
}

template <class E>
std::vector<E> popoverAllCases() {
  const auto cases = allCases<E>();
  return std::vector<E>(cases.begin(), cases.end());
}

QWidget* popoverDivider(QWidget* parent) {
  auto* line = new QWidget(parent);
  line->setFixedHeight(1);
  line->setAutoFillBackground(true);
  QPalette palette = line->palette();
  palette.setColor(QPalette::Window, Theme::stroke);
  line->setPalette(palette);
  return line;
}

QVBoxLayout* popoverSection(QVBoxLayout* outer, const QString& title, QWidget* parent) {
  auto* section = new QVBoxLayout;
  section->setSpacing(RecorderSettingsPopover::kSectionSpacing);
  QFont font = Theme::systemFont(10, QFont::DemiBold);
  font.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
  section->addWidget(plainLabel(title.toUpper(), font, Theme::textTertiary, parent));
  outer->addLayout(section);
  return section;
}

void popoverRow(QVBoxLayout* section, const QString& label, QWidget* control, QWidget* parent) {
  auto* row = new QHBoxLayout;
  row->addWidget(plainLabel(label, Theme::systemFont(12, QFont::Normal), Theme::textSecondary, parent));
  row->addStretch(1);
  control->setFixedWidth(RecorderSettingsPopover::kControlWidth);
  row->addWidget(control);
  section->addLayout(row);
}

QLabel* popoverNote(const QString& text, QWidget* parent) {
  QLabel* note = plainLabel(text, Theme::systemFont(10, QFont::Normal), Theme::textTertiary, parent);
  note->setWordWrap(true);
  return note;
}

}  // namespace

RecorderSettingsPopover::RecorderSettingsPopover(AppModel& model, RecorderController& controller, QWidget* parent)
    : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint), model_(model), controller_(controller) {
  setObjectName(QStringLiteral("recorderSettings"));
  setAttribute(Qt::WA_TranslucentBackground, false);
  setFixedWidth(kWidth);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  scroll_ = new QScrollArea(this);
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setWidgetResizable(true);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  ScrollBarLook::apply(scroll_);
  scroll_->viewport()->setAutoFillBackground(false);
  content_ = new QWidget(scroll_);
  content_->setAutoFillBackground(false);
  auto* column = new QVBoxLayout(content_);
  column->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
  column->setSpacing(kSpacing);

  const auto config = [this] { return *model_.recordingRoad().recordConfig; };
  const auto write = [this](auto change) { model_.recordingRoad().recordConfig.modify(change); };

  QVBoxLayout* recording = popoverSection(column, QStringLiteral("Recording"), this);
  demoType_ = FieldMenu::make<DemoMode>(popoverEnumOptions(popoverAllCases<DemoMode>()),
                                        {[config] { return config().mode; },
                                         [write](const DemoMode& v) { write([v](RecordSettings& s) { s.mode = v; }); }},
                                        this);
  popoverRow(recording, QStringLiteral("Demo type"), demoType_, this);
  frameRate_ = SegmentedChoice::make<int>(popoverOptions(RecorderSettings::frameRates()),
                                          {[config] { return config().fps; },
                                           [write](const int& v) { write([v](RecordSettings& s) { s.fps = v; }); }},
                                          this);
  popoverRow(recording, QStringLiteral("Frame rate"), frameRate_, this);
  const Size2 screen = largestScreen();
  quality_ = SegmentedChoice::make<int>(
      popoverOptions(RecorderSettings::qualities(screen)),
      {[config, screen] { return RecorderSettings::shownQuality(config().maxDimension, screen); },
       [write](const int& v) { write([v](RecordSettings& s) { s.maxDimension = v; }); }},
      this);
  popoverRow(recording, QStringLiteral("Quality"), quality_, this);
  countdown_ = SegmentedChoice::make<int>(
      popoverOptions(RecorderSettings::countdowns()),
      {[config] { return config().countdown; },
       [write](const int& v) { write([v](RecordSettings& s) { s.countdown = v; }); }},
      this);
  popoverRow(recording, QStringLiteral("Countdown"), countdown_, this);
  column->addWidget(popoverDivider(this));

  QVBoxLayout* camera = popoverSection(column, QStringLiteral("Camera"), this);
  RecorderController* c = &controller_;
  layout_ = FieldMenu::make<SceneLayout>(popoverEnumOptions(popoverAllCases<SceneLayout>()),
                                         {[c] { return c->cameraScene(); },
                                          [c](const SceneLayout& v) { c->setCameraScene(v); }},
                                         this);
  popoverRow(camera, QStringLiteral("Layout"), layout_, this);
  size_ = SegmentedChoice::make<double>(popoverOptions(RecorderSettings::sizes()),
                                        {[c] { return RecorderSettings::nearestSize(c->cameraSide()); },
                                         [c](const double& v) { c->setCameraSide(v); }},
                                        this);
  popoverRow(camera, QStringLiteral("Size"), size_, this);
  shape_ = FieldMenu::make<CameraShape>(popoverEnumOptions(RecorderSettings::shapes()),
                                        {[c] { return c->cameraShape(); },
                                         [c](const CameraShape& v) { c->setCameraShape(v); }},
                                        this);
  popoverRow(camera, QStringLiteral("Shape"), shape_, this);
  camera->addWidget(popoverNote(QString::fromUtf8(RecorderSettings::kCameraNote), this));
  column->addWidget(popoverDivider(this));

  QVBoxLayout* microphone = popoverSection(column, QStringLiteral("Microphone"), this);
  cleanVoice_ = new Toggle2(QString::fromUtf8(RecorderSettings::kCleanVoiceLabel),
                            QString::fromUtf8(RecorderSettings::kCleanVoiceSubtitle),
                            {[config] { return config().cleansVoiceOrDefault(); },
                             [write](const bool& v) { write([v](RecordSettings& s) { s.cleansVoice = v; }); }},
                            this);
  microphone->addWidget(cleanVoice_);
  auto* micLine = new QHBoxLayout;
  micLine->addWidget(popoverNote(QString::fromUtf8(RecorderSettings::kMicModeNote), this), 1);
  micMode_ = new StyledButton(QString::fromUtf8(RecorderSettings::kMicModeTitle), GhostButtonStyle{}, this);
  const RecorderSettings::MicModeButton micMode = RecorderSettings::micModeButton(controller_.soundSettings());
  micMode_->setEnabled(micMode.isEnabled);
  micMode_->setToolTip(plainToolTip(QString::fromStdString(micMode.tooltip)));
  // A disabled button shows no tooltip of its own; its place does.
  micMode_->setAttribute(Qt::WA_AlwaysShowToolTips);
  connect(micMode_, &QAbstractButton::clicked, this, [c] { c->openSoundSettings(); });
  micLine->addWidget(micMode_);
  microphone->addLayout(micLine);
  column->addWidget(popoverDivider(this));

  QVBoxLayout* permissions = popoverSection(column, QStringLiteral("Permissions"), this);
  permissions_ = new PermissionToggleList(
      model_.permissionReadings(), [c = &controller_] { c->quitApplication(); }, this);
  permissions->addWidget(permissions_);
  column->addWidget(popoverDivider(this));

  auto* footer = new QHBoxLayout;
  openProjects_ = new StyledButton(QStringLiteral("Open Projects"), GhostButtonStyle{}, this);
  connect(openProjects_, &QAbstractButton::clicked, this, [this] {
    if (!model_.document().project->has_value()) model_.route.set(Route::recorder);
    close();
    controller_.showMainWindow();
  });
  footer->addWidget(openProjects_);
  footer->addStretch(1);
  quit_ = new StyledButton(QStringLiteral("Quit Vexmara"), GhostButtonStyle{}, this);
  connect(quit_, &QAbstractButton::clicked, this, [this] {
    close();
    controller_.quitApplication();
  });
  footer->addWidget(quit_);
  column->addLayout(footer);

  scroll_->setWidget(content_);
  // setWidget() fills the rows' background; the popover paints its own beneath them.
  content_->setAutoFillBackground(false);
  outer->addWidget(scroll_);

  subscriptions_.push_back(model_.recordingRoad().recordConfig.subscribe([this](const auto&) { sync(); }));
  connect(&controller_, &RecorderController::cameraBubbleChanged, this, [this] { sync(); });
}

RecorderSettingsPopover::~RecorderSettingsPopover() = default;

void RecorderSettingsPopover::sync() {
  for (SegmentedChoice* choice : {frameRate_, quality_, countdown_, size_}) choice->sync();
  demoType_->update();
  layout_->update();
  shape_->update();
  cleanVoice_->sync();
}

void RecorderSettingsPopover::showAbove(QWidget* anchor) {
  const QPoint top = anchor->mapToGlobal(QPoint(anchor->width() / 2, 0));
  QScreen* screen = anchor->screen() ? anchor->screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect free = screen->availableGeometry();
  const auto placed = RecorderSettings::popoverPlacement(
      PointF{double(top.x()), double(top.y())}, kWidth, contentHeight(), kAnchorGap,
      RectF{double(free.x()), double(free.y()), double(free.width()), double(free.height())});
  // A scroll bar only where the rows need it: Qt's own test would show one for rows that fit.
  scroll_->setVerticalScrollBarPolicy(placed.scrolls ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
  setGeometry(
      QRect(int(placed.frame.x), int(placed.frame.y), int(placed.frame.width), int(placed.frame.height)));
  show();
}

int RecorderSettingsPopover::contentHeight() const {
  // The height its wrapped captions need at the fixed width; the layout's unwrapped hint would cut
  // two-line captions to one.
  QLayout* rows = content_->layout();
  return rows->hasHeightForWidth() ? rows->totalHeightForWidth(kWidth) : rows->totalSizeHint().height();
}

void RecorderSettingsPopover::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Theme::canvas);
  painter.setPen(QPen(Theme::strokeStrong, 1));
  painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}

void RecorderSettingsPopover::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  if (!toldClosed_) {
    toldClosed_ = true;
    emit closed();
  }
}

void RecorderSettingsPopover::closeEvent(QCloseEvent* event) { QWidget::closeEvent(event); }

}  // namespace vx
