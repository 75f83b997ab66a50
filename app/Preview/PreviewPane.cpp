#include "app/Preview/PreviewPane.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QVBoxLayout>

#include "app/DesignSystem/EmptyStateView.h"
#include "app/DesignSystem/Theme.h"
#include "app/Preview/CanvasOverlay.h"
#include "app/Preview/GLPreviewView.h"
#include "app/Preview/PreviewController.h"
#include "app/Preview/PreviewToolbar.h"
#include "app/Preview/TransportBar.h"
#include "appmodel/AppModel.h"
#include "appmodel/OpenDocument.h"

namespace vx {

namespace {

constexpr const char* kCantPlayTitle = "Can't play this project";
constexpr const char* kCantPlaySymbol = "exclamationmark.triangle";

double screenScaleForPreview() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->devicePixelRatio() : PreviewPaneLayout::kScaleWithoutScreen;
}

}  // namespace

PreviewPane::PreviewPane(AppModel& model, PreviewController& controller, EditorTool tool,
                         std::function<void(EditorTool)> selectTool, QWidget* parent)
    : QWidget(parent), model_(model), controller_(controller), tool_(tool), selectTool_(std::move(selectTool)) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  stage_ = new QWidget(this);
  stage_->setMinimumHeight(static_cast<int>(PreviewPaneLayout::kMinimumStageHeight));
  stage_->installEventFilter(this);
  column->addWidget(stage_, 1);
  view_ = new GLPreviewView(controller_, stage_);
  view_->setCornerRadius(PreviewPaneLayout::kCornerRadius);
  overlay_ = new CanvasOverlay(model_, controller_, tool_, stage_);
  toolbar_ = new PreviewToolbar(model_, controller_, selectTool_, stage_);
  transport_ = new TransportBar(model_.document(), controller_, this);
  column->addWidget(transport_, 0);
  subscriptions_.push_back(controller_.observeIsPlaying([this](bool) { layoutStage(); }));
  subscriptions_.push_back(controller_.observeLoadError([this](const auto&) { showLoadError(); }));
  subscriptions_.push_back(model_.document().project.subscribe([this](const auto&) { layoutStage(); }));
  showLoadError();
}

void PreviewPane::setTool(EditorTool tool) {
  tool_ = tool;
  overlay_->setTool(tool);
}

QRectF PreviewPane::canvasBox() const {
  const Size2* size =
      model_.document().project.get() ? &model_.document().project.get()->export_.size : nullptr;
  const auto box = PreviewPaneLayout::fittedCanvas(stage_->width(), stage_->height(), PreviewPaneLayout::canvasSize(size));
  return {(stage_->width() - box.width) / 2, (stage_->height() - box.height) / 2, box.width, box.height};
}

void PreviewPane::layoutStage() {
  const QRectF box = canvasBox();
  view_->setGeometry(box.toAlignedRect());
  overlay_->setGeometry(box.toAlignedRect());
  overlay_->setVisible(!controller_.loadError());
  const PreviewPaneLayout::Box reported{box.width(), box.height()};
  if (isVisible() && !(reported == reportedBox_)) {
    reportedBox_ = reported;
    controller_.setPreviewSize(box.width(), box.height(), screenScaleForPreview());
  }
  if (error_) error_->setGeometry(stage_->rect());
  toolbar_->setVisible(!controller_.loadError() && !controller_.isPlaying());
  toolbar_->adjustSize();
  const double padding = PreviewPaneLayout::toolbarTrailingPadding(stage_->width(), box.width());
  toolbar_->move(static_cast<int>(stage_->width() - padding - toolbar_->width()),
                 (stage_->height() - toolbar_->height()) / 2);
  // The editing layer and the toolbar lie over everything else on the stage. Raising a widget
  // repaints all under it (the whole canvas for the layer), so only when they are not on top.
  const QObjectList& onStage = stage_->children();
  if (onStage.size() < 2 || onStage[onStage.size() - 2] != overlay_ || onStage.back() != toolbar_) {
    overlay_->raise();
    toolbar_->raise();
  }
  const StageLook look{box, !controller_.loadError() && !view_->isHidden()};
  if (look == stageLook_) return;
  stageLook_ = look;
  stage_->update();
}

void PreviewPane::showLoadError() {
  const auto& message = controller_.loadError();
  delete error_;
  error_ = nullptr;
  if (message) {
    error_ = new EmptyStateView(kCantPlaySymbol, kCantPlayTitle, QString::fromStdString(*message), std::nullopt, {},
                                stage_);
    error_->setGeometry(stage_->rect());
    error_->show();
  }
  view_->setVisible(!message);
  layoutStage();
}

void PreviewPane::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  layoutStage();
}

void PreviewPane::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  layoutStage();
}

bool PreviewPane::eventFilter(QObject* watched, QEvent* event) {
  if (watched == stage_) {
    if (event->type() == QEvent::Paint) {
      paintStage(stage_);
      return true;
    }
    if (event->type() == QEvent::Resize) layoutStage();
  }
  return QWidget::eventFilter(watched, event);
}

void PreviewPane::paintStage(QWidget* stage) {
  // The preview repaints with every new picture and the stage shows through its rounded corners:
  // the stage is drawn once for its look and size, and copied where it shows again.
  const double scale = stage->devicePixelRatioF();
  const QSize pixels = stage->size() * scale;
  if (stagePicture_.size() != pixels || stagePicture_.devicePixelRatio() != scale ||
      stagePictureLook_ != stageLook_) {
    stagePicture_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    stagePicture_.setDevicePixelRatio(scale);
    stagePictureLook_ = stageLook_;
    QPainter picture(&stagePicture_);
    drawStage(picture, stage->rect());
  }
  QPainter painter(stage);
  painter.drawImage(QPointF(0, 0), stagePicture_);
}

void PreviewPane::drawStage(QPainter& painter, const QRect& stage) const {
  painter.fillRect(stage, Theme::canvas);
  if (controller_.loadError() || !view_->isVisible()) return;
  const QRectF box = canvasBox();
  if (box.isEmpty()) return;
  // A soft shadow below the canvas, built from widening translucent rounded rectangles.
  painter.setRenderHint(QPainter::Antialiasing, true);
  const QRectF shadow = box.translated(0, PreviewPaneLayout::kShadowOffsetY);
  constexpr int steps = 9;
  for (int i = steps; i >= 1; --i) {
    const double spread = PreviewPaneLayout::kShadowBlur * i / steps;
    QPainterPath path;
    path.addRoundedRect(shadow.adjusted(-spread, -spread, spread, spread), PreviewPaneLayout::kCornerRadius + spread,
                        PreviewPaneLayout::kCornerRadius + spread);
    painter.fillPath(path, QColor(0, 0, 0, static_cast<int>(255 * PreviewPaneLayout::kShadowOpacity / steps)));
  }
}

}  // namespace vx
