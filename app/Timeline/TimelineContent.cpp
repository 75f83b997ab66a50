#include "app/Timeline/TimelineContent.h"

#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QToolTip>
#include <cmath>
#include <utility>

#include "app/DesignSystem/MenuHover.h"
#include "app/DesignSystem/Symbols.h"
#include "app/DesignSystem/Theme.h"
#include "app/Model/EditorPreview.h"
#include "app/Timeline/LaneChanges.h"
#include "app/Timeline/LaneMenus.h"
#include "app/Timeline/LaneReducers.h"
#include "app/Timeline/ShotPickerPopup.h"
#include "app/Timeline/TimelineActions.h"
#include "app/Timeline/TimelineBlocks.h"
#include "app/Timeline/TimelineLabels.h"
#include "app/Timeline/TimelinePainter.h"
#include "appmodel/AppModel.h"
#include "appmodel/CameraDirectorJob.h"
#include "appmodel/OpenDocument.h"

namespace vx {

namespace {

namespace A = TimelineActionKinds;

Qt::CursorShape cursorShape(TimelineCursor cursor) {
  switch (cursor) {
    case TimelineCursor::openHand:
      return Qt::OpenHandCursor;
    case TimelineCursor::closedHand:
      return Qt::ClosedHandCursor;
    case TimelineCursor::resizeLeftRight:
      return Qt::SizeHorCursor;
    case TimelineCursor::arrow:
      return Qt::ArrowCursor;
  }
  return Qt::ArrowCursor;
}

bool isMovable(ItemKind kind) {
  return kind == ItemKind::zoom || kind == ItemKind::overlay || kind == ItemKind::region ||
         kind == ItemKind::caption || kind == ItemKind::audioClip;
}

}  // namespace

TimelineContent::TimelineContent(AppModel& model, EditorPreview& preview, QWidget* parent)
    : QWidget(parent), model_(model), preview_(preview) {
  setMouseTracking(true);
  setAttribute(Qt::WA_OpaquePaintEvent);
  subscriptions_.push_back(model_.document().project.subscribe([this](const auto&) { relayout(); }));
  subscriptions_.push_back(model_.document().selection.subscribe([this](const auto&) {
    invalidateLanes();
    update();
  }));
  subscriptions_.push_back(model_.cameraDirector().cameraDirectorTask.subscribe([this](const auto&) {
    invalidateLanes();
    update();
  }));
  subscriptions_.push_back(preview_.observeTime([this](double t) { followPlayhead(t); }));
  subscriptions_.push_back(preview_.observeIsPlaying([this](bool playing) {
    if (playing) scrub_.playbackStarted();
  }));
  relayout();
}

TimelineContent::~TimelineContent() {
  if (picker_) picker_->disconnect(this);
}

ShotPickerPopup* TimelineContent::shotPicker() const { return picker_; }

const DemoProject* TimelineContent::project() const {
  return model_.document().project->has_value() ? &**model_.document().project : nullptr;
}

const LaneModel& TimelineContent::lanes() const {
  if (!lanes_) buildLanes(nullptr);
  return *lanes_;
}

void TimelineContent::buildLanes(LaneReuse* reuse) const {
  const bool directing = model_.cameraDirector().cameraDirectorTask.get() != nullptr;
  lanes_ = LaneModels::build(project(), *model_.document().selection, drags_, geometry_, directing, reuse);
  builtFrom_ = LaneInputs::of(project(), *model_.document().selection, drags_, geometry_, directing);
}

void TimelineContent::invalidateLanes() { lanes_.reset(); }

void TimelineContent::setArea(double width, double zoomFactor) {
  if (width == areaWidth_ && zoomFactor == zoomFactor_) return;
  areaWidth_ = width;
  zoomFactor_ = zoomFactor;
  relayout();
}

double TimelineContent::lanesX(double x) const {
  // Over a label column scrolled along, a click means the first time in view.
  return labelLeft_ > 0 ? std::max(x, labelLeft_ + TimelineGeometry::kGutter) : x;
}

void TimelineContent::setLabelLeft(double x) {
  if (x == labelLeft_) return;
  const int column = static_cast<int>(std::ceil(TimelineGeometry::kGutter)) + 1;
  update(QRect(static_cast<int>(std::floor(labelLeft_)), 0, column, height()));
  labelLeft_ = x;
  update(QRect(static_cast<int>(std::floor(labelLeft_)), 0, column, height()));
}

void TimelineContent::setRulerShift(double y) {
  if (y == rulerShift_) return;
  const auto band = [this] {
    const int bottom = static_cast<int>(std::ceil(rulerShift_ + TimelinePainter::rulerBandHeight(lanes())));
    return QRect(0, static_cast<int>(std::floor(rulerShift_)), width(), bottom - static_cast<int>(rulerShift_) + 1);
  };
  update(band());
  rulerShift_ = y;
  update(band());
}

void TimelineContent::relayout() {
  geometry_ = TimelineGeometry::make(project(), areaWidth_ > 0 ? std::optional<double>(areaWidth_) : std::nullopt,
                                     zoomFactor_);
  std::optional<LaneModel> before = std::exchange(lanes_, std::nullopt);
  // The rows the edit did not touch move over from the lanes before; the rest are built again.
  std::vector<std::uint8_t> kept;
  if (before && builtFrom_) {
    LaneReuse reuse{*before, *builtFrom_, {}};
    buildLanes(&reuse);
    kept = std::move(reuse.kept);
  }
  apply(scrub_.fit(project(), geometry_));
  const double playheadBefore =
      std::exchange(playheadX_, LaneModels::playheadX(project(), geometry_, preview_.time()));
  const QSize size(static_cast<int>(std::ceil(geometry_.contentWidth())),
                   static_cast<int>(std::ceil(lanes().height)));
  const bool resized = size != this->size();
  resize(size);
  if (lanes().filledHeight != filledHeight_) {
    filledHeight_ = lanes().filledHeight;
    if (onFilledHeightChange) onFilledHeightChange();
  }
  // An edit of one part of an hour repaints that part: what it changed, and the playhead if it moved.
  const auto changed = before && !resized ? LaneChanges::changedAreas(*before, lanes(), kept) : std::nullopt;
  if (!changed) {
    // A new scale (a trim changes the length the lanes fit) moves every item, not the rows' names.
    if (before && !resized && LaneChanges::sameLabelColumn(*before, lanes())) return updateBesideLabels();
    return update();
  }
  for (const ItemRect& area : *changed) {
    update(QRectF(area.x, area.y, area.width, area.height).toAlignedRect());
  }
  if (std::abs(playheadBefore - playheadX_) >= 0.01) {
    update(PlayheadLine::strip(playheadBefore, height()));
    update(PlayheadLine::strip(playheadX_, height()));
  }
}

void TimelineContent::updateBesideLabels() {
  const int left = static_cast<int>(std::floor(labelLeft_));
  const int right = static_cast<int>(std::ceil(labelLeft_ + TimelineGeometry::kGutter));
  if (left > 0) update(QRect(0, 0, left, height()));
  update(QRect(right, 0, width() - right, height()));
}

void TimelineContent::perform(const TimelineAction& action) {
  apply(TimelineActions::perform(model_, action, preview_.time()));
}

void TimelineContent::apply(const ScrubEffect& effect) {
  if (effect.isScrubbing) preview_.setScrubbing(*effect.isScrubbing);
  if (effect.seek) preview_.seek(*effect.seek);
}

void TimelineContent::apply(const PreviewRequest& request) {
  if (request.seek) preview_.seek(*request.seek);
}

void TimelineContent::followPlayhead(double time) {
  const double x = LaneModels::playheadX(project(), geometry_, time);
  if (std::abs(x - playheadX_) < 0.01) return;
  const int h = height();
  update(PlayheadLine::strip(playheadX_, h));
  update(PlayheadLine::strip(x, h));
  playheadX_ = x;
}

void TimelineContent::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  // The event's region already bounds the painter; each of several rectangles is painted apart,
  // within its own clip, so that a shape across two of them is not blended twice.
  const bool several = event->region().rectCount() > 1;
  for (const QRect& rect : event->region()) {
    painted_.push_back(rect);
    painter.save();
    if (several) painter.setClipRect(rect);
    TimelinePainter::paint(painter, lanes(), drags_, rect, playheadX_, labelLeft_, rulerShift_, &keptPictures_);
    painter.restore();
  }
}

