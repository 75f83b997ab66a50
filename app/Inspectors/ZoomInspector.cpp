#include "app/Inspectors/ZoomInspector.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "app/DesignSystem/ContinuousCorners.h"
#include "app/DesignSystem/GhostButtonStyle.h"
#include "app/DesignSystem/LabeledSlider.h"
#include "app/DesignSystem/Panel.h"
#include "app/DesignSystem/SecondaryButtonStyle.h"
#include "app/DesignSystem/SegmentedChoice.h"
#include "app/DesignSystem/Theme.h"
#include "app/Inspectors/ZoomInspectorState.h"
#include "app/Model/EditorPreview.h"
#include "app/Model/InspectorLayout.h"
#include "app/Model/ModelGestures.h"
#include "app/Panels/PanelKit.h"
#include "app/Panels/PanelSymbol.h"
#include "appmodel/OpenDocument.h"

namespace vx {

namespace {

constexpr int kEasingMenuWidth = 130;

// One row of "All zooms": a plain button painted with the accent's soft fill while selected.
class ZoomListRow : public QWidget {
 public:
  ZoomListRow(const ZoomInspectorState::ListRow& row, std::function<void()> clicked)
      : selected_(row.isSelected), clicked_(std::move(clicked)) {
    setCursor(Qt::PointingHandCursor);
    auto* line = PanelKit::row(6);
    line->setContentsMargins(6, 4, 6, 4);
    auto* time = InspectorLayout::caption(qtText(row.time), 10, Theme::textSecondary, false);
    QFont mono = Theme::systemFont(10, QFont::Normal);
    mono.setFamily(QStringLiteral("monospace"));
    mono.setStyleHint(QFont::Monospace);
    time->setFont(mono);
    line->addWidget(time);
    line->addWidget(new PanelSymbol(qtText(row.symbol), 9, Theme::textSecondary));
    auto* scale = InspectorLayout::caption(qtText(row.scale), 10, Theme::text, false);
    QFont bold = scale->font();
    bold.setWeight(QFont::DemiBold);
    scale->setFont(bold);
    line->addWidget(scale);
    if (row.note) line->addWidget(InspectorLayout::caption(qtText(*row.note), 9, Theme::textTertiary, false));
    line->addStretch(1);
    if (row.isAutomatic) {
      QColor wand = Theme::accent;
      wand.setAlphaF(0.8);
      auto* mark = new PanelSymbol(QStringLiteral("wand.and.stars"), 9, wand);
      mark->setObjectName(QStringLiteral("automaticMark"));
      line->addWidget(mark);
    }
    setLayout(line);
  }
  bool isSelected() const { return selected_; }

 protected:
  void paintEvent(QPaintEvent*) override {
    if (!selected_) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(ContinuousCorners::path(QRectF(rect()), 4), Theme::accentSoft);
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && clicked_) clicked_();
  }

 private:
  bool selected_;
  std::function<void()> clicked_;
};

}  // namespace

ZoomInspector::ZoomInspector(OpenDocument& document, EditorPreview& preview, QWidget* parent)
    : QWidget(parent), document_(document), preview_(preview) {
  stack_ = InspectorLayout::panelStack(this);
  QVBoxLayout* column = nullptr;
  QWidget* listContent = InspectorLayout::contentColumn(4, &column);
  listColumn_ = column;
  list_ = listContent;
  stack_->addWidget(new Panel(listContent, QStringLiteral("All zooms")));
  project_ = document.project.subscribe([this](const auto&) { sync(); });
  selection_ = document.selection.subscribe([this](const auto&) { sync(); });
  sync();
}

LabeledSlider* ZoomInspector::slider(const QString& label) const {
  return editorRows_ ? editorRows_->slider(label.toStdString()) : nullptr;
}

void ZoomInspector::sync() {
  const auto zoom = ZoomInspectorState::selectedZoom(document_.project.get(), document_.selection.get());
  std::optional<std::tuple<UUID, int, bool, bool>> key;
  if (zoom)
    key = std::make_tuple(zoom->id, static_cast<int>(zoom->style), zoom->followsCursor, zoom->isAutomatic);
  if (!editorPanel_ || key != builtFor_) {
    builtFor_ = key;
    rebuildEditor();
  } else {
    for (auto& s : syncs_) s();
    if (editorRows_) editorRows_->sync();
  }
  rebuildList();
}

