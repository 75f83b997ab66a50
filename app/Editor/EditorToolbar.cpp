#include "app/Editor/EditorToolbar.h"

#include <QHBoxLayout>
#include <QPainter>

#include "app/DesignSystem/ContinuousCorners.h"
#include "app/DesignSystem/IconButton.h"
#include "app/DesignSystem/PlainText.h"
#include "app/DesignSystem/StyledButton.h"
#include "app/DesignSystem/Surface.h"
#include "app/DesignSystem/Theme.h"
#include "app/Editor/EditorChromeState.h"
#include "app/Editor/ExportProgressItem.h"
#include "app/Editor/ProjectTitleField.h"
#include "app/Editor/SaveIndicator.h"
#include "appmodel/AppModel.h"
#include "appmodel/OpenDocument.h"
#include "appmodel/ProjectExport.h"

namespace vx {

namespace {

constexpr double kHistoryRadius = 6;
constexpr double kHistoryFill = 0.6;

QString tip(const char* text) { return QString::fromUtf8(text); }

// Undo and redo on their shared rounded plate.
class HistoryGroup : public QWidget {
 public:
  explicit HistoryGroup(QWidget* parent) : QWidget(parent) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(rect());
    painter.fillPath(ContinuousCorners::path(bounds, kHistoryRadius), Theme::opacity(Theme::canvas, kHistoryFill));
    paintInnerBorder(painter, bounds, kHistoryRadius, 1, Theme::stroke);
  }
};

}  // namespace

EditorToolbar::EditorToolbar(AppModel& model, Actions actions, QWidget* parent)
    : QWidget(parent), model_(model), actions_(std::move(actions)) {
  setObjectName(QStringLiteral("editorToolbar"));
  setFixedHeight(kHeight);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(kPadding, 0, kPadding, 0);
  row->setSpacing(kSpacing);

  back_ = new IconButton(QStringLiteral("chevron.left"), tip(EditorChrome::kBackTip), false, kIconSide, this);
  back_->setObjectName(QStringLiteral("backButton"));
  connect(back_, &QAbstractButton::clicked, this, [this] { if (actions_.back) actions_.back(); });
  row->addWidget(back_);

  inspector_ = new IconButton(QStringLiteral("sidebar.leading"), QString(), false, kIconSide, this);
  inspector_->setObjectName(QStringLiteral("inspectorToggle"));
  connect(inspector_, &QAbstractButton::clicked, this, [this] { if (actions_.toggleInspector) actions_.toggleInspector(); });
  row->addWidget(inspector_);

  title_ = new ProjectTitleField(model_, this);
  row->addWidget(title_);
  save_ = new SaveIndicator(this);
  row->addWidget(save_);
  row->addSpacing(kMinimumGap - kSpacing);
  row->addStretch(1);

  exportItem_ = new ExportProgressItem(model_.exporting(), this);
  connect(exportItem_, &QAbstractButton::clicked, this, [this] { if (actions_.exportSheet) actions_.exportSheet(); });
  row->addWidget(exportItem_);

  history_ = new HistoryGroup(this);
  auto* historyRow = new QHBoxLayout(history_);
  historyRow->setContentsMargins(1, 1, 1, 1);
  historyRow->setSpacing(1);
  undo_ = new IconButton(QStringLiteral("arrow.uturn.backward"), tip(EditorChrome::undoTip(std::nullopt).c_str()), false, kIconSide, history_);
  undo_->setObjectName(QStringLiteral("undoButton"));
  redo_ = new IconButton(QStringLiteral("arrow.uturn.forward"), tip(EditorChrome::redoTip(std::nullopt).c_str()), false, kIconSide, history_);
  redo_->setObjectName(QStringLiteral("redoButton"));
  undo_->setProminent(true);
  redo_->setProminent(true);
  connect(undo_, &QAbstractButton::clicked, this, [this] { model_.document().undo(); });
  connect(redo_, &QAbstractButton::clicked, this, [this] { model_.document().redo(); });
  historyRow->addWidget(undo_);
  historyRow->addWidget(redo_);
  history_->setFixedSize(2 * kIconSide + 3, kIconSide + 2);
  row->addWidget(history_);

  struct Item {
    const char* label;
    const char* symbol;
    const char* tip;
    bool primary;
    std::function<void()> Actions::* action;
  };
  const Item items[] = {
      {"New", "record.circle", EditorChrome::kNewRecordingTip, false, &Actions::newRecording},
      {"Voiceover", "waveform.badge.mic", EditorChrome::kVoiceoverTip, false, &Actions::voiceover},
      {"Export", "square.and.arrow.up", EditorChrome::kExportTip, true, &Actions::exportSheet},
  };
  auto makeRow = [&](bool compact, std::vector<StyledButton*>& into) {
    auto* holder = new QWidget(this);
    auto* layout = new QHBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kSpacing);
    for (const Item& item : items) {
      const ButtonStyle style = item.primary ? ButtonStyle(PrimaryButtonStyle{Theme::accent, false, 28})
                                             : ButtonStyle(SecondaryButtonStyle{});
      auto* button = new StyledButton(compact ? QString() : QString::fromUtf8(item.label), style, holder);
      button->setSymbol(QString::fromUtf8(item.symbol));
      button->setToolTip(plainToolTip(QString::fromUtf8(item.tip)));
      button->setAccessibleName(QString::fromUtf8(item.label));
      button->setObjectName(QString::fromUtf8(item.label).toLower() + (compact ? QStringLiteral("Compact") : QString()));
      connect(button, &QAbstractButton::clicked, this, [this, action = item.action] {
        if (actions_.*action) (actions_.*action)();
      });
      layout->addWidget(button);
      into.push_back(button);
    }
    return holder;
  };
  labelled_ = makeRow(false, labelledButtons_);
  compactRow_ = makeRow(true, compactButtons_);
  row->addWidget(labelled_);
  row->addWidget(compactRow_);
  compactRow_->hide();

  subscriptions_.push_back(model_.exporting().isExporting.subscribe([this](bool) { chooseRow(); }));
  subscriptions_.push_back(model_.document().isDirty.subscribe([this](bool) { syncModel(); }));
  subscriptions_.push_back(model_.document().isUnsaved.subscribe([this](bool) { syncModel(); }));
  subscriptions_.push_back(model_.document().undoStack.subscribe([this](const auto&) { syncModel(); }));
  subscriptions_.push_back(model_.document().redoStack.subscribe([this](const auto&) { syncModel(); }));
  syncModel();
  setInspectorState(false, false);
  connect(title_, &QLineEdit::textChanged, this, [this] { chooseRow(); });
}