void TimelineContent::setHoveredBlock(std::optional<UUID> id) {
  if (drags_.hoveredBlock == id) return;
  drags_.hoveredBlock = id;
  // Only the handles change, and the painter reads them from the records.
  update();
}

void TimelineContent::refreshCursor() {
  std::optional<ItemKind> kind;
  HitPart part = HitPart::body;
  if (hovered_) {
    kind = hovered_->kind;
    part = hovered_->part;
  }
  if (press_ && press_->started) {
    kind = press_->item.kind;
    part = press_->hit.part;
  }
  cursor_ = timelineCursor(kind, part, drags_);
  setCursor(cursorShape(cursor_));
}

void TimelineContent::updateHover(QPointF point) {
  const auto hit = hitAt(point, HitPurpose::pointer);
  const LaneItem* item = hit ? &LaneModels::itemAt(lanes(), *hit) : nullptr;
  hovered_ = item ? std::optional<Hovered>(Hovered{item->kind, hit->part}) : std::nullopt;
  setHoveredBlock(item && item->block >= 0 ? std::optional<UUID>(item->id) : std::nullopt);
  refreshCursor();
}

void TimelineContent::hover(QPointF point) {
  updateHover(point);
  // The label column scrubs nothing, also where it stands over lanes scrolled under it.
  if (labelLeft_ > 0 && point.x() < labelLeft_ + TimelineGeometry::kGutter) return;
  const bool busy = drags_.trimming || drags_.moving;
  apply(scrub_.hover(point.x(), project(), geometry_, preview_.time(), preview_.isPlaying(), busy));
}