void ZoomInspector::rebuildEditor() {
  namespace S = ZoomInspectorState;
  if (editorPanel_) {
    stack_->removeWidget(editorPanel_);
    editorPanel_->hide();
    editorPanel_->deleteLater();
  }
  editorRows_.reset();
  syncs_.clear();
  centre_ = nullptr;
  delete_ = nullptr;
  const auto& project = document_.project.get();
  const auto zoom = S::selectedZoom(project, document_.selection.get());
  const S::Editor view = S::editor(project ? &*project : nullptr, zoom);
  QVBoxLayout* column = nullptr;
  QWidget* content = InspectorLayout::contentColumn(12, &column);
  if (!zoom) {
    column->addWidget(InspectorLayout::caption(qtText(S::kEmptyText), 11, Theme::textSecondary));
  } else {
    const UUID id = zoom->id;
    const ZoomEvent drawn = *zoom;
    OpenDocument& document = document_;
    // Kind block.
    QVBoxLayout* kindBlock = nullptr;
    QWidget* kind = InspectorLayout::contentColumn(6, &kindBlock);
    auto* picker = SegmentedChoice::make(
        InspectorLayout::choices(S::kindOptions()),
        Binding<ZoomKind>{[&document, id, drawn] {
                            const ZoomEvent* live = ZoomEdits::zoom_edits_detail::live(document, id);
                            return S::pickedKind(live ? *live : drawn);
                          },
                          [&document, id](const ZoomKind& k) { ZoomEdits::setKind(document, id, k); }});
    picker->setObjectName(QStringLiteral("zoomKind"));
    syncs_.push_back([picker] { picker->sync(); });
    kindBlock->addWidget(picker);
    auto* summary = InspectorLayout::caption(qtText(view.summary), 10, Theme::textTertiary);
    summary->setObjectName(QStringLiteral("zoomSummary"));
    kindBlock->addWidget(summary);
    column->addWidget(kind);

    editorRows_.emplace(continuousEditing(document), kEasingMenuWidth);
    for (QWidget* row : editorRows_->make(ZoomEdits::editorRows(document, drawn, view)))
      column->addWidget(row);

    auto* actions = PanelKit::row(8);
    centre_ = PanelKit::button(view.centreButton, SecondaryButtonStyle{});
    connect(centre_, &QAbstractButton::clicked, this,
            [&document, id] { ZoomEdits::centreOnCursor(document, id); });
    actions->addWidget(centre_);
    actions->addStretch(1);
    auto* trash = PanelKit::button("", GhostButtonStyle{});
    trash->setSymbol(QStringLiteral("trash"));
    trash->setToolTip(QStringLiteral("Delete this zoom"));
    connect(trash, &QAbstractButton::clicked, this, [&document, id] { ZoomEdits::remove(document, id); });
    delete_ = trash;
    actions->addWidget(trash);
    column->addWidget(PanelKit::holder(actions));
    if (view.showsAutomaticNote)
      column->addWidget(InspectorLayout::caption(qtText(S::kAutomaticNote), 10, Theme::textTertiary));
  }
  editorPanel_ = new Panel(content, qtText(view.title));
  stack_->insertWidget(0, editorPanel_);
}

void ZoomInspector::rebuildList() {
  namespace S = ZoomInspectorState;
  for (QWidget* r : rows_) {
    listColumn_->removeWidget(r);
    r->hide();
    r->deleteLater();
  }
  rows_.clear();
  const auto& project = document_.project.get();
  const auto rows = S::list(project, document_.selection.get());
  if (rows.empty()) {
    auto* none = InspectorLayout::caption(qtText(S::kNoZoomsText), 11, Theme::textTertiary);
    listColumn_->addWidget(none);
    rows_.push_back(none);
    return;
  }
  for (const auto& r : rows) {
    const UUID id = r.id;
    auto* row = new ZoomListRow(r, [this, id] {
      document_.selection.set(EditorSelection::zoom(id));
      const auto& p = document_.project.get();
      if (!p) return;
      for (const ZoomEvent& z : p->zoomEvents)
        if (z.id == id) return preview_.seek(S::seekTarget(*p, z));
    });
    listColumn_->addWidget(row);
    rows_.push_back(row);
  }
}

}  // namespace vx
