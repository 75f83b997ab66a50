#include "app/Inspectors/InspectorPane.h"

#include <QVBoxLayout>

#include "app/DesignSystem/ColorPicker.h"
#include "app/DesignSystem/Panel.h"
#include "app/DesignSystem/Theme.h"
#include "app/Inspectors/AudioInspector.h"
#include "app/Inspectors/CameraInspector.h"
#include "app/Inspectors/CanvasInspector.h"
#include "app/Inspectors/ClipInspector.h"
#include "app/Inspectors/CursorInspector.h"
#include "app/Inspectors/FileOpenPanel.h"
#include "app/Inspectors/ImageOpenPanel.h"
#include "app/Inspectors/PrivacyInspector.h"
#include "app/Inspectors/TextInspector.h"
#include "app/Inspectors/TranscriptInspector.h"
#include "app/Inspectors/ZoomInspector.h"
#include "app/Model/EditorPreview.h"
#include "app/Model/InspectorLayout.h"
#include "app/Panels/MagicPanel.h"
#include "appmodel/AppModel.h"
#include "appmodel/OpenDocument.h"

namespace vx {

InspectorPane::InspectorPane(AppModel& model, EditorPreview& preview, Binding<EditorTool> tool,
                             QWidget* parent)
    : InspectorPane(model, preview, std::move(tool), InspectorServices{}, {}, parent) {}

InspectorPane::InspectorPane(AppModel& model, EditorPreview& preview, Binding<EditorTool> tool,
                             InspectorServices services, WallpaperListing::Lister wallpapers, QWidget* parent)
    : QScrollArea(parent),
      model_(model),
      preview_(preview),
      tool_(std::move(tool)),
      services_(services),
      wallpapers_(std::move(wallpapers)) {
  if (!services_.colours) {
    ownColours_ = std::make_unique<DialogColorPicker>();
    services_.colours = ownColours_.get();
  }
  if (!services_.images) {
    ownImages_ = std::make_unique<FileDialogImagePanel>();
    services_.images = ownImages_.get();
  }
  if (!services_.files) {
    ownFiles_ = std::make_unique<FileDialogOpenPanel>();
    services_.files = ownFiles_.get();
  }
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setFrameShape(QFrame::NoFrame);
  setWidgetResizable(true);
  QPalette colours = palette();
  colours.setColor(QPalette::Window, Theme::canvas);
  setPalette(colours);
  setAutoFillBackground(true);
  viewport()->setAutoFillBackground(true);
  viewport()->setPalette(colours);

  auto* content = new QWidget;
  content->setAutoFillBackground(false);
  stack_ = new QVBoxLayout(content);
  stack_->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
  stack_->setSpacing(InspectorLayout::kPanelSpacing);
  // The inspector keeps its own height at the top; the rest goes to the stretch. An alignment of
  // the layout instead would give it the height of its size hint, measured at a wider width, and
  // cut the last lines of wrapped texts.
  stack_->addStretch(1);
  setWidget(content);

  lastTool_ = tool_.get();
  selection_ = model.document().selection.subscribe([this](const auto&) { followSelection(); });
  showInspector(InspectorRouting::choose(model.document().selection.get(), *lastTool_));
}

InspectorPane::~InspectorPane() {
  selection_.reset();
  if (inspector_ != canvas_) delete inspector_;
  delete canvas_;
}

void InspectorPane::toolDidChange() {
  const EditorTool now = tool_.get();
  const auto change = InspectorRouting::toolChanged(lastTool_, now, model_.document().selection.get());
  if (lastTool_ && *lastTool_ == now) return;
  lastTool_ = now;
  if (change.clearsSelection) model_.document().selection.set(EditorSelection::none());
  if (change.endsCropEditing) preview_.setEditingCrop(false);
  followSelection();
}

void InspectorPane::followSelection() {
  const auto choice =
      InspectorRouting::choose(model_.document().selection.get(), lastTool_.value_or(tool_.get()));
  if (choice != shown_ || !inspector_) showInspector(choice);
}

void InspectorPane::showInspector(const InspectorRouting::Choice& choice) {
  using InspectorRouting::Inspector;
  shown_ = choice;
  if (inspector_) {
    // The old inspector may be what asked for the change (its "Done" or "Delete" button), so it
    // goes once its event has been handled.
    stack_->removeWidget(inspector_);
    inspector_->hide();
    if (inspector_ == canvas_)
      canvas_->setShowing(false);
    else
      inspector_->deleteLater();
  }
  switch (choice.inspector) {
    case Inspector::clip:
      inspector_ = new ClipInspector(model_.document(), preview_, *choice.clipID);
      break;
    case Inspector::canvas:
      if (canvas_)
        canvas_->setShowing(true);
      else
        canvas_ = new CanvasInspector(model_, preview_, *services_.colours, *services_.images, wallpapers_);
      inspector_ = canvas_;
      break;
    case Inspector::cursor:
      inspector_ = new CursorInspector(model_, *services_.colours);
      break;
    case Inspector::zoom:
      inspector_ = new ZoomInspector(model_.document(), preview_);
      break;
    case Inspector::polish:
      inspector_ = new MagicPanel(model_);
      break;
    case Inspector::transcript:
      inspector_ = new TranscriptInspector(model_, preview_, *services_.colours);
      break;
    case Inspector::camera:
      inspector_ = new CameraInspector(model_, preview_, *services_.files);
      break;
    case Inspector::text:
      inspector_ = new TextInspector(model_.document(), preview_, *services_.colours);
      break;
    case Inspector::audio:
      inspector_ = new AudioInspector(model_, *services_.files);
      break;
    case Inspector::privacy:
      inspector_ = new PrivacyInspector(model_, preview_);
      break;
  }
  stack_->insertWidget(0, inspector_);
  // A new widget shows with its layout; the kept one was hidden by hand.
  if (inspector_ == canvas_) canvas_->show();
}

}  // namespace vx