bool TimelineContent::underRuler(QPointF point) const {
  return rulerShift_ > 0 && point.y() < rulerShift_ + TimelinePainter::rulerBandHeight(lanes());
}

std::optional<LaneHit> TimelineContent::hitAt(QPointF point, HitPurpose purpose) const {
  if (underRuler(point)) return std::nullopt;
  return LaneModels::hitTest(lanes(), drags_, point.x(), point.y(), purpose, labelLeft_);
}

bool TimelineContent::pressAccessory(QPointF point) {
  const LaneRow* camera = lanes().row(LaneKind::camera);
  if (!camera || underRuler(point)) return false;
  if (TimelinePainter::pinButton(*camera, labelLeft_).contains(point)) {
    perform(A::PinCamera{});
    return true;
  }
  if (TimelinePainter::directButton(*camera, labelLeft_).contains(point)) {
    if (!lanes().isDirecting) perform(A::DirectCamera{});
    return true;
  }
  return false;
}

void TimelineContent::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    QWidget::mousePressEvent(event);
    return;
  }
  const QPointF point = event->position();
  if (pressAccessory(point)) return;
  Press press;
  press.origin = point;
  const auto hit = hitAt(point, HitPurpose::pointer);
  if (hit) {
    press.hit = *hit;
    press.item = LaneModels::itemAt(lanes(), *hit);
    const LaneRow& row = lanes().rows[static_cast<std::size_t>(hit->row)];
    if (press.item.block >= 0) press.block = row.blocks[static_cast<std::size_t>(press.item.block)];
    press.track = row.track;
    switch (press.item.kind) {
      case ItemKind::trimHandle:
        press.gesture = Gesture::trim;
        break;
      case ItemKind::cutHandle:
        press.gesture = Gesture::cut;
        break;
      case ItemKind::marker:
        press.gesture = Gesture::marker;
        break;
      default:
        if (isMovable(press.item.kind) && press.block) {
          press.gesture = hit->part == HitPart::leadingEdge    ? Gesture::leadingEdge
                          : hit->part == HitPart::trailingEdge ? Gesture::trailingEdge
                                                               : Gesture::move;
          if (!press.block->canTrim && press.gesture != Gesture::move) press.gesture = Gesture::move;
        } else {
          press.gesture = Gesture::click;
        }
    }
  } else {
    // The background's click-and-drag starts at once: a plain click seeks.
    press.gesture = Gesture::background;
    press.started = true;
    apply(scrub_.drag(lanesX(point.x()), project(), geometry_, drags_.trimming.has_value()));
  }
  press_ = press;
}

