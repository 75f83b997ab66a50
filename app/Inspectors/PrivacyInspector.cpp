#include "app/Inspectors/PrivacyInspector.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "app/DesignSystem/GhostButtonStyle.h"
#include "app/DesignSystem/Panel.h"
#include "app/DesignSystem/SecondaryButtonStyle.h"
#include "app/DesignSystem/StyledButton.h"
#include "app/DesignSystem/Symbols.h"
#include "app/Model/EditorPreview.h"
#include "app/Model/InspectorLayout.h"
#include "app/Model/ModelGestures.h"
#include "app/Model/SelectableRow.h"
#include "app/Panels/AutoRedactPanel.h"
#include "appmodel/AppModel.h"
#include "appmodel/OpenDocument.h"

namespace vx {

using namespace InspectorLayout;

namespace {

constexpr double kRegionTileRadius = 5;

}  // namespace

AddRegionTile::AddRegionTile(const QString& title, const QString& symbol, bool isPrimary,
                             std::function<void()> action, QWidget* parent)
    : QWidget(parent), title_(title), symbol_(symbol), isPrimary_(isPrimary), action_(std::move(action)) {
  setCursor(Qt::PointingHandCursor);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void AddRegionTile::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath shape;
  shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kRegionTileRadius, kRegionTileRadius);
  if (isPrimary_) {
    painter.fillPath(shape, Theme::accent);
  } else {
    painter.fillPath(shape, Theme::canvas);
    painter.setPen(QPen(Theme::stroke, 1));
    painter.drawPath(shape);
  }
  const QColor ink = isPrimary_ ? QColor(Qt::white) : Theme::text;
  const double side = Symbols::boxFor(13);
  const double top = 8;
  Symbols::paint(painter, QRectF((width() - side) / 2, top, side, side), symbol_, ink);
  painter.setPen(ink);
  painter.setFont(Theme::systemFont(10, QFont::DemiBold));
  painter.drawText(QRectF(0, top + side + 4, width(), height() - top - side - 4),
                   Qt::AlignHCenter | Qt::AlignTop, title_);
}

void AddRegionTile::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && action_) action_();
}

PrivacyInspector::PrivacyInspector(AppModel& model, EditorPreview& preview, QWidget* parent)
    : QWidget(parent), model_(model), preview_(preview) {
  using PrivacyInspectorState::RegionKind;
  stack_ = panelStack(this);
  autoRedact_ = new AutoRedactPanel(model, preview);
  stack_->addWidget(autoRedact_);

  QVBoxLayout* hide = nullptr;
  QWidget* hideContent = contentColumn(8, &hide);
  hide->addWidget(
      caption(QStringLiteral("Cover an email, a name or any private UI. Regions follow the recording, so "
                             "they stay put when the camera zooms."),
              11, Theme::textSecondary));
  auto* tiles = new QHBoxLayout;
  tiles->setSpacing(6);
  const auto tile = [&](const char* title, const char* symbol, bool primary, const char* help,
                        RegionKind kind) {
    auto* t = new AddRegionTile(QString::fromUtf8(title), QString::fromUtf8(symbol), primary,
                                [this, kind] { PrivacyEdits::add(model_.document(), preview_, kind); });
    if (help) t->setToolTip(QString::fromUtf8(help));
    tiles_.push_back(t);
    tiles->addWidget(t, 1);
  };
  tile("Blur", "drop.fill", true, nullptr, RegionKind::blur);
  tile("Mask", "square.dashed.inset.filled", false,
       "Hide data with a fill that takes its colour from what it covers", RegionKind::mask);
  tile("Highlight", "rays", false, "Dim everything except this area", RegionKind::highlight);
  hide->addLayout(tiles);
  hide->addWidget(caption(
      QStringLiteral("Drag a region on the preview to move it, drag its corners to resize, drag its "
                     "ends on the Privacy lane to set when it shows. Delete removes the selected one."),
      10, Theme::textTertiary));
  stack_->addWidget(new Panel(hideContent, QStringLiteral("Hide something")));

  QVBoxLayout* list = nullptr;
  QWidget* listContent = contentColumn(4, &list);
  none_ = caption(QStringLiteral("None yet."), 11, Theme::textTertiary);
  list->addWidget(none_);
  auto* rowsHolder = new QWidget;
  rowStack_ = new QVBoxLayout(rowsHolder);
  rowStack_->setContentsMargins(0, 0, 0, 0);
  rowStack_->setSpacing(4);
  list->addWidget(rowsHolder);
  regions_ = new Panel(listContent, QStringLiteral("Regions"));
  stack_->addWidget(regions_);

  const auto resync = [this](const auto&) { sync(); };
  subscriptions_.push_back(model.document().project.subscribe(resync));
  subscriptions_.push_back(model.document().selection.subscribe(resync));
  sync();
}

