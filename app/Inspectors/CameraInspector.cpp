#include "app/Inspectors/CameraInspector.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QToolButton>

#include "app/DesignSystem/FieldMenu.h"
#include "app/DesignSystem/GhostButtonStyle.h"
#include "app/DesignSystem/InspectorRow.h"
#include "app/DesignSystem/LabeledSlider.h"
#include "app/DesignSystem/Panel.h"
#include "app/DesignSystem/PrimaryButtonStyle.h"
#include "app/DesignSystem/SegmentedChoice.h"
#include "app/DesignSystem/StyledButton.h"
#include "app/DesignSystem/Symbols.h"
#include "app/DesignSystem/Toggle2.h"
#include "app/Inspectors/BindingAdapters.h"
#include "app/Inspectors/CameraBubbleState.h"
#include "app/Inspectors/CameraEdits.h"
#include "app/Inspectors/CameraEffectsState.h"
#include "app/Inspectors/CameraInspectorState.h"
#include "app/Inspectors/CameraRows.h"
#include "app/Inspectors/FileOpenPanel.h"
#include "app/Inspectors/LayoutTiles.h"
#include "app/Inspectors/LutImport.h"
#include "app/Model/EditorPreview.h"
#include "app/Model/InspectorLayout.h"
#include "app/Model/ModelGestures.h"
#include "app/Model/SelectableRow.h"
#include "appmodel/AppModel.h"
#include "appmodel/CameraDirection.h"
#include "appmodel/CameraDirectorJob.h"
#include "appmodel/FaceTrackingJob.h"
#include "appmodel/OpenDocument.h"