void TimelineContent::mouseMoveEvent(QMouseEvent* event) {
  const QPointF point = event->position();
  if (!press_ || !(event->buttons() & Qt::LeftButton)) {
    hover(point);
    return;
  }
  if (!press_->started) {
    const double travel = std::abs(point.x() - press_->origin.x());
    const bool fine = press_->gesture == Gesture::leadingEdge || press_->gesture == Gesture::trailingEdge ||
                      press_->gesture == Gesture::trim || press_->gesture == Gesture::cut;
    const double threshold = fine ? MovableBlock::kEdgeThreshold : MovableBlock::kMoveThreshold;
    if (travel < threshold) return;
    press_->started = true;
    // An item that only takes clicks leaves a drag to the background, which scrubs.
    if (press_->gesture == Gesture::click) press_->gesture = Gesture::background;
  }
  changeGesture(point);
  if (press_->gesture != Gesture::background) hover(point);
}

void TimelineContent::changeGesture(QPointF point) {
  const double pps = geometry_.pixelsPerSecond();
  const double translation = (point.x() - press_->origin.x()) / pps;
  const LaneItem& item = press_->item;
  switch (press_->gesture) {
    case Gesture::click:
      return;
    case Gesture::background:
      apply(scrub_.drag(lanesX(point.x()), project(), geometry_, drags_.trimming.has_value()));
      return;
    case Gesture::move:
      drags_.moving = press_->block->moved(translation);
      break;
    case Gesture::leadingEdge:
      drags_.resizing = press_->block->leadingDragged(translation);
      break;
    case Gesture::trailingEdge:
      drags_.resizing = press_->block->trailingDragged(translation);
      break;
    case Gesture::trim:
      drags_.trimming = LaneReducers::trimmed(project(), item.id, item.edge, geometry_.time(point.x()));
      break;
    case Gesture::cut:
      if (const auto cut = LaneReducers::draggedCut(project(), item.id, translation)) drags_.cutDrag = cut;
      break;
    case Gesture::marker:
      if (const auto move = LaneReducers::draggedMove(project(), item.id, translation)) drags_.moveDrag = move;
      break;
  }
  invalidateLanes();
  update();
  refreshCursor();
}

void TimelineContent::endGesture() {
  const Press press = *press_;
  const bool moves = press.gesture == Gesture::move;
  const bool resizes = press.gesture == Gesture::leadingEdge || press.gesture == Gesture::trailingEdge;
  TimelineGestures::Ending ending{press.gesture, press.item.kind, press.item.id,
                                  press.track,   std::nullopt,    std::nullopt};
  if (moves) ending.movedTo = press.block->moveCommit(drags_.moving);
  if (resizes) ending.resizedTo = press.block->trimCommit(drags_.resizing);
  if (press.gesture == Gesture::background) apply(scrub_.release());
  const std::optional<TimelineAction> action = TimelineGestures::commit(ending, drags_);
  drags_.moving.reset();
  drags_.resizing.reset();
  drags_.trimming.reset();
  drags_.cutDrag.reset();
  drags_.moveDrag.reset();
  invalidateLanes();
  update();
  if (action) perform(*action);
}

void TimelineContent::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !press_) {
    QWidget::mouseReleaseEvent(event);
    return;
  }
  if (press_->started) {
    endGesture();
  } else {
    // The item as it stands now: the document may have changed under the held button.
    if (const LaneItem* item = lanes().item(press_->item.kind, press_->item.id)) {
      const ItemClick click = LaneMenus::click(*item, project());
      if (click.action) {
        const PreviewRequest request = TimelineActions::perform(model_, *click.action, preview_.time());
        apply(request);
        // Only an item whose click seeks (a marker, a bar) moves the playhead for good; a clip's
        // click selects it, and leaving the timeline still returns to where the playhead rested.
        if (request.seek) scrub_.settle(preview_.time());
      }
      if (click.opensShotPicker) openShotPicker(*click.opensShotPicker);
    }
  }
  press_.reset();
  // What lies under the pointer now; the preview keeps what the click or drop gave it.
  updateHover(event->position());
}

