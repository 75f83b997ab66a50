#include "app/Editor/ExportSheet.h"

#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QThreadPool>
#include <QTimer>
#include <initializer_list>
#include <string_view>
#include <tuple>
#include <utility>

#include "app/DesignSystem/ChipRow.h"
#include "app/DesignSystem/GhostButtonStyle.h"
#include "app/DesignSystem/InspectorRow.h"
#include "app/DesignSystem/KeyboardHandBack.h"
#include "app/DesignSystem/Panel.h"
#include "app/DesignSystem/PlainText.h"
#include "app/DesignSystem/QtText.h"
#include "app/DesignSystem/ScrollBarLook.h"
#include "app/DesignSystem/SegmentedChoice.h"
#include "app/DesignSystem/StyledButton.h"
#include "app/DesignSystem/Surface.h"
#include "app/DesignSystem/Symbols.h"
#include "app/DesignSystem/Theme.h"
#include "app/DesignSystem/Toggle2.h"
#include "app/Editor/ExportFooterState.h"
#include "app/Editor/PresetCard.h"
#include "app/Model/SheetWindow.h"
#include "app/Model/WorkAreaKeeper.h"
#include "appmodel/AppModel.h"
#include "appmodel/OpenDocument.h"
#include "appmodel/ProjectExport.h"
#include "appmodel/SensitiveScanJob.h"
#include "render/Export/ExportError.h"

namespace vx {

namespace {

constexpr int kFooterSpacing = 12;
constexpr int kProgressWidth = 200;
constexpr int kScanBarWidth = 80;
constexpr int kFieldWidth = 64;
constexpr double kNoteRadius = 10;

namespace T = ExportSheetTexts;

constexpr double kFixedChoiceOpacity = 0.45;

void dim(QWidget* widget, bool dimmed) {
  if (!dimmed) {
    widget->setGraphicsEffect(nullptr);
    return;
  }
  if (widget->graphicsEffect()) return;
  auto* fade = new QGraphicsOpacityEffect(widget);
  fade->setOpacity(kFixedChoiceOpacity);
  widget->setGraphicsEffect(fade);
}

class Divider : public QWidget {
 public:
  explicit Divider(QWidget* parent) : QWidget(parent) { setFixedHeight(1); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), Theme::stroke);
  }
};

// A thin linear progress bar in the accent.
class ThinBar : public QWidget {
 public:
  ThinBar(int width, QWidget* parent) : QWidget(parent) { setFixedSize(width, 4); }
  void setValue(double v) {
    value_ = std::clamp(v, 0.0, 1.0);
    update();
  }
  double value() const { return value_; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::surfaceRaised);
    painter.drawRoundedRect(QRectF(rect()), 2, 2);
    painter.setBrush(Theme::accent);
    if (value_ > 0) painter.drawRoundedRect(QRectF(0, 0, width() * value_, height()), 2, 2);
  }

 private:
  double value_ = 0;
};

class NoteSurface : public QWidget {
 public:
  explicit NoteSurface(QWidget* parent) : QWidget(parent) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintPanelSurface(painter, QRectF(rect()), kNoteRadius, Theme::surface);
  }
};

class SymbolMark : public QWidget {
 public:
  SymbolMark(QString name, QColor color, double points, QWidget* parent)
      : QWidget(parent), name_(std::move(name)), color_(color) {
    const int side = static_cast<int>(std::ceil(Symbols::boxFor(points)));
    setFixedSize(side, side);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    Symbols::paint(painter, QRectF(rect()), name_, color_);
  }

 private:
  QString name_;
  QColor color_;
};

}  // namespace

