#include "app/Editor/EditorView.h"

#include <QDialog>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

#include "app/DesignSystem/Alerter.h"
#include "app/DesignSystem/Surface.h"
#include "app/DesignSystem/Theme.h"
#include "app/Editor/CommandMenu.h"
#include "app/Editor/EditorCommands.h"
#include "app/Editor/EditorKeyFilter.h"
#include "app/Editor/EditorLayout.h"
#include "app/Editor/EditorPanes.h"
#include "app/Editor/EditorToolbar.h"
#include "app/Editor/FileClipboard.h"
#include "app/Editor/FolderIcon.h"
#include "app/Editor/ProjectIcon.h"
#include "app/Editor/ReadySheet.h"
#include "app/Editor/SaveDialogs.h"
#include "app/Editor/ToolRail.h"
#include "app/Editor/UnsavedRecordingPrompt.h"
#include "app/Model/FolderOpening.h"
#include "app/Model/SheetOpening.h"
#include "app/Preview/ApplicationPreview.h"
#include "app/Preview/PreviewController.h"
#include "app/Preview/PreviewPane.h"
#include "app/Recorder/RecorderController.h"
#include "appmodel/AppModel.h"
#include "appmodel/CameraDirectorJob.h"
#include "appmodel/Messages.h"
#include "appmodel/OpenDocument.h"
#include "appmodel/ProjectFiles.h"
#include "appmodel/SensitiveScanJob.h"

namespace vx {

namespace {

// The divider under the toolbar and above the timeline.
class EditorDivider : public QWidget {
 public:
  explicit EditorDivider(QWidget* parent) : QWidget(parent) { setFixedHeight(1); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), Theme::stroke);
  }
};

// The command palette's layer over the whole editor: a dimmed backdrop that closes it when
// clicked, with the palette near its top.
class PaletteLayer : public QWidget {
 public:
  PaletteLayer(std::function<void()> close, QWidget* parent) : QWidget(parent), close_(std::move(close)) {
    setObjectName(QStringLiteral("paletteLayer"));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), Theme::rgb(0, 0, 0, EditorLayout::kPaletteBackdrop));
  }
  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton && close_) close_();
  }

 private:
  std::function<void()> close_;
};

QImage imageOf(const PixelBuffer& picture) {
  const QImage view(picture.bytes.data(), picture.width, picture.height, picture.bytesPerRow,
                    QImage::Format_ARGB32_Premultiplied);
  return view.copy();
}

}  // namespace

// The area below the toolbar, measured and laid out by the editor.
class EditorView::Body : public QWidget {
 public:
  Body(EditorView* editor) : QWidget(editor), editor_(editor) { setObjectName(QStringLiteral("editorBody")); }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    editor_->layoutBody();
  }
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), Theme::canvas);
  }

 private:
  EditorView* editor_;
};

EditorView::EditorView(AppModel& model, QWidget* parent) : EditorView(model, Services{}, parent) {}