void TimelineContent::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  apply(scrub_.leave(preview_.isPlaying(), drags_.trimming || drags_.moving));
  hovered_.reset();
  setHoveredBlock(std::nullopt);
  refreshCursor();
}

void TimelineContent::openShotPicker(const UUID& shotID) {
  const auto shot = LaneMenus::shot(project(), shotID);
  if (!shot) return;
  if (picker_) picker_->close();
  drags_.shotMenu = shotID;
  invalidateLanes();
  update();
  const LaneItem* block = lanes().item(ItemKind::shot, shotID);
  auto* popup = new ShotPickerPopup(LaneMenus::shotPicker(*shot), [this](const TimelineAction& a) { perform(a); },
                                    this);
  connect(popup, &ShotPickerPopup::closed, this, [this, shotID] {
    if (drags_.shotMenu != shotID) return;
    drags_.shotMenu.reset();
    invalidateLanes();
    update();
  });
  const QPoint anchor = block ? QPoint(static_cast<int>(block->rect.x), static_cast<int>(block->rect.bottom()) + 2)
                              : QPoint(0, 0);
  popup->move(mapToGlobal(anchor));
  picker_ = popup;
  popup->show();
}

void TimelineContent::fillMenu(QMenu& menu, const std::vector<MenuEntry>& entries) {
  for (const MenuEntry& entry : entries) {
    if (entry.isSeparator) {
      menu.addSeparator();
      continue;
    }
    if (!entry.submenu.empty()) {
      QMenu* sub = menu.addMenu(QString::fromStdString(entry.title));
      fillMenu(*sub, entry.submenu);
      continue;
    }
    QAction* action = menu.addAction(QString::fromStdString(entry.title));
    if (!entry.symbol.empty())
      action->setIcon(Symbols::icon(QString::fromStdString(entry.symbol), 14, Theme::textSecondary));
    action->setEnabled(entry.enabled);
    if (entry.destructive) action->setProperty("destructive", true);
    if (entry.action) {
      const TimelineAction chosen = *entry.action;
      connect(action, &QAction::triggered, this, [this, chosen] { perform(chosen); });
    }
  }
}

std::unique_ptr<QMenu> TimelineContent::contextMenuAt(QPoint point) {
  const auto hit = hitAt(point, HitPurpose::pointer);
  if (!hit) return nullptr;
  const std::vector<MenuEntry> entries = LaneMenus::menu(lanes(), *hit, project(), preview_.time());
  if (entries.empty()) return nullptr;
  auto menu = std::make_unique<QMenu>(this);
  fillMenu(*menu, entries);
  return menu;
}

void TimelineContent::contextMenuEvent(QContextMenuEvent* event) {
  const std::unique_ptr<QMenu> menu = contextMenuAt(event->pos());
  if (!menu) return;
  // A menu dismissed by a click elsewhere never tells the lanes that the pointer left them: the
  // playhead would stay where the pointer only hovered on its way to the menu.
  MenuHover::leaveWhenHidden(menu.get(), this);
  menu->exec(event->globalPos());
}

bool TimelineContent::event(QEvent* event) {
  if (event->type() != QEvent::ToolTip) return QWidget::event(event);
  auto* help = static_cast<QHelpEvent*>(event);
  const QPointF point = help->pos();
  QString text;
  if (const LaneRow* camera = underRuler(point) ? nullptr : lanes().row(LaneKind::camera)) {
    if (TimelinePainter::pinButton(*camera, labelLeft_).contains(point))
      text = QString::fromUtf8(TimelineLabels::kPinHelp.data(), TimelineLabels::kPinHelp.size());
    if (TimelinePainter::directButton(*camera, labelLeft_).contains(point))
      text = QString::fromUtf8(TimelineLabels::kDirectHelp.data(), TimelineLabels::kDirectHelp.size());
  }
  if (text.isEmpty()) {
    if (const auto hit = hitAt(point, HitPurpose::help))
      text = QString::fromStdString(LaneModels::helpText(lanes(), *hit, project()));
  }
  if (text.isEmpty()) {
    QToolTip::hideText();
    event->ignore();
  } else {
    QToolTip::showText(help->globalPos(), text, this);
  }
  return true;
}

}  // namespace vx