void EditorToolbar::syncModel() {
  save_->show(*model_.document().isDirty, *model_.document().isUnsaved);
  undo_->setEnabled(!model_.document().undoStack->empty());
  redo_->setEnabled(!model_.document().redoStack->empty());
  const auto name = [](QWidget* button, const std::string& text) {
    const QString shown = QString::fromStdString(text);
    // On one line, as the shorter tooltips beside it are: Qt wraps a tooltip's words at a width of
    // its own choosing.
    button->setToolTip(plainToolTip(QString(shown).replace(QLatin1Char(' '), QChar(0x00A0))));
    button->setAccessibleName(shown);
  };
  name(undo_, EditorChrome::undoTip(model_.document().undoLabel()));
  name(redo_, EditorChrome::redoTip(model_.document().redoLabel()));
}

void EditorToolbar::setInspectorState(bool foldsInspector, bool showsInspector) {
  const EditorChrome::InspectorToggle look = EditorChrome::inspectorToggle(showsInspector);
  inspector_->setVisible(foldsInspector);
  inspector_->setActive(look.isActive);
  inspector_->setToolTip(plainToolTip(QString::fromStdString(look.tip)));
  inspector_->setAccessibleName(QString::fromStdString(look.tip));
  if (inspector_->icon() != QString::fromStdString(look.symbol)) {
    // The symbol is fixed per button; swap in a button with the other one.
    auto* replacement = new IconButton(QString::fromStdString(look.symbol), QString::fromStdString(look.tip),
                                       look.isActive, kIconSide, this);
    replacement->setObjectName(inspector_->objectName());
    replacement->setVisible(foldsInspector);
    connect(replacement, &QAbstractButton::clicked, this, [this] { if (actions_.toggleInspector) actions_.toggleInspector(); });
    auto* row = static_cast<QHBoxLayout*>(layout());
    delete row->replaceWidget(inspector_, replacement);  // the old button's layout item is ours to free
    inspector_->deleteLater();
    inspector_ = replacement;
  }
  chooseRow();
}

std::vector<StyledButton*> EditorToolbar::actionButtons() const {
  return compact_ ? compactButtons_ : labelledButtons_;
}

void EditorToolbar::chooseRow() {
  // The room left for the actions: the bar less its padding, the items before them with their
  // spacing, the smallest gap, and the history group.
  int used = 2 * kPadding + back_->sizeHint().width() + kSpacing + title_->sizeHint().width() + kSpacing +
             save_->sizeHint().width() + kMinimumGap + history_->sizeHint().width() + kSpacing;
  if (inspector_->isVisibleTo(this)) used += inspector_->sizeHint().width() + kSpacing;
  if (exportItem_->isVisibleTo(this)) used += exportItem_->sizeHint().width() + kSpacing;
  const bool compact = labelled_->sizeHint().width() > width() - used;
  if (compact == compact_ && labelled_->isHidden() == compact) return;
  compact_ = compact;
  labelled_->setVisible(!compact);
  compactRow_->setVisible(compact);
}

void EditorToolbar::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  chooseRow();
}

void EditorToolbar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Theme::surface);
}

}  // namespace vx