EditorView::EditorView(AppModel& model, Services services, QWidget* parent)
    : QWidget(parent),
      model_(model),
      services_(std::move(services)),
      tool_(EditorTools::startingTool(model.launchArgument(EditorTools::kToolArgument))),
      showsInspector_(model.launchArgument(EditorTools::kToolArgument).has_value()),
      inspectorShown_(this, Theme::Motion::panel(), 1, [this] { layoutBody(); }) {
  setObjectName(QStringLiteral("editorView"));
  if (!services_.makeController) {
    MainQueue* queue = model_.mainHandoff().queue;
    services_.makeController = [queue] { return makeApplicationPreviewController(*queue); };
  }
  ExportSheet::Desktop& d = services_.exportDesktop;
  if (!d.chooseFile) d.chooseFile = SaveDialogs::chooseExportFile;
  if (!d.reveal) {
    d.reveal = [toMain = model_.mainHandoff(), &messages = model_.messages()](
                   const std::filesystem::path& file) { FolderOpening::reveal(toMain, messages, file); };
  }
  if (!d.copy) d.copy = FileClipboard::copy;
  if (!services_.chooseShareFile) services_.chooseShareFile = SaveDialogs::chooseShareFile;
  if (!services_.showRecorderBar) services_.showRecorderBar = [] { RecorderController::shared().showBar(); };
  if (!services_.folderIcon) services_.folderIcon = &FolderIcon::gio();
  controller_ = services_.makeController();
  controller_->follow(model_);
  build();

  subscriptions_.push_back(
      model_.projectFiles().projectOpens.subscribe([this](std::int64_t) { projectOpened(); }));
  subscriptions_.push_back(model_.document().project.subscribe([this](const auto&) { projectChanged(); }));
  subscriptions_.push_back(model_.document().selection.subscribe([this](const auto&) { followSelection(); }));
  subscriptions_.push_back(model_.showsReadySheet.subscribe([this](bool) { followReadySheet(); }));
  subscriptions_.push_back(model_.playPauseRequests.subscribe([this](std::int64_t) { togglePlayback(); }));
  subscriptions_.push_back(model_.exportRequests.subscribe([this](std::int64_t) { openExport(); }));
  // The palette's table follows what it reads while the palette is shown.
  auto commandsChanged = [this](const auto&) { rebuildCommands(); };
  subscriptions_.push_back(model_.document().undoStack.subscribe(commandsChanged));
  subscriptions_.push_back(model_.document().redoStack.subscribe(commandsChanged));
  subscriptions_.push_back(model_.cameraDirector().cameraDirectorTask.subscribe(commandsChanged));
  subscriptions_.push_back(model_.sensitiveScan().redactionTask.subscribe(commandsChanged));
  subscriptions_.push_back(controller_->observeTime([this](double) { rebuildCommands(); }));

  auto* palette = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_K), this);
  connect(palette, &QShortcut::activated, this, [this] { toggleCommands(); });
  auto* exporting = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_E), this);
  connect(exporting, &QShortcut::activated, this, [this] { openExport(); });
  auto* recording = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N), this);
  connect(recording, &QShortcut::activated, this, [this] { newRecording(); });

  loadProject();
  followReadySheet();
}

EditorView::~EditorView() {
  // The model no longer asks this editor for the icon; the preview stops and drops its loader.
  model_.projectFiles().refreshProjectIcon.set({});
  keys_.reset();
  if (controller_) controller_->unload();
  if (exportSheet_) delete exportSheet_.data();
  if (readySheet_) delete readySheet_.data();
  if (voiceover_) delete voiceover_.data();
}

void EditorView::build() {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  toolbar_ = new EditorToolbar(model_,
                               {.back = [this] { backToRecording(); },
                                .newRecording = [this] { newRecording(); },
                                .toggleInspector = [this] { setShowsInspector(!showsInspector_); },
                                .voiceover = [this] { openVoiceover(); },
                                .exportSheet = [this] { openExport(); }},
                               this);
  column->addWidget(toolbar_);
  column->addWidget(new EditorDivider(this));
  body_ = new Body(this);
  column->addWidget(body_, 1);

  Binding<EditorTool> tool{[this] { return tool_; }, [this](const EditorTool& t) { setTool(t, true); }};
  inspector_ = EditorPanes::inspector(model_, *controller_, tool, body_);
  new Hairline(inspector_, Edge::trailing);
  preview_ = new PreviewPane(model_, *controller_, tool_, [this](EditorTool t) { setTool(t, false); }, body_);
  timeline_ = EditorPanes::timeline(model_, *controller_, body_);
  timeline_->setParent(body_);
  EditorPanes::onTimelineWantedHeightChange(timeline_, [this] { layoutBody(); });
  new EditorDivider(body_);
  rail_ = new ToolRail(tool, [this] { reselect(); }, body_);
  inspectorShown_.jumpTo(EditorLayout::showsInspector(width_, showsInspector_) ? 1 : 0);
}

double EditorView::railWidth() const { return EditorLayout::railWidth(width_); }

bool EditorView::inspectorShown() const { return EditorLayout::showsInspector(width_, showsInspector_); }

double EditorView::timelineHeight() const {
  const auto& project = *model_.document().project;
  return EditorLayout::timelineHeight(width_, height_, showsInspector_,
                                      project ? std::optional<Size2>(project->export_.size) : std::nullopt,
                                      EditorPanes::timelineWantedHeight(timeline_));
}

