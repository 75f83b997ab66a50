#include "app/Preview/CanvasOverlay.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include "app/DesignSystem/Symbols.h"
#include "app/DesignSystem/Theme.h"
#include "app/Preview/CanvasOverlayCommits.h"
#include "app/Preview/DeleteBadge.h"
#include "app/Preview/MoveHandle.h"
#include "app/Preview/OverlayRegionOutline.h"
#include "app/Preview/PreviewController.h"
#include "app/Preview/RectEditor.h"
#include "appmodel/AppModel.h"
#include "appmodel/OpenDocument.h"

namespace vx {

namespace {

QColor overlayTintColour(OverlayTint tint) {
  switch (tint) {
    case OverlayTint::accent: return Theme::accent;
    case OverlayTint::warning: return Theme::warning;
    case OverlayTint::trackZoom: return Theme::trackZoom;
    case OverlayTint::trackVoice: return Theme::trackVoice;
    case OverlayTint::trackLoupe: return Theme::trackLoupe;
    case OverlayTint::trackText: return Theme::trackText;
    case OverlayTint::none: break;
  }
  return Qt::white;
}

QRectF overlayQRect(const RectF& r) { return {r.minX(), r.minY(), std::abs(r.width), std::abs(r.height)}; }

std::unique_ptr<CanvasPiece> makeCanvasPiece(const OverlayPiece& value) {
  switch (value.kind) {
    case OverlayPiece::Kind::rectEditor: return std::make_unique<RectEditor>(value.geometry, value.keepsAspect);
    case OverlayPiece::Kind::outline: return std::make_unique<OverlayRegionOutline>(value.geometry);
    case OverlayPiece::Kind::deleteBadge:
      return std::make_unique<DeleteBadge>(PointF{value.geometry.x, value.geometry.y});
    case OverlayPiece::Kind::moveHandle:
      return std::make_unique<MoveHandle>(PointF{value.geometry.x, value.geometry.y});
    case OverlayPiece::Kind::loupeRing: return nullptr;
  }
  return nullptr;
}

void updateCanvasPiece(CanvasPiece& piece, const OverlayPiece& value) {
  if (auto* editor = dynamic_cast<RectEditor*>(&piece)) {
    editor->setRect(value.geometry);
    editor->setKeepsAspect(value.keepsAspect);
  } else if (auto* outline = dynamic_cast<OverlayRegionOutline*>(&piece)) {
    outline->setRect(value.geometry);
  } else if (auto* badge = dynamic_cast<DeleteBadge*>(&piece)) {
    badge->setOrigin({value.geometry.x, value.geometry.y});
  } else if (auto* handle = dynamic_cast<MoveHandle*>(&piece)) {
    handle->setCenter({value.geometry.x, value.geometry.y});
  }
}

}  // namespace

CanvasOverlay::CanvasOverlay(AppModel& model, PreviewController& controller, EditorTool tool, QWidget* parent)
    : QWidget(parent), model_(model), controller_(controller), tool_(tool) {
  setAttribute(Qt::WA_TranslucentBackground);
  setMouseTracking(true);
  subscriptions_.push_back(model_.document().project.subscribe([this](const auto&) { rebuild(); }));
  subscriptions_.push_back(model_.document().selection.subscribe([this](const auto&) { rebuild(); }));
  subscriptions_.push_back(controller_.observeIsPlaying([this](bool) { rebuild(); }));
  subscriptions_.push_back(controller_.observeTime([this](double) {
    // While playing the layer is empty; the clock's ticks do not rebuild it.
    if (!controller_.isPlaying()) rebuild();
  }));
  subscriptions_.push_back(controller_.observeEditingCrop([this](bool) { rebuild(); }));
  subscriptions_.push_back(controller_.observeCanvasComposer([this](const auto&) { rebuild(); }));
  rebuild();
}

CanvasOverlay::~CanvasOverlay() {
  subscriptions_.clear();
  // A drag under way closes its bracket.
  for (auto& [key, entry] : entries_)
    if (entry.piece) entry.piece->abandon(entry.value.geometry);
}

void CanvasOverlay::setTool(EditorTool tool) {
  if (tool == tool_) return;
  tool_ = tool;
  rebuild();
}

CanvasPiece* CanvasOverlay::piece(const std::string& key) const {
  const auto found = entries_.find(key);
  return found == entries_.end() ? nullptr : found->second.piece.get();
}

const OverlayPiece* CanvasOverlay::pieceValue(const std::string& key) const {
  const auto found = entries_.find(key);
  return found == entries_.end() ? nullptr : &found->second.value;
}

void CanvasOverlay::rebuild() {
  if (rebuilding_) return;
  rebuilding_ = true;
  const auto& project = model_.document().project.get();
  CanvasOverlayInput input;
  input.project = project ? &*project : nullptr;
  input.selection = model_.document().selection.get();
  input.tool = tool_;
  input.isPlaying = controller_.isPlaying();
  input.time = controller_.time();
  input.editingCrop = controller_.editingCrop();
  input.composer = controller_.canvasComposer() ? &*controller_.canvasComposer() : nullptr;
  input.boxWidth = width();
  input.boxHeight = height();
  const std::vector<OverlayPiece> shownBefore = std::move(layout_.pieces);
  const std::size_t retiredBefore = retired_.size();
  bool madePieces = false;
  layout_ = CanvasOverlayRules::layout(input);

  std::map<std::string, Entry> next;
  order_.clear();
  for (const OverlayPiece& value : layout_.pieces) {
    order_.push_back(value.key);
    auto found = entries_.find(value.key);
    Entry entry;
    entry.value = value;
    if (found != entries_.end() && found->second.piece && found->second.value.kind == value.kind) {
      entry.piece = std::move(found->second.piece);
      updateCanvasPiece(*entry.piece, value);
    } else {
      entry.piece = makeCanvasPiece(value);
      madePieces = true;
      // The same item under another piece (an outline now the selected region's editor): a drag
      // under way goes on.
      if (found != entries_.end() && found->second.piece && entry.piece) {
        entry.piece->takeOver(*found->second.piece);
        retired_.push_back(std::move(found->second.piece));
      }
    }
    if (found != entries_.end()) entries_.erase(found);
    if (entry.piece) installHandlers(value.key, *entry.piece, value);
    next.emplace(value.key, std::move(entry));
  }
  // Pieces that went away: a drag on one of them ends, closing its bracket.
  for (auto& [key, entry] : entries_) {
    if (!entry.piece) continue;
    entry.piece->abandon(entry.value.geometry);
    retired_.push_back(std::move(entry.piece));
    if (key == active_) active_.clear();
  }
  entries_ = std::move(next);
  setAttribute(Qt::WA_TransparentForMouseEvents, !layout_.takesPointer);
  rebuilding_ = false;
  // The layer lies over the whole canvas: painting it again repaints the preview under it, so
  // only when what it shows changed.
  if (madePieces || retired_.size() != retiredBefore || !(layout_.pieces == shownBefore)) update();
}

void CanvasOverlay::installHandlers(const std::string& key, CanvasPiece& piece, const OverlayPiece& value) {
  piece.setHandler([this, key, last = value](DragPhase phase, const RectF& geometry) {
    const auto found = entries_.find(key);
    const OverlayPiece current = found != entries_.end() ? found->second.value : last;
    CanvasOverlayCommits::apply(model_.document(), current, layout_, phase, geometry);
  });
  if (auto* outline = dynamic_cast<OverlayRegionOutline*>(&piece)) {
    const std::optional<UUID> id = value.id;
    const bool redaction = value.target == OverlayPiece::Target::redaction;
    outline->setOnSelect([this, id, redaction] {
      if (id)
        model_.document().selection.set(redaction ? EditorSelection::redaction(*id)
                                                  : EditorSelection::overlay(*id));
    });
  } else if (auto* badge = dynamic_cast<DeleteBadge*>(&piece)) {
    const std::optional<UUID> id = value.id;
    badge->setAction([this, id] {
      if (id) model_.deleteSelection(*id);
    });
  }
}

std::string CanvasOverlay::keyAt(PointF at) const {
  for (auto it = order_.rbegin(); it != order_.rend(); ++it) {
    const auto found = entries_.find(*it);
    if (found != entries_.end() && found->second.piece && found->second.piece->hits(at)) return *it;
  }
  return {};
}

void CanvasOverlay::mousePressEvent(QMouseEvent* event) {
  retired_.clear();
  if (event->button() != Qt::LeftButton) return;
  const PointF at{event->position().x(), event->position().y()};
  active_ = keyAt(at);
  if (CanvasPiece* p = piece(active_)) p->press(at);
  event->accept();
}

void CanvasOverlay::mouseMoveEvent(QMouseEvent* event) {
  retired_.clear();
  const PointF at{event->position().x(), event->position().y()};
  if (!(event->buttons() & Qt::LeftButton)) {
    const std::string hovered = keyAt(at);
    bool changed = false;
    for (auto& [key, entry] : entries_)
      if (auto* outline = dynamic_cast<OverlayRegionOutline*>(entry.piece.get())) {
        const bool hovering = key == hovered;
        changed = changed || outline->isHovering() != hovering;
        outline->setHovering(hovering);
      }
    if (changed) update();
    return;
  }
  if (CanvasPiece* p = piece(active_)) p->move(at);
}

void CanvasOverlay::mouseReleaseEvent(QMouseEvent* event) {
  retired_.clear();
  if (event->button() != Qt::LeftButton) return;
  const std::string key = std::exchange(active_, {});
  if (CanvasPiece* p = piece(key)) p->release({event->position().x(), event->position().y()});
}

void CanvasOverlay::leaveEvent(QEvent* event) {
  for (auto& [key, entry] : entries_)
    if (auto* outline = dynamic_cast<OverlayRegionOutline*>(entry.piece.get())) outline->setHovering(false);
  update();
  QWidget::leaveEvent(event);
}

void CanvasOverlay::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  rebuild();
}