ExportSheet::ExportSheet(AppModel& model, Desktop desktop, QWidget* parent)
    : QDialog(parent, kSheetWindowFlags), model_(model), desktop_(std::move(desktop)) {
  WorkAreaKeeper::keepCentred(this);
  KeyboardHandBack::install(this);
  setObjectName(QStringLiteral("exportSheet"));
  setWindowTitle(qtText(T::kTitle));
  setWindowModality(Qt::WindowModal);
  setFixedSize(kWidth, kHeight);
  state_ = std::make_shared<ExportSheetState>(
      ExportSheetState::opening(project(), *model_.exporting().exportSettings));

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);

  auto* header = new QHBoxLayout();
  header->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
  header->addWidget(plainLabel(qtText(T::kTitle), Theme::systemFont(14, QFont::DemiBold), Theme::text, this));
  header->addStretch(1);
  auto* close = new StyledButton(QString(), GhostButtonStyle{}, this);
  close->setObjectName(QStringLiteral("closeButton"));
  close->setSymbol(QStringLiteral("xmark"));
  close->setAccessibleName(qtText(T::kClose));
  connect(close, &QAbstractButton::clicked, this, &QDialog::reject);
  header->addWidget(close);
  outer->addLayout(header);
  outer->addWidget(new Divider(this));

  auto* scroll = new QScrollArea(this);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  ScrollBarLook::apply(scroll);
  scroll->viewport()->setAutoFillBackground(false);
  auto* content = new QWidget(scroll);
  content->setAutoFillBackground(false);
  column_ = new QVBoxLayout(content);
  column_->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
  column_->setSpacing(16);

  auto* grid = new QGridLayout();
  grid->setHorizontalSpacing(kGridSpacing);
  grid->setVerticalSpacing(kGridSpacing);
  int index = 0;
  for (const ExportPreset& preset : ExportPreset::all()) {
    auto* card = new PresetCard(preset, content);
    connect(card, &QAbstractButton::clicked, this, [this, id = preset.id] {
      state_->choosePreset(id);
      refresh();
    });
    grid->addWidget(card, index / kColumns, index % kColumns);
    cards_.push_back(card);
    ++index;
  }
  column_->addLayout(grid);

  // The note: a row on the panel surface, shown only while the scan is missing or out of date.
  note_ = new NoteSurface(content);
  note_->setObjectName(QStringLiteral("sensitiveInfoNote"));
  auto* noteRow = new QHBoxLayout(note_);
  noteRow->setContentsMargins(12, 12, 12, 12);
  noteRow->setSpacing(8);
  noteRow->addWidget(new SymbolMark(QStringLiteral("eye.slash"), Theme::warning, 11, note_));
  noteText_ = plainLabel(QString(), Theme::systemFont(11, QFont::Normal), Theme::textSecondary, note_);
  noteText_->setWordWrap(true);
  noteRow->addWidget(noteText_, 1);
  noteRow->addSpacing(8);
  scan_ = new StyledButton(qtText(T::kScanNow), SecondaryButtonStyle{}, note_);
  connect(scan_, &QAbstractButton::clicked, this, [this] { model_.sensitiveScan().scanForSensitiveInfo(); });
  noteRow->addWidget(scan_);
  scanBar_ = new ThinBar(kScanBarWidth, note_);
  noteRow->addWidget(scanBar_);
  scanStop_ = new StyledButton(qtText(T::kStopScan), GhostButtonStyle{}, note_);
  scanStop_->setObjectName(QStringLiteral("stopScanButton"));
  connect(scanStop_, &QAbstractButton::clicked, this, [this] {
    if (const auto& task = model_.sensitiveScan().redactionTask.get()) task->cancel();
  });
  noteRow->addWidget(scanStop_);
  column_->addWidget(note_);
  column_->addStretch(1);
  scroll->setWidget(content);
  outer->addWidget(scroll, 1);
  outer->addWidget(new Divider(this));

  auto* footer = new QHBoxLayout();
  footer->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
  footer->setSpacing(kFooterSpacing);
  progress_ = new QWidget(this);
  auto* progressRow = new QHBoxLayout(progress_);
  progressRow->setContentsMargins(0, 0, 0, 0);
  progressRow->setSpacing(8);
  progressBar_ = new ThinBar(kProgressWidth, progress_);
  progressRow->addWidget(progressBar_);
  status_ = plainLabel(QString(), Theme::monoFont(10, QFont::Normal), Theme::textSecondary, progress_);
  status_->setObjectName(QStringLiteral("exportStatus"));
  progressRow->addWidget(status_);
  stop_ = new StyledButton(qtText(T::kStopExport), SecondaryButtonStyle{}, progress_);
  stop_->setObjectName(QStringLiteral("stopExportButton"));
  connect(stop_, &QAbstractButton::clicked, this, [this] { model_.exporting().cancelExport(); });
  progressRow->addWidget(stop_);
  footer->addWidget(progress_);

  // A footer row that opens with a sign and a short text.
  const auto signedRow = [this](const QString& name, const QString& symbol, const QColor& tint,
                                std::string_view text) {
    auto* row = new QWidget(this);
    row->setObjectName(name);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(new SymbolMark(symbol, tint, 12, row));
    layout->addWidget(
        plainLabel(qtText(text), Theme::systemFont(11, QFont::Normal), Theme::textSecondary, row));
    return std::pair{row, layout};
  };
  QHBoxLayout* exportedRow = nullptr;
  std::tie(exported_, exportedRow) = signedRow(
      QStringLiteral("exportedRow"), QStringLiteral("checkmark.circle.fill"), Theme::success, T::kExported);
  reveal_ = new StyledButton(qtText(T::kShowInFiles), GhostButtonStyle{}, exported_);
  copy_ = new StyledButton(qtText(T::kCopy), GhostButtonStyle{}, exported_);
  copy_->setToolTip(plainToolTip(qtText(T::kCopyHelp)));
  exportedRow->addWidget(reveal_);
  exportedRow->addWidget(copy_);
  footer->addWidget(exported_);
  missing_ = signedRow(QStringLiteral("exportedMissingRow"), QStringLiteral("exclamationmark.triangle.fill"),
                       Theme::warning, T::kExportedMissing)
                 .first;
  footer->addWidget(missing_);
  cancelled_ = signedRow(QStringLiteral("exportCancelledRow"), QStringLiteral("info.circle.fill"),
                         Theme::textTertiary, ExportError::cancelled().message())
                   .first;
  footer->addWidget(cancelled_);
  connect(reveal_, &QAbstractButton::clicked, this, [this] {
    if (!exportedFilePresent()) return refreshFooter();
    auto reveal = desktop_.reveal;
    QThreadPool::globalInstance()->start([reveal, file = **model_.exporting().exportedURL] {
      if (reveal) reveal(file);
    });
  });
  connect(copy_, &QAbstractButton::clicked, this, [this] {
    if (!exportedFilePresent()) return refreshFooter();
    state_->copied = desktop_.copy && desktop_.copy(**model_.exporting().exportedURL);
    refreshFooter();
  });

  footer->addStretch(1);
  cancel_ = new StyledButton(qtText(T::kCancel), GhostButtonStyle{}, this);
  connect(cancel_, &QAbstractButton::clicked, this, &QDialog::reject);
  footer->addWidget(cancel_);
  export_ = new StyledButton(qtText(T::kExport), PrimaryButtonStyle{Theme::accent, false, 28}, this);
  export_->setObjectName(QStringLiteral("exportButton"));
  // Return exports from anywhere in the sheet, but for a button that has the keyboard; while the
  // button is disabled (an export running, no project) Return does nothing.
  export_->setDefault(true);
  connect(export_, &QAbstractButton::clicked, this, [this] { startExport(); });
  footer->addWidget(export_);
  outer->addLayout(footer);

  auto footerChanged = [this](const auto&) { refreshFooter(); };
  subscriptions_.push_back(model_.exporting().exportProgress.subscribe(footerChanged));
  subscriptions_.push_back(model_.exporting().exportedURL.subscribe(footerChanged));
  subscriptions_.push_back(model_.exporting().isExporting.subscribe(footerChanged));
  subscriptions_.push_back(model_.exporting().exportTask.subscribe(footerChanged));
  subscriptions_.push_back(model_.exporting().exportCancelled.subscribe(footerChanged));
  subscriptions_.push_back(model_.exporting().exportSettings.subscribe(footerChanged));
  subscriptions_.push_back(
      model_.sensitiveScan().redactionProgress.subscribe([this](const auto&) { refreshNote(); }));
  subscriptions_.push_back(
      model_.sensitiveScan().redactionTask.subscribe([this](const auto&) { refreshNote(); }));
  subscriptions_.push_back(model_.document().project.subscribe([this](const auto&) {
    refreshNote();
    refreshFooter();
    refreshTexts();
  }));
  refresh();
}