PrivacyInspector::~PrivacyInspector() { subscriptions_.clear(); }

void PrivacyInspector::sync() {
  const auto rows =
      PrivacyInspectorState::rows(model_.document().project.get(), model_.document().selection.get());
  none_->setVisible(rows.empty());
  if (!rowsBuilt_ || rows != rowsShown_) rebuildRows(rows);
  const auto region =
      PrivacyInspectorState::selected(model_.document().project.get(), model_.document().selection.get());
  const std::optional<UUID> id = region ? std::optional(region->id) : std::nullopt;
  if (id != editing_) rebuildEditor();
  if (editorRows_) editorRows_->sync();
}

void PrivacyInspector::rebuildRows(const std::vector<PrivacyInspectorState::Row>& rows) {
  rowsBuilt_ = true;
  rowsShown_ = rows;
  for (QWidget* w : rowWidgets_) {
    rowStack_->removeWidget(w);
    w->hide();
    w->deleteLater();
  }
  rowWidgets_.clear();
  for (const auto& row : rows) {
    const UUID id = row.id;
    auto* button = new SelectableRow(row.selected, [this, id] {
      model_.document().selection.set(EditorSelection::overlay(id));
      const auto& project = model_.document().project.get();
      if (!project) return;
      for (const Overlay& o : project->overlays)
        if (o.id == id) return preview_.seek(PrivacyInspectorState::rowSeek(*project, o, preview_.time()));
    });
    auto* line = new QHBoxLayout(button);
    line->setContentsMargins(6, 5, 6, 5);
    line->setSpacing(6);
    auto* symbol = new QLabel;
    symbol->setPixmap(Symbols::icon(qtText(row.symbol), 10, Theme::textSecondary).pixmap(QSize(12, 12)));
    line->addWidget(symbol);
    line->addWidget(caption(qtText(row.title), 11, Theme::text, false));
    line->addStretch(1);
    auto* start = caption(qtText(row.start), 10, Theme::textTertiary, false);
    start->setFont(Theme::monoFont(10, QFont::Normal));
    line->addWidget(start);
    rowStack_->addWidget(button);
    rowWidgets_.push_back(button);
  }
}

void PrivacyInspector::rebuildEditor() {
  namespace S = PrivacyInspectorState;
  if (editor_) {
    stack_->removeWidget(editor_);
    editor_->hide();
    editor_->deleteLater();
  }
  editor_ = nullptr;
  editorRows_.reset();
  const auto region = S::selected(model_.document().project.get(), model_.document().selection.get());
  editing_ = region ? std::optional(region->id) : std::nullopt;
  if (!region) return;
  QVBoxLayout* column = nullptr;
  QWidget* content = contentColumn(12, &column);
  column->addWidget(caption(QStringLiteral("Drag the box on the preview to move it; the handles resize it."),
                            10, Theme::textTertiary));
  const UUID id = region->id;
  editorRows_.emplace(continuousEditing(model_.document()), 0);
  for (QWidget* row : editorRows_->make(PrivacyEdits::editorRows(model_.document(), *region)))
    column->addWidget(row);
  auto* line = new QHBoxLayout;
  auto* whole = new StyledButton(QStringLiteral("Cover the whole frame"), SecondaryButtonStyle{});
  connect(whole, &QAbstractButton::clicked, this,
          [this, id] { PrivacyEdits::expand(model_.document(), id); });
  line->addWidget(whole);
  line->addStretch(1);
  auto* trash = new StyledButton(QString(), GhostButtonStyle{});
  trash->setSymbol(QStringLiteral("trash"));
  trash->setToolTip(QStringLiteral("Delete"));
  connect(trash, &QAbstractButton::clicked, this,
          [this, id] { PrivacyEdits::remove(model_.document(), id); });
  line->addWidget(trash);
  column->addLayout(line);
  editor_ = new Panel(content, qtText(std::string(region->kind.displayName())));
  stack_->addWidget(editor_);
}

}  // namespace vx