bool CanvasOverlay::event(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(event);
    const std::string key = keyAt({help->pos().x() * 1.0, help->pos().y() * 1.0});
    const OverlayPiece* value = pieceValue(key);
    if (value && value->kind == OverlayPiece::Kind::outline)
      QToolTip::showText(help->globalPos(), OverlayRegionOutline::kHelp, this);
    else if (value && value->kind == OverlayPiece::Kind::deleteBadge)
      QToolTip::showText(help->globalPos(), DeleteBadge::kHelp, this);
    else
      QToolTip::hideText();
    return true;
  }
  return QWidget::event(event);
}

void CanvasOverlay::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing, true);
  for (const std::string& key : order_) {
    const auto found = entries_.find(key);
    if (found == entries_.end()) continue;
    static const RectEditor none(RectF{}, false);
    const CanvasPiece& shown = found->second.piece ? *found->second.piece : static_cast<const CanvasPiece&>(none);
    paintPiece(painter, found->second.value, shown);
  }
}

void CanvasOverlay::paintPiece(QPainter& painter, const OverlayPiece& value, const CanvasPiece& piece) const {
  const QColor tint = overlayTintColour(value.tint);
  const QRectF box = overlayQRect(value.geometry);
  switch (value.kind) {
    case OverlayPiece::Kind::rectEditor: {
      const double inset = RectEditor::kLineWidth / 2;
      QPainterPath frame;
      frame.addRoundedRect(box.adjusted(inset, inset, -inset, -inset), RectEditor::kCornerRadius,
                           RectEditor::kCornerRadius);
      painter.fillPath(frame, Theme::opacity(tint, RectEditor::kFillOpacity));
      painter.setPen(QPen(tint, RectEditor::kLineWidth));
      painter.drawPath(frame);
      for (ResizeHandle handle : RectEditor::kHandles) {
        const PointF p = RectEditor::handlePoint(value.geometry, handle);
        const double side = RectEditor::kHandleSize - RectEditor::kLineWidth;
        painter.setBrush(Qt::white);
        painter.drawEllipse(QRectF(p.x - side / 2, p.y - side / 2, side, side));
      }
      painter.setBrush(Qt::NoBrush);
      break;
    }
    case OverlayPiece::Kind::outline: {
      const auto* outline = dynamic_cast<const OverlayRegionOutline*>(&piece);
      const bool hovering = outline && outline->isHovering();
      const double inset = OverlayRegionOutline::kLineWidth / 2;
      QPainterPath frame;
      frame.addRoundedRect(box.adjusted(inset, inset, -inset, -inset), OverlayRegionOutline::kCornerRadius,
                           OverlayRegionOutline::kCornerRadius);
      painter.fillPath(frame, Theme::opacity(Qt::white, hovering ? OverlayRegionOutline::kFillOpacityHovered
                                                                 : OverlayRegionOutline::kFillOpacity));
      QPen dashed(Theme::opacity(Qt::white, hovering ? OverlayRegionOutline::kBorderOpacityHovered
                                                     : OverlayRegionOutline::kBorderOpacity),
                  OverlayRegionOutline::kLineWidth);
      dashed.setDashPattern({OverlayRegionOutline::kDashOn / OverlayRegionOutline::kLineWidth,
                             OverlayRegionOutline::kDashOff / OverlayRegionOutline::kLineWidth});
      painter.setPen(dashed);
      painter.drawPath(frame);
      if (!value.label.empty()) {
        QFont font = Theme::systemFont(9, QFont::DemiBold);
        painter.setFont(font);
        const QString label = QString::fromStdString(value.label);
        const QFontMetricsF metrics(font);
        const QRectF chip(box.left(), box.top() - value.labelRise,
                          metrics.horizontalAdvance(label) + 10, metrics.height() + 4);
        painter.setOpacity(hovering ? OverlayRegionOutline::kLabelOpacityHovered : OverlayRegionOutline::kLabelOpacity);
        QPainterPath capsule;
        capsule.addRoundedRect(chip, chip.height() / 2, chip.height() / 2);
        painter.fillPath(capsule, QColor(0, 0, 0, static_cast<int>(255 * 0.55)));
        painter.setPen(Qt::white);
        painter.drawText(chip, Qt::AlignCenter, label);
        painter.setOpacity(1);
      }
      break;
    }
    case OverlayPiece::Kind::deleteBadge: {
      const QRectF badge(value.geometry.x, value.geometry.y, DeleteBadge::kSide, DeleteBadge::kSide);
      const double inset = DeleteBadge::kLineWidth / 2;
      painter.setBrush(Theme::recording);
      painter.setPen(QPen(Qt::white, DeleteBadge::kLineWidth));
      painter.drawEllipse(badge.adjusted(inset, inset, -inset, -inset));
      painter.setBrush(Qt::NoBrush);
      const double symbol = Symbols::boxFor(DeleteBadge::kSymbolPoints);
      Symbols::paint(painter, QRectF(badge.center().x() - symbol / 2, badge.center().y() - symbol / 2, symbol, symbol),
                     DeleteBadge::kSymbol, Qt::white);
      break;
    }
    case OverlayPiece::Kind::moveHandle: {
      const double side = MoveHandle::kSide;
      const double inset = MoveHandle::kLineWidth / 2;
      const QRectF handle(value.geometry.x - side / 2, value.geometry.y - side / 2, side, side);
      painter.setBrush(Theme::opacity(tint, MoveHandle::kFillOpacity));
      painter.setPen(QPen(Qt::white, MoveHandle::kLineWidth));
      painter.drawEllipse(handle.adjusted(inset, inset, -inset, -inset));
      painter.setBrush(Qt::NoBrush);
      break;
    }
    case OverlayPiece::Kind::loupeRing: {
      QPen ring(tint, 1.5);
      ring.setDashPattern({4 / 1.5, 3 / 1.5});
      painter.setPen(ring);
      painter.drawEllipse(box.adjusted(0.75, 0.75, -0.75, -0.75));
      break;
    }
  }
}

}  // namespace vx