const DemoProject* ExportSheet::project() const {
  const auto& p = *model_.document().project;
  return p ? &*p : nullptr;
}

void ExportSheet::refresh() {
  for (PresetCard* card : cards_) card->setSelected(card->preset().id == state_->presetID);
  rebuildOptions();
  refreshTexts();
  refreshNote();
  refreshFooter();
}

void ExportSheet::rebuildOptions() {
  auto* content = new QWidget();
  auto* rows = new QVBoxLayout(content);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(12);
  // A choice changes what the panel holds (the size fields, the GIF rows): rebuilt after the
  // control's own click has ended.
  auto changed = [this] { QTimer::singleShot(0, this, [this] { refresh(); }); };
  const bool gif = state_->isGIF();
  std::shared_ptr<ExportSheetState> s = state_;

  auto fpsOptions = [&] {
    std::vector<ChoiceOption<std::int64_t>> options;
    for (std::int64_t fps : ExportSheetState::frameRates(gif)) options.push_back({fps, QString::number(fps)});
    return options;
  };
  Binding<std::int64_t> fps{[s] { return s->frameRate(); }, [s, changed](const std::int64_t& v) {
                              s->setFrameRate(v);
                              changed();
                            }};
  sizeNote_ = nullptr;
  if (gif) {
    std::vector<ChoiceOption<std::int64_t>> sizes;
    for (const auto& o : gifSizes()) sizes.push_back({o.value, qtText(o.label)});
    auto* size =
        SegmentedChoice::make<std::int64_t>(sizes, Binding<std::int64_t>{[s] { return s->gifLongEdge; },
                                                                         [s, changed](const std::int64_t& v) {
                                                                           s->gifLongEdge = v;
                                                                           changed();
                                                                         }});
    size->setFixedWidth(210);
    rows->addWidget(new InspectorRow(qtText(T::kSize), size));
    auto* rate = SegmentedChoice::make<std::int64_t>(fpsOptions(), fps);
    rate->setFixedWidth(150);
    rows->addWidget(new InspectorRow(qtText(T::kFrameRate), rate));
    sizeNote_ = plainLabel(QString(), Theme::Typography::micro(), Theme::textTertiary, content);
    sizeNote_->setWordWrap(true);
    rows->addWidget(sizeNote_);
  } else {
    std::vector<ChoiceOption<std::optional<QualityChoice>>> chips;
    for (const QualityChoice& c : s->qualityChips(project())) chips.push_back({c, qtText(c.label())});
    auto* quality = ChipRow::make<std::optional<QualityChoice>>(
        chips, Binding<std::optional<QualityChoice>>{[this, s] { return std::optional(s->selectedQuality(project())); },
                                                     [this, s, changed](const std::optional<QualityChoice>& v) {
                                                       if (v) s->chooseQuality(*v, project());
                                                       changed();
                                                     }});
    rows->addWidget(new InspectorRow(qtText(T::kQuality), quality));
    if (state_->customSize) {
      auto* fields = new QWidget();
      auto* fieldRow = new QHBoxLayout(fields);
      fieldRow->setContentsMargins(0, 0, 0, 0);
      fieldRow->setSpacing(6);
      auto field = [&](const QString& placeholder, std::string ExportSheetState::* text) {
        auto* edit = new QLineEdit(QString::fromStdString(s.get()->*text), fields);
        edit->setPlaceholderText(placeholder);
        edit->setFixedWidth(kFieldWidth);
        edit->setFont(Theme::monoFont(11, QFont::Normal));
        edit->setObjectName(placeholder.toLower() + QStringLiteral("Field"));
        connect(edit, &QLineEdit::textEdited, this, [this, s, text](const QString& value) {
          s.get()->*text = value.toStdString();
          s->applyCustomSize();
          refreshTexts();
        });
        return edit;
      };
      fieldRow->addWidget(field(qtText(T::kWidth), &ExportSheetState::customWidth));
      fieldRow->addWidget(
          plainLabel(qtText(T::kTimes), Theme::monoFont(11, QFont::Normal), Theme::textTertiary, fields));
      fieldRow->addWidget(field(qtText(T::kHeight), &ExportSheetState::customHeight));
      fieldRow->addWidget(
          plainLabel(qtText(T::kPixels), Theme::monoFont(11, QFont::Normal), Theme::textTertiary, fields));
      fieldRow->addStretch(1);
      rows->addWidget(new InspectorRow(qtText(T::kSize), fields));
    }
    sizeNote_ = plainLabel(QString(), Theme::Typography::micro(), Theme::textTertiary, content);
    sizeNote_->setObjectName(QStringLiteral("sizeNote"));
    sizeNote_->setWordWrap(true);
    rows->addWidget(sizeNote_);
    auto* rate = SegmentedChoice::make<std::int64_t>(fpsOptions(), fps);
    rate->setFixedWidth(120);
    rows->addWidget(new InspectorRow(qtText(T::kFrameRate), rate));
  }
  rows->addWidget(new Toggle2(qtText(T::kWatermark), qtText(T::kWatermarkHelp),
                              Binding<bool>{[s] { return s->includeWatermark; },
                                            [s, changed](const bool& v) {
                                              s->includeWatermark = v;
                                              changed();
                                            }}));
  if (!gif) {
    rows->addWidget(new Toggle2(qtText(T::kAudio), qtText(T::kAudioHelp),
                                Binding<bool>{[s] { return s->includesAudio; },
                                              [s, changed](const bool& v) {
                                                s->includesAudio = v;
                                                changed();
                                              }}));
  }
  auto* estimateRow = new QHBoxLayout();
  estimateRow->addWidget(
      plainLabel(qtText(T::kEstimatedSize), Theme::systemFont(12, QFont::Normal), Theme::textSecondary, content));
  estimateRow->addStretch(1);
  estimate_ = plainLabel(QString(), Theme::monoFont(12, QFont::Normal), Theme::text, content);
  estimate_->setObjectName(QStringLiteral("estimate"));
  estimateRow->addWidget(estimate_);
  rows->addLayout(estimateRow);

  auto* panel = new Panel(content, qtText(T::kOptions));
  panel->setObjectName(QStringLiteral("optionsPanel"));
  if (options_) {
    delete column_->replaceWidget(options_, panel);  // the old panel's layout item is ours to free
    options_->hide();
    options_->deleteLater();
  } else {
    column_->insertWidget(1, panel);
  }
  options_ = panel;
  // A panel made anew would join the end of the focus chain, after the footer: Tab goes on
  // through the sheet in the order it is read instead.
  QWidget* previous = cards_.back();
  for (QWidget* w : panel->findChildren<QWidget*>()) {
    if (!(w->focusPolicy() & Qt::TabFocus)) continue;
    setTabOrder(previous, w);
    previous = w;
  }
  for (QWidget* w : std::initializer_list<QWidget*>{scan_, scanStop_, stop_, reveal_, copy_, cancel_, export_}) {
    setTabOrder(previous, w);
    previous = w;
  }
}