void EditorView::layoutBody() {
  if (!body_) return;
  width_ = body_->width();
  height_ = body_->height();
  const bool shown = inspectorShown();
  if ((shown ? 1.0 : 0.0) != inspectorShown_.target()) inspectorShown_.animateTo(shown ? 1 : 0);
  const double rail = railWidth();
  const double inspectorWidth = std::clamp(EditorLayout::kInspectorShare * width_, EditorLayout::kInspectorMin,
                                           EditorLayout::kInspectorMax);
  const double presence = std::clamp(inspectorShown_.value(), 0.0, 1.0);
  const double shownWidth = inspectorWidth * presence;
  rail_->setGeometry(0, 0, static_cast<int>(rail), static_cast<int>(height_));
  // Slides in from its leading edge, under the rail.
  inspector_->setGeometry(static_cast<int>(std::lround(rail - inspectorWidth + shownWidth)), 0,
                          static_cast<int>(std::lround(inspectorWidth)), static_cast<int>(height_));
  inspector_->setVisible(presence > 0);
  rail_->raise();
  const int left = static_cast<int>(std::lround(rail + shownWidth));
  const int columnWidth = std::max(0, static_cast<int>(width_) - left);
  const int timeline = static_cast<int>(std::lround(timelineHeight()));
  const int previewHeight = std::max(0, static_cast<int>(height_) - timeline - 1);
  preview_->setGeometry(left, 0, columnWidth, previewHeight);
  for (QWidget* child : body_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (dynamic_cast<EditorDivider*>(child)) child->setGeometry(left, previewHeight, columnWidth, 1);
  }
  timeline_->setGeometry(left, previewHeight + 1, columnWidth, timeline);
  toolbar_->setInspectorState(EditorLayout::foldsInspector(width_), showsInspector_);
}

void EditorView::setTool(EditorTool tool, bool animated) {
  if (tool == tool_) return;
  tool_ = tool;
  toolChanged();
  rail_->sync(animated);
}

void EditorView::toolChanged() {
  EditorPanes::toolChanged(inspector_);
  preview_->setTool(tool_);
  // In a narrow window a new tool brings its inspector.
  if (EditorLayout::foldsInspector(width_)) setShowsInspector(true);
  rebuildCommands();
}

void EditorView::reselect() {
  if (EditorLayout::foldsInspector(width_)) setShowsInspector(!showsInspector_);
}

void EditorView::setShowsInspector(bool shows) {
  if (showsInspector_ == shows) return;
  showsInspector_ = shows;
  layoutBody();
}

// --- Following the model ---

void EditorView::projectChanged() {
  const auto& project = *model_.document().project;
  const std::optional<UUID> id = project ? std::optional<UUID>(project->id) : std::nullopt;
  if (id != loadedID_ || openPending_) {
    loadProject();
  }
  layoutBody();
  rebuildCommands();
}

// An open may bring the document shown already (the package opened again, its recording put back
// or replaced) or an equal one in another package (a copy): the preview reads it afresh all the
// same, as the model has. Its document follows at once, or not at all when it is equal.
void EditorView::projectOpened() {
  openPending_ = true;
  QTimer::singleShot(0, this, [this] {
    if (openPending_) loadProject();
  });
}

void EditorView::loadProject() {
  openPending_ = false;
  const auto& project = *model_.document().project;
  loadedID_ = project ? std::optional<UUID>(project->id) : std::nullopt;
  // A newer project supersedes a load still under way.
  const std::uint64_t generation = ++loadGeneration_;
  if (!project || !model_.document().package.get()) return;
  const ProjectPackage package = *model_.document().package.get();
  const double start = *model_.document().playhead;
  PreviewController* controller = controller_.get();
  AppModel* model = &model_;
  FolderIcon* folderIcon = services_.folderIcon;
  // The package is read when the icon is drawn, not now: keeping a new recording moves it out of
  // the folder of unsaved recordings while the editor stays open.
  model_.projectFiles().refreshProjectIcon.set([controller, folderIcon, model] {
    if (!model->document().package.get()) return;
    if (const auto snapshot = controller->snapshot(); snapshot && snapshot->isValid())
      ProjectIcon::set(imageOf(*snapshot), model->document().package.get()->url, *folderIcon);
  });
  ++loads_;
  QPointer<EditorView> self(this);
  controller_->load(*project, package, [self, generation, controller, start] {
    if (!self || self->loadGeneration_ != generation) return;
    if (start > 0) controller->seek(start);
  });
}

void EditorView::followSelection() {
  const auto& project = *model_.document().project;
  if (const auto owner = EditorTools::owning(*model_.document().selection, project ? &*project : nullptr))
    setTool(*owner, true);
}