namespace vx {

using namespace InspectorLayout;

namespace {

constexpr int kCameraPlacementMenuWidth = 140;
constexpr double kMarkPoints = 12;
constexpr int kMarkSide = 16;
constexpr int kMarkSpacing = 2;
// Room for a row's marks (drawn by hand, placed by the director) whether it has them or not, so
// that the menus of every cue and move row start and end at the same place.
constexpr int kMarksWidth = 2 * kMarkSide + kMarkSpacing;
constexpr int kTimeButtonWidth = 48;
constexpr int kTimingReadoutWidth = 52;

QToolButton* menuButton(const QString& symbol) {
  auto* button = new QToolButton;
  button->setPopupMode(QToolButton::InstantPopup);
  button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  button->setAutoRaise(true);
  if (!symbol.isEmpty()) button->setIcon(Symbols::icon(symbol, 12, Theme::accent));
  button->setFont(Theme::systemFont(11, QFont::Medium));
  button->setStyleSheet(QStringLiteral("QToolButton{color:%1;border:none;padding:2px 0}"
                                       "QToolButton::menu-indicator{image:none}")
                            .arg(Theme::accent.name()));
  button->setMenu(new QMenu(button));
  return button;
}

QLabel* markLabel(const QString& symbol, const QString& help) {
  auto* mark = new QLabel;
  mark->setPixmap(
      Symbols::icon(symbol, kMarkPoints, Theme::textSecondary).pixmap(QSize(kMarkSide, kMarkSide)));
  mark->setFixedSize(kMarkSide, kMarkSide);
  mark->setToolTip(help);
  return mark;
}

// The marks of one row, in a slot of the same width in every row.
QWidget* marksSlot(std::initializer_list<QLabel*> marks) {
  auto* slot = new QWidget;
  slot->setFixedWidth(kMarksWidth);
  auto* line = new QHBoxLayout(slot);
  line->setContentsMargins(0, 0, 0, 0);
  line->setSpacing(kMarkSpacing);
  for (QLabel* mark : marks)
    if (mark) line->addWidget(mark);
  line->addStretch(1);
  return slot;
}

StyledButton* timeButton(const std::string& label) {
  auto* button = new StyledButton(qtText(label), GhostButtonStyle{});
  button->setFont(Theme::monoFont(10, QFont::Normal));
  button->setFixedWidth(kTimeButtonWidth);
  return button;
}

StyledButton* trashButton() {
  auto* button = new StyledButton(QString(), GhostButtonStyle{});
  button->setSymbol(QStringLiteral("trash"));
  button->setToolTip(QStringLiteral("Delete"));
  // The row's menu takes the room; the button keeps its own size.
  button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  return button;
}

void clearRows(QWidget* rows) {
  for (QWidget* child : rows->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
    child->deleteLater();
}

}  // namespace

CameraInspector::CameraInspector(AppModel& model, EditorPreview& preview, FileOpenPanel& files,
                                 QWidget* parent)
    : QWidget(parent), model_(model), preview_(preview), files_(files) {
  rows_.emplace(continuousEditing(model.document()), kCameraPlacementMenuWidth);
  stack_ = panelStack(this);
  buildDirector();
  buildLayout();
  buildSwitching();
  buildBubble();
  buildMoves();
  buildEffects();
  const auto resync = [this](const auto&) { sync(); };
  subscriptions_.push_back(model.document().project.subscribe(resync));
  subscriptions_.push_back(model.cameraDirector().cameraDirectorStage.subscribe(resync));
  subscriptions_.push_back(model.cameraDirector().cameraDirectorProgress.subscribe(resync));
  subscriptions_.push_back(model.cameraDirector().lastCameraDirection.subscribe(resync));
  subscriptions_.push_back(model.faceTracking().faceAnalysisProgress.subscribe(resync));
  subscriptions_.push_back(preview.observeTime(resync));
  sync();
}

CameraInspector::~CameraInspector() { subscriptions_.clear(); }

void CameraInspector::buildDirector() {
  QVBoxLayout* column = nullptr;
  QWidget* content = contentColumn(8, &column);
  style_ = SegmentedChoice::make(choices(CameraInspectorState::styleOptions()),
                                 toBinding(CameraEdits::directorStyle(model_)));
  column->addWidget(style_);
  styleText_ = caption(QString(), 10, Theme::textTertiary);
  column->addWidget(styleText_);

  direct_ = new StyledButton(QStringLiteral("Direct camera"), PrimaryButtonStyle{Theme::accent, true, 28});
  direct_->setSymbol(QStringLiteral("sparkles"));
  connect(direct_, &QAbstractButton::clicked, this, [this] { model_.cameraDirector().directCamera(); });
  column->addWidget(direct_);

  directorRunning_ = new QWidget;
  auto* running = new QHBoxLayout(directorRunning_);
  running->setContentsMargins(0, 0, 0, 0);
  running->setSpacing(8);
  directorProgress_ = jobProgressBar();
  directorProgress_->setFixedWidth(60);
  running->addWidget(directorProgress_);
  stage_ = caption(QString(), 10, Theme::textTertiary, false);
  running->addWidget(stage_, 1);
  auto* stop = new StyledButton(QStringLiteral("Stop"), GhostButtonStyle{});
  connect(stop, &QAbstractButton::clicked, this, [this] {
    if (const auto& task = model_.cameraDirector().cameraDirectorTask.get()) task->cancel();
  });
  running->addWidget(stop);
  column->addWidget(directorRunning_);

  result_ = caption(QString(), 10, Theme::textSecondary);
  result_->setFont(Theme::systemFont(10, QFont::Medium));
  column->addWidget(result_);
  notes_ = caption(QString(), 10, Theme::textTertiary);
  column->addWidget(notes_);
  auto* note = caption(QString::fromUtf8(CameraInspectorState::kDirectorNote), 9, Theme::textTertiary);
  note->setFont(Theme::Typography::micro());
  column->addWidget(note);
  director_ = new Panel(content, QStringLiteral("AI Director"));
  stack_->addWidget(director_);
}

void CameraInspector::buildLayout() {
  QVBoxLayout* column = nullptr;
  QWidget* content = contentColumn(12, &column);
  noCamera_ = caption(QString::fromUtf8(CameraInspectorState::kNoCameraText), 11, Theme::textSecondary);
  column->addWidget(noCamera_);
  tiles_ = new LayoutTiles(toBinding(CameraEdits::baseLayout(model_)));
  column->addWidget(tiles_);
  hint_ = caption(QString(), 10, Theme::textTertiary);
  column->addWidget(hint_);
  layout_ = new Panel(content, QStringLiteral("Layout"));
  stack_->addWidget(layout_);
}

void CameraInspector::buildSwitching() {
  switchOpener_ = new StyledButton(QStringLiteral("Change layout part-way through…"), GhostButtonStyle{});
  switchOpener_->setSymbol(QStringLiteral("arrow.triangle.swap"));
  switchOpener_->setFont(Theme::systemFont(11, QFont::Normal));
  connect(switchOpener_, &QAbstractButton::clicked, this, [this] {
    showsSwitching_ = true;
    sync();
  });
  stack_->addWidget(switchOpener_, 0, Qt::AlignLeft);

  QVBoxLayout* column = nullptr;
  QWidget* content = contentColumn(8, &column);
  addCue_ = menuButton(QStringLiteral("arrow.triangle.swap"));
  for (const auto& option : CameraSwitchingState::sceneOptions()) {
    QAction* item = addCue_->menu()->addAction(
        Symbols::icon(qtText(std::string(symbol(option.value))), 12, Theme::text), qtText(option.label));
    const SceneLayout scene = option.value;
    connect(item, &QAction::triggered, this, [this, scene] { CameraEdits::addCue(model_, preview_, scene); });
  }
  column->addWidget(addCue_, 0, Qt::AlignLeft);
  column->addWidget(caption(qtText(CameraSwitchingState::transitionNote()), 10, Theme::textTertiary));
  cueRows_ = new QWidget;
  auto* rows = new QVBoxLayout(cueRows_);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(4);
  column->addWidget(cueRows_);
  switchPanel_ = new Panel(content, QStringLiteral("Switch layout"));
  stack_->addWidget(switchPanel_);
}

void CameraInspector::buildBubble() {
  namespace S = CameraBubbleState;
  QVBoxLayout* column = nullptr;
  QWidget* content = contentColumn(12, &column);
  // Shape and Placement are menus of one width, one above the other.
  shapeRow_ = rows_->make(CameraRows::shape(model_), kCameraPlacementMenuWidth);
  column->addWidget(shapeRow_);
  column->addWidget(rows_->make(CameraRows::placement(model_), kCameraPlacementMenuWidth));

  customSpot_ = new QWidget;
  auto* spot = new QHBoxLayout(customSpot_);
  spot->setContentsMargins(0, 0, 0, 0);
  spot->addWidget(caption(QString::fromUtf8(S::kCustomSpotText), 10, Theme::textTertiary, false));
  spot->addStretch(1);
  auto* reset = new StyledButton(QStringLiteral("Reset"), GhostButtonStyle{});
  connect(reset, &QAbstractButton::clicked, this, [this] { CameraEdits::resetCustomSpot(model_); });
  spot->addWidget(reset);
  column->addWidget(customSpot_);

  for (QWidget* row : rows_->make(CameraRows::frame(model_))) column->addWidget(row);
  for (QWidget* row : rows_->make(CameraRows::timing(model_))) column->addWidget(row);
  timing_ = rows_->slider(CameraRows::kTiming);
  timing_->setToolTip(QString::fromUtf8(S::kTimingHelp));
  // "In sync" is wider than the sliders' usual readouts; every slider of the panel makes the same
  // room, so that their tracks line up.
  for (const std::string_view label :
       std::initializer_list<std::string_view>{"Size", "Padding", "Border", "Shadow", CameraRows::kTiming})
    if (LabeledSlider* slider = rows_->slider(label); slider && slider->readout())
      slider->readout()->setMinimumWidth(kTimingReadoutWidth);
  smartFraming_ = rows_->toggle(CameraRows::kSmartFraming);
  bubble_ = new Panel(content, QStringLiteral("Camera"));
  stack_->addWidget(bubble_);
}

void CameraInspector::buildMoves() {
  movesOpener_ = new StyledButton(QStringLiteral("Move the camera part-way through…"), GhostButtonStyle{});
  movesOpener_->setSymbol(QStringLiteral("arrow.up.and.down.and.arrow.left.and.right"));
  movesOpener_->setFont(Theme::systemFont(11, QFont::Normal));
  connect(movesOpener_, &QAbstractButton::clicked, this, [this] {
    showsMoves_ = true;
    sync();
  });
  stack_->addWidget(movesOpener_, 0, Qt::AlignLeft);

  QVBoxLayout* column = nullptr;
  QWidget* content = contentColumn(8, &column);
  addMove_ = new QToolButton;
  addMove_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  addMove_->setAutoRaise(true);
  addMove_->setIcon(Symbols::icon(QStringLiteral("plus.circle"), 12, Theme::accent));
  addMove_->setFont(Theme::systemFont(11, QFont::Medium));
  addMove_->setStyleSheet(
      QStringLiteral("QToolButton{color:%1;border:none;padding:2px 0}").arg(Theme::accent.name()));
  connect(addMove_, &QToolButton::clicked, this, [this] { CameraEdits::addMove(model_, preview_); });
  column->addWidget(addMove_, 0, Qt::AlignLeft);
  column->addWidget(caption(qtText(CameraSwitchingState::movesHelp()), 10, Theme::textTertiary));
  moveRows_ = new QWidget;
  auto* rows = new QVBoxLayout(moveRows_);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(4);
  column->addWidget(moveRows_);
  movesPanel_ = new Panel(content, QStringLiteral("Camera moves"));
  stack_->addWidget(movesPanel_);
}

void CameraInspector::buildEffects() {
  namespace S = CameraEffectsState;
  QVBoxLayout* column = nullptr;
  QWidget* content = contentColumn(12, &column);
  for (QWidget* row : rows_->make(CameraRows::tracking(model_))) column->addWidget(row);
  faceTracking_ = rows_->toggle(CameraRows::kFaceTracking);
  faceRow_ = new QWidget;
  auto* face = new QHBoxLayout(faceRow_);
  face->setContentsMargins(0, 0, 0, 0);
  face->setSpacing(8);
  faceProgress_ = jobProgressBar();
  face->addWidget(faceProgress_, 1);
  face->addWidget(caption(QString::fromUtf8(S::kAnalysisText), 10, Theme::textTertiary, false));
  column->addWidget(faceRow_);
  for (QWidget* row : rows_->make(CameraRows::face(model_))) column->addWidget(row);
  faceZoom_ = rows_->slider(CameraRows::kFaceZoom);
  hideWhenSilent_ = rows_->toggle(CameraRows::kHideWhenSilent);
  column->addWidget(divider());
  look_ = menuButton(QString());
  look_->setStyleSheet(QStringLiteral("QToolButton{color:%1;border:none;padding:2px 0}"
                                      "QToolButton::menu-indicator{image:none}")
                           .arg(Theme::text.name()));
  column->addWidget(new InspectorRow(QStringLiteral("Look"), look_));
  for (QWidget* row : rows_->make(CameraRows::look(model_))) column->addWidget(row);
  strength_ = rows_->slider(CameraRows::kStrength);
  column->addWidget(divider());
  auto* cropLabel = caption(QStringLiteral("Crop"), 10, Theme::textSecondary, false);
  cropLabel->setFont(Theme::Typography::caption());
  column->addWidget(cropLabel);
  for (QWidget* row : rows_->make(CameraRows::crop(model_))) column->addWidget(row);
  effects_ = new Panel(content, QStringLiteral("Camera effects"));
  stack_->addWidget(effects_);
}

void CameraInspector::loadLUT() {
  const auto file = files_.chooseFile(this, FileOpenPanel::Kind::cubeLUT);
  if (!file || !model_.document().package.get()) return;
  LutImport::start(model_, *file);
}

void CameraInspector::sync() {
  const auto& project = model_.document().project.get();
  const auto sections = CameraInspectorState::sections(project);
  director_->setVisible(sections.director);
  bubble_->setVisible(sections.bubble);
  effects_->setVisible(sections.effects);
  syncDirector();

  const auto layout = CameraInspectorState::layout(project);
  noCamera_->setVisible(layout.showsNoCamera);
  tiles_->setVisible(layout.showsTiles);
  tiles_->sync();
  hint_->setVisible(layout.showsTiles);
  hint_->setText(qtText(layout.hint));

  const auto bubble = CameraBubbleState::make(project);
  shapeRow_->setEnabled(bubble.shapeEnabled);
  customSpot_->setVisible(bubble.showsCustomSpot);
  smartFraming_->setEnabled(bubble.smartFramingEnabled);
  if (smartFraming_->subtitle()) smartFraming_->subtitle()->setText(qtText(bubble.smartFramingSubtitle));

  const auto effects = CameraEffectsState::make(project, model_.faceTracking().faceAnalysisProgress.get());
  faceRow_->setVisible(effects.showsAnalysis);
  if (effects.analysis) showJobProgress(faceProgress_, effects.analysis);
  faceZoom_->setVisible(effects.showsFaceZoom);
  hideWhenSilent_->setEnabled(effects.hideWhenSilentEnabled);
  if (hideWhenSilent_->subtitle())
    hideWhenSilent_->subtitle()->setText(qtText(effects.hideWhenSilentSubtitle));
  strength_->setVisible(effects.showsStrength);
  look_->setText(qtText(effects.lookLabel));
  syncLookMenu();

  rows_->sync();
  style_->sync();
  syncRows();
}

void CameraInspector::syncDirector() {
  const auto view = CameraInspectorState::director(model_.document().project.get(),
                                                   model_.cameraDirector().cameraDirectorStage.get(),
                                                   model_.cameraDirector().cameraDirectorProgress.get(),
                                                   model_.cameraDirector().lastCameraDirection.get());
  styleText_->setText(qtText(view.description));
  direct_->setVisible(!view.running);
  directorRunning_->setVisible(view.running);
  if (view.running) {
    stage_->setText(qtText(view.stage));
    showJobProgress(directorProgress_, view.progress);
  }
  result_->setVisible(view.resultSummary.has_value());
  result_->setText(qtText(view.resultSummary.value_or("")));
  notes_->setVisible(view.resultNotes.has_value());
  notes_->setText(qtText(view.resultNotes.value_or("")));
}

void CameraInspector::syncLookMenu() {
  QMenu* menu = look_->menu();
  menu->clear();
  bool dividerPlaced = false;
  for (const auto& item : CameraEffectsState::lookMenu(model_.document().project.get())) {
    if (item.kind != CameraEffectsState::LookItem::Kind::preset && !dividerPlaced) {
      menu->addSeparator();
      dividerPlaced = true;
    }
    QAction* action = menu->addAction(qtText(item.label));
    if (item.kind == CameraEffectsState::LookItem::Kind::load) {
      connect(action, &QAction::triggered, this, [this] { loadLUT(); });
    } else {
      const CameraLook look = item.look;
      connect(action, &QAction::triggered, this, [this, look] { CameraEdits::setLook(model_, look); });
    }
  }
}

void CameraInspector::syncRows() {
  const auto& project = model_.document().project.get();
  const bool camera = CameraInspectorState::hasCameraTrack(project);
  const auto switching = CameraSwitchingState::switching(project, preview_.time(), showsSwitching_);
  switchOpener_->setVisible(camera && !switching.showsPanel);
  switchPanel_->setVisible(camera && switching.showsPanel);
  addCue_->setText(qtText(switching.addLabel));
  if (switching.rows != cuesShown_) {
    cuesShown_ = switching.rows;
    clearRows(cueRows_);
    for (const auto& cue : cuesShown_) {
      auto* row = new QWidget(cueRows_);
      auto* line = new QHBoxLayout(row);
      line->setContentsMargins(0, 0, 0, 0);
      line->setSpacing(8);
      auto* time = timeButton(cue.time);
      const double seekTo = cue.seekTo;
      connect(time, &QAbstractButton::clicked, this, [this, seekTo] { preview_.seek(seekTo); });
      line->addWidget(time);
      const UUID id = cue.id;
      const SceneLayout shown = cue.scene;
      auto* scene = FieldMenu::make(choices(CameraSwitchingState::sceneOptions()),
                                    Binding<SceneLayout>{[shown] { return shown; },
                                                         [this, id](const SceneLayout& s) {
                                                           CameraEdits::retargetCue(model_, id, s);
                                                         }});
      // The menu takes what the row has left, so that no placement's name is cut.
      line->addWidget(scene, 1);
      line->addWidget(
          marksSlot({cue.automatic ? markLabel(QStringLiteral("sparkles"), qtText(cue.help)) : nullptr}));
      auto* trash = trashButton();
      connect(trash, &QAbstractButton::clicked, this, [this, id] { CameraEdits::deleteCue(model_, id); });
      line->addWidget(trash);
      cueRows_->layout()->addWidget(row);
    }
  }

  const auto moves = CameraSwitchingState::moves(project, preview_.time(), showsMoves_);
  movesOpener_->setVisible(camera && !moves.showsPanel);
  movesPanel_->setVisible(camera && moves.showsPanel);
  addMove_->setText(qtText(moves.addLabel));
  if (moves.rows != movesShown_) {
    movesShown_ = moves.rows;
    clearRows(moveRows_);
    for (const auto& move : movesShown_) {
      auto* row = new QWidget(moveRows_);
      auto* line = new QHBoxLayout(row);
      line->setContentsMargins(0, 0, 0, 0);
      line->setSpacing(8);
      auto* time = timeButton(move.time);
      const double seekTo = move.seekTo;
      connect(time, &QAbstractButton::clicked, this, [this, seekTo] { preview_.seek(seekTo); });
      line->addWidget(time);
      const UUID id = move.id;
      const CameraPlacement shown = move.placement;
      auto* placement = FieldMenu::make(
          choices(CameraSwitchingState::placementOptions(move.dragged)),
          Binding<CameraPlacement>{
              [shown] { return shown; },
              [this, id](const CameraPlacement& p) { CameraEdits::setMovePlacement(model_, id, p); }});
      line->addWidget(placement, 1);
      line->addWidget(
          marksSlot({move.dragged ? markLabel(QStringLiteral("hand.draw"),
                                              QString::fromUtf8(CameraSwitchingState::kDraggedMoveHelp))
                                  : nullptr,
                     move.automatic ? markLabel(QStringLiteral("sparkles"), QString()) : nullptr}));
      auto* trash = trashButton();
      connect(trash, &QAbstractButton::clicked, this, [this, id] { CameraEdits::deleteMove(model_, id); });
      line->addWidget(trash);
      moveRows_->layout()->addWidget(row);
    }
  }
}

}  // namespace vx