void ExportSheet::refreshTexts() {
  if (sizeNote_)
    sizeNote_->setText(qtText(state_->isGIF() ? state_->gifNote(project()) : state_->sizeNote(project())));
  if (estimate_) estimate_->setText(qtText(state_->estimateText(project())));
}

void ExportSheet::refreshNote() {
  const auto note = SensitiveInfoNote::of(project(), *model_.sensitiveScan().redactionProgress);
  note_->setVisible(note.has_value());
  if (!note) return;
  noteText_->setText(qtText(note->message));
  scan_->setVisible(!note->scanProgress);
  scanBar_->setVisible(note->scanProgress.has_value());
  scanStop_->setVisible(note->scanProgress.has_value() &&
                        model_.sensitiveScan().redactionTask.get() != nullptr);
  if (note->scanProgress) static_cast<ThinBar*>(scanBar_)->setValue(*note->scanProgress);
}

void ExportSheet::refreshFooter() {
  const std::optional<ExportSettings>& exported = *model_.exporting().exportSettings;
  const ExportFooterState f =
      ExportFooterState::of({.hasProject = project() != nullptr,
                             .isExporting = *model_.exporting().isExporting,
                             .canStop = model_.exporting().exportTask.get() != nullptr,
                             .progress = *model_.exporting().exportProgress,
                             .exportedURL = *model_.exporting().exportedURL,
                             .exportedFileExists = exportedFilePresent(),
                             .exportedPresetID = exported ? exported->presetID : std::nullopt,
                             .chosenPresetID = state_->presetID,
                             .cancelled = *model_.exporting().exportCancelled,
                             .copied = state_->copied});
  using Status = ExportFooterState::Status;
  // The bar and Stop show from the export's start, before its first report.
  progress_->setVisible(f.status == Status::progress || f.stopVisible);
  progressBar_->setVisible(f.status == Status::progress);
  static_cast<ThinBar*>(progressBar_)->setValue(f.fraction);
  status_->setText(qtText(f.progressText));
  stop_->setVisible(f.stopVisible);
  exported_->setVisible(f.status == Status::exported);
  missing_->setVisible(f.status == Status::missing);
  cancelled_->setVisible(f.status == Status::cancelled);
  copy_->setText(qtText(f.copyTitle));
  copy_->updateGeometry();
  cancel_->setText(qtText(f.closeTitle));
  cancel_->updateGeometry();
  export_->setText(qtText(f.exportTitle));
  export_->updateGeometry();
  // Fixed while the export runs: the running export's card stays clear, the rest fade.
  for (PresetCard* card : cards_) {
    card->setEnabled(f.choicesEnabled);
    dim(card, !f.choicesEnabled && card->preset().id != state_->presetID);
  }
  if (options_) {
    options_->setEnabled(f.choicesEnabled);
    dim(options_, !f.choicesEnabled);
  }
  // Qt would hand the keyboard of a button it disables to the next one, the close button: a second
  // Return after the one that started the export would close the sheet. The sheet keeps it, where
  // Return does nothing while the export runs and Escape still closes.
  const bool keyboardOnExport = export_->hasFocus() && !f.exportEnabled;
  if (keyboardOnExport) setFocus(Qt::OtherFocusReason);
  export_->setEnabled(f.exportEnabled);
}

bool ExportSheet::exportedFilePresent() const {
  std::error_code ignored;
  return model_.exporting().exportedURL->has_value() &&
         std::filesystem::is_regular_file(**model_.exporting().exportedURL, ignored);
}

void ExportSheet::startExport() {
  const DemoProject* p = project();
  if (!p || *model_.exporting().isExporting) return;
  const QString name = qtText(state_->proposedFileName(p));
  const ExportContainer container = state_->preset().container;
  const std::optional<std::filesystem::path> destination =
      desktop_.chooseFile ? desktop_.chooseFile(this, name, container) : std::nullopt;
  if (!destination) return;
  state_->copied = false;
  // The settings as they are now; later changes in the sheet do not reach this export.
  model_.exporting().export_(state_->settings(project()), *destination);
  refreshFooter();
}

void ExportSheet::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  refreshFooter();
}

void ExportSheet::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Theme::canvas);
}

}  // namespace vx