void EditorView::followReadySheet() {
  if (!*model_.showsReadySheet) {
    if (readySheet_) readySheet_->close();
    return;
  }
  if (readySheet_) return;
  auto* sheet = new ReadySheet(model_, [this] {
    // The sheet has gone; the video plays from its first frame.
    controller_->seek(0);
    controller_->play();
    model_.document().isPlaying.set(controller_->isPlaying());
  }, window());
  sheet->setAttribute(Qt::WA_DeleteOnClose);
  connect(sheet, &QDialog::finished, this, [this] { model_.showsReadySheet.set(false); });
  readySheet_ = sheet;
  SheetOpening::openOnShownWindow(sheet);
}

void EditorView::togglePlayback() {
  if (controller_->isPlaying()) {
    controller_->pause();
  } else {
    controller_->play();
  }
  model_.document().isPlaying.set(controller_->isPlaying());
}

// --- Sheets and the palette ---

void EditorView::openExport() {
  if (exportSheet_) {
    exportSheet_->raise();
    return;
  }
  auto* sheet = new ExportSheet(model_, services_.exportDesktop, window());
  sheet->setAttribute(Qt::WA_DeleteOnClose);
  exportSheet_ = sheet;
  SheetOpening::openOnShownWindow(sheet);
}

void EditorView::openVoiceover() {
  if (voiceover_) return;
  voiceover_ = EditorPanes::voiceover(model_, window());
  voiceover_->open();
}

void EditorView::toggleCommands() {
  if (palette_) {
    closeCommands();
    return;
  }
  auto* layer = new PaletteLayer([this] { closeCommands(); }, this);
  layer->setGeometry(rect());
  auto* menu = new CommandMenu({}, [this] { closeCommands(); }, layer);
  palette_ = layer;
  menu_ = menu;
  rebuildCommands();
  menu->move((width() - CommandMenu::kWidth) / 2, static_cast<int>(EditorLayout::kPaletteOffset));
  layer->show();
  layer->raise();
  menu->show();
  menu->searchField()->setFocus(Qt::OtherFocusReason);
}

void EditorView::closeCommands() {
  if (!palette_) return;
  QWidget* layer = palette_.data();
  palette_ = nullptr;
  menu_ = nullptr;
  layer->hide();
  layer->deleteLater();
}

void EditorView::rebuildCommands() {
  if (!menu_) return;
  menu_->setCommands(EditorCommands::table(
      {.model = &model_,
       .playhead = controller_->time(),
       .selectTool = [this](EditorTool t) { setTool(t, false); },
       .openExport = [this] { openExport(); },
       .step = [this](int frames) { controller_->step(frames); },
       .editCrop = [this] { controller_->setEditingCrop(true); },
       .chooseShareFile = [this](const std::string& name) {
         return services_.chooseShareFile(window(), QString::fromStdString(name));
       }}));
}

// --- Leaving ---

Alerter& EditorView::alerter() {
  if (services_.alerter) return *services_.alerter;
  if (!ownAlerter_) ownAlerter_ = std::make_unique<MessageBoxAlerter>();
  return *ownAlerter_;
}

void EditorView::leave(std::function<void()> then) {
  UnsavedRecordingPrompt::guardLeaving(model_, alerter(), window(), nullptr, std::move(then));
}

void EditorView::backToRecording() {
  QPointer<EditorView> self(this);
  leave([self] {
    if (!self) return;
    self->model_.projectFiles().rememberPlace();
    self->controller_->unload();
    if (*self->model_.route != Route::recorder) self->model_.route.set(Route::recorder);
  });
}

void EditorView::newRecording() {
  QPointer<EditorView> self(this);
  leave([self] {
    if (!self) return;
    // The place is remembered here too, before the preview lets go of its frames.
    self->model_.projectFiles().rememberPlace();
    self->controller_->unload();
    auto showBar = self->services_.showRecorderBar;
    if (*self->model_.route != Route::recorder) self->model_.route.set(Route::recorder);
    if (showBar) showBar();
  });
}

// --- Qt ---

void EditorView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (palette_) {
    palette_->setGeometry(rect());
    if (menu_) menu_->move((width() - CommandMenu::kWidth) / 2, static_cast<int>(EditorLayout::kPaletteOffset));
  }
}

void EditorView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (!keys_) {
    keys_ = std::make_unique<EditorKeyFilter>(EditorKeyFilter::Target{
        .model = &model_,
        .editor = this,
        .paletteShown = [this] { return !palette_.isNull(); },
        .step = [this](int frames) { controller_->step(frames); }});
  }
  layoutBody();
}

void EditorView::hideEvent(QHideEvent* event) {
  keys_.reset();
  QWidget::hideEvent(event);
}

void EditorView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Theme::canvas);
}

}  // namespace vx
