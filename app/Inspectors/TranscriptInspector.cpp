#include "app/Inspectors/TranscriptInspector.h"

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QShortcut>
#include <QVBoxLayout>

#include "app/DesignSystem/FlowRow.h"
#include "app/DesignSystem/GhostButtonStyle.h"
#include "app/DesignSystem/IconButton.h"
#include "app/DesignSystem/Panel.h"
#include "app/DesignSystem/PrimaryButtonStyle.h"
#include "app/DesignSystem/SecondaryButtonStyle.h"
#include "app/DesignSystem/Theme.h"
#include "app/Inspectors/WordChip.h"
#include "app/Model/EditorPreview.h"
#include "app/Model/InspectorLayout.h"
#include "app/Panels/CaptionsPanel.h"
#include "app/Panels/PanelKit.h"
#include "app/Panels/PanelSymbol.h"
#include "app/Panels/SubtitleSavePanel.h"
#include "appmodel/AppModel.h"
#include "appmodel/OpenDocument.h"
#include "appmodel/TranscriptionJob.h"
#include "core/Project/TranscriptEditing.h"

namespace vx {

namespace {


struct TranscriptCleanupWidgets {
  QWidget* row;
  QLabel* detail;
  StyledButton* apply;
};

TranscriptCleanupWidgets transcriptCleanupRow(const TranscriptState::CleanupRow& spec) {
  auto* line = PanelKit::row(8);
  auto* box = PanelKit::row(0);
  box->addWidget(new PanelSymbol(qtText(spec.icon), 11, Theme::textSecondary), 0, Qt::AlignCenter);
  QWidget* icon = PanelKit::holder(box);
  icon->setFixedWidth(16);
  line->addWidget(icon);
  auto* texts = new QVBoxLayout;
  texts->setContentsMargins(0, 0, 0, 0);
  texts->setSpacing(1);
  auto* title = InspectorLayout::caption(qtText(spec.title), 11, Theme::text, false);
  title->setFont(Theme::systemFont(11, QFont::Medium));
  texts->addWidget(title);
  auto* detail = InspectorLayout::caption(qtText(spec.detail), 10, Theme::textTertiary, false);
  texts->addWidget(detail);
  line->addLayout(texts);
  line->addStretch(1);
  auto* apply = PanelKit::button("Apply", SecondaryButtonStyle{});
  line->addWidget(apply);
  return {PanelKit::holder(line), detail, apply};
}

}  // namespace

TranscriptInspector::TranscriptInspector(AppModel& model, EditorPreview& preview, ColorPicker& colours,
                                         SubtitleSavePanel* savePanel, QWidget* parent)
    : QWidget(parent), model_(model), preview_(preview) {
  namespace S = TranscriptState;
  if (!savePanel) {
    ownSavePanel_ = std::make_unique<FileDialogSubtitlePanel>();
    savePanel = ownSavePanel_.get();
  }
  QVBoxLayout* stack = InspectorLayout::panelStack(this);

  // Start panel.
  QVBoxLayout* start = nullptr;
  QWidget* startContent = InspectorLayout::contentColumn(12, &start);
  start->addWidget(InspectorLayout::caption(qtText(S::kStartText), 11, Theme::textSecondary));
  auto* progressLine = PanelKit::row(8);
  progress_ = new QProgressBar;
  progress_->setRange(0, 1000);
  progress_->setTextVisible(false);
  progress_->setFixedHeight(6);
  progressLine->addWidget(progress_, 1);
  percent_ = InspectorLayout::caption({}, 10, Theme::textTertiary, false);
  percent_->setFont(Theme::Typography::mono());
  progressLine->addWidget(percent_);
  progressRow_ = PanelKit::holder(progressLine);
  start->addWidget(progressRow_);
  transcribe_ = PanelKit::button("Transcribe", PrimaryButtonStyle{Theme::accent, true, 28});
  connect(transcribe_, &QAbstractButton::clicked, this, [this] { model_.transcription().transcribe(); });
  start->addWidget(transcribe_);
  noMicrophone_ = InspectorLayout::caption(qtText(S::kNoMicrophone), 11, Theme::warning);
  start->addWidget(noMicrophone_);
  start_ = new Panel(startContent, QStringLiteral("Transcript"));
  stack->addWidget(start_);

  // Clean-up panel.
  QVBoxLayout* cleanup = nullptr;
  QWidget* cleanupContent = InspectorLayout::contentColumn(8, &cleanup);
  auto fillers = transcriptCleanupRow(S::fillerRow(0));
  fillerDetail_ = fillers.detail;
  fillerApply_ = fillers.apply;
  connect(fillerApply_, &QAbstractButton::clicked, this, [this] {
    S::removeFillers(model_.document());
    state_.selected.clear();
    syncHeader();
  });
  cleanup->addWidget(fillers.row);
  auto pauses = transcriptCleanupRow(S::pauseRow({}));
  pauseDetail_ = pauses.detail;
  pauseApply_ = pauses.apply;
  connect(pauseApply_, &QAbstractButton::clicked, this, [this] { S::tightenPauses(model_.document()); });
  cleanup->addWidget(pauses.row);
  cleanup_ = new Panel(cleanupContent, QStringLiteral("Clean up"));
  stack->addWidget(cleanup_);

  // Words panel.
  QVBoxLayout* words = nullptr;
  QWidget* wordsContent = InspectorLayout::contentColumn(8, &words);
  help_ = InspectorLayout::caption(qtText(S::kHelpText), 10, Theme::textTertiary);
  words->addWidget(help_);

  // The count stands over the buttons: the side pane is too narrow for the four in one row.
  auto* barColumn = new QVBoxLayout;
  barColumn->setContentsMargins(0, 0, 0, 0);
  barColumn->setSpacing(6);
  selectionCount_ = InspectorLayout::caption({}, 10, Theme::textSecondary, false);
  selectionCount_->setFont(Theme::systemFont(10, QFont::Medium));
  barColumn->addWidget(selectionCount_);
  // In a narrow pane the buttons wrap onto a second line instead of widening every panel past the
  // pane's edge.
  auto* buttons = new QWidget;
  auto* bar = new FlowRowLayout(6, buttons);
  auto* clear = PanelKit::button("Clear", GhostButtonStyle{});
  connect(clear, &QAbstractButton::clicked, this, [this] { clearSelection(); });
  bar->addWidget(clear);
  auto* editText = PanelKit::button("Edit text", SecondaryButtonStyle{});
  editText->setToolTip(qtText(S::kEditTextHelp));
  connect(editText, &QAbstractButton::clicked, this, [this] { beginEdit(); });
  bar->addWidget(editText);
  auto* cut = PanelKit::button("Cut from video", PrimaryButtonStyle{Theme::accent, false, 28});
  cut->setObjectName(QStringLiteral("cutFromVideo"));
  connect(cut, &QAbstractButton::clicked, this, [this] { deleteSelection(); });
  bar->addWidget(cut);
  barColumn->addWidget(buttons);
  selectionBar_ = PanelKit::holder(barColumn);
  words->addWidget(selectionBar_);
  // PC keyboards have both keys; they cut only while the selection bar shows. The keys belong to
  // the whole window: a click on a word leaves the keyboard's focus where it was, and the editor's
  // own Delete would otherwise remove whatever zoom or region was selected before. A text field
  // with the focus still takes the keys first.
  for (const QKeySequence& key : {QKeySequence(Qt::Key_Backspace), QKeySequence(Qt::Key_Delete)}) {
    auto* shortcut = new QShortcut(key, this);
    shortcut->setContext(Qt::WindowShortcut);
    connect(shortcut, &QShortcut::activated, this, [this] {
      if (TranscriptState::cutsOnDelete(state_)) deleteSelection();
    });
    cutKeys_.push_back(shortcut);
  }

  QVBoxLayout* editor = nullptr;
  editor_ = InspectorLayout::contentColumn(6, &editor);
  field_ = new QLineEdit;
  field_->setPlaceholderText(QStringLiteral("Correct text"));
  field_->setFont(Theme::systemFont(12, QFont::Normal));
  PanelKit::darkField(field_);
  connect(field_, &QLineEdit::textEdited, this, [this](const QString& t) {
    state_.editingText = t.toStdString();
    save_->setEnabled(TranscriptState::canSave(state_.editingText));
  });
  connect(field_, &QLineEdit::returnPressed, this, [this] { applyEdit(); });
  editor->addWidget(field_);
  auto* editorRow = PanelKit::row(6);
  editorRow->addWidget(InspectorLayout::caption(qtText(S::kCorrectionNote), 10, Theme::textTertiary), 1);
  auto* cancel = PanelKit::button("Cancel", GhostButtonStyle{});
  connect(cancel, &QAbstractButton::clicked, this, [this] { cancelEdit(); });
  editorRow->addWidget(cancel);
  save_ = PanelKit::button("Save", PrimaryButtonStyle{Theme::accent, false, 28});
  connect(save_, &QAbstractButton::clicked, this, [this] { applyEdit(); });
  editorRow->addWidget(save_);
  editor->addLayout(editorRow);
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), editor_);
  escape->setContext(Qt::WidgetWithChildrenShortcut);
  connect(escape, &QShortcut::activated, this, [this] { cancelEdit(); });
  words->addWidget(editor_);

  auto* paragraphHolder = InspectorLayout::contentColumn(4, &paragraphColumn_);
  words->addWidget(paragraphHolder);
  auto* discard =
      new IconButton(QStringLiteral("arrow.counterclockwise"), qtText(S::kDiscardHelp), false, 22);
  discard->setObjectName(QStringLiteral("discardTranscript"));
  connect(discard, &QAbstractButton::clicked, this, [this] {
    S::discardTranscript(model_.document());
    state_.selected.clear();
    sync();
  });
  wordsPanel_ = new Panel(wordsContent, QStringLiteral("Words"), discard);
  stack->addWidget(wordsPanel_);

  captions_ = new CaptionsPanel(model, colours, *savePanel);
  stack->addWidget(captions_);

  project_ = model.document().project.subscribe([this](const auto&) { sync(); });
  progressSub_ = model.transcription().transcriptionProgress.subscribe([this](const auto&) { sync(); });
  time_ = preview.observeTime([this](double) { syncCurrent(); });
  sync();
}

TranscriptInspector::~TranscriptInspector() = default;

void TranscriptInspector::sync() {
  namespace S = TranscriptState;
  const auto& project = model_.document().project.get();
  const bool hasTranscript = project && project->transcript;
  start_->setVisible(!hasTranscript);
  cleanup_->setVisible(hasTranscript);
  wordsPanel_->setVisible(hasTranscript);
  const auto progress = model_.transcription().transcriptionProgress.get();
  const bool transcribable = model_.transcription().transcribableAsset().has_value();
  progressRow_->setVisible(progress.has_value());
  transcribe_->setVisible(!progress && transcribable);
  noMicrophone_->setVisible(!progress && !transcribable);
  if (progress) {
    progress_->setValue(static_cast<int>(std::clamp(*progress, 0.0, 1.0) * 1000));
    percent_->setText(qtText(S::progressText(*progress)));
  }

  std::vector<TimelineWord> now = project ? project->timelineWords() : std::vector<TimelineWord>{};
  if (now != words_ || (paragraphs_.empty() && !now.empty())) {
    words_ = std::move(now);
    rebuildParagraphs();
  }
  if (project) {
    const auto fillerRow = S::fillerRow(TranscriptEditing::fillerWordRanges(*project).size());
    fillerDetail_->setText(qtText(fillerRow.detail));
    fillerApply_->setEnabled(fillerRow.enabled);
    const auto pauses = TranscriptEditing::longPauses(*project, TranscriptEditing::kLongPause);
    const auto pauseRow = S::pauseRow(pauses);
    pauseDetail_->setText(qtText(pauseRow.detail));
    pauseApply_->setEnabled(pauseRow.enabled);
  }
  syncHeader();
  syncCurrent();
}

void TranscriptInspector::rebuildParagraphs() {
  for (WordParagraph* p : paragraphs_) {
    paragraphColumn_->removeWidget(p);
    p->hide();
    p->deleteLater();
  }
  paragraphs_.clear();
  current_.reset();
  for (const auto& indexes : TranscriptState::paragraphs(words_)) {
    std::vector<WordChip> chips;
    chips.reserve(indexes.size());
    for (std::size_t i : indexes)
      chips.push_back({words_[i], state_.selected.contains(words_[i].word.id), false});
    auto* paragraph = new WordParagraph(std::move(chips), indexes.front());
    paragraph->onClick = [this](std::size_t i, TranscriptState::Modifiers m) { tapWord(i, m); };
    paragraph->onDoubleClick = [this](std::size_t i) { doubleTapWord(i); };
    paragraphColumn_->addWidget(paragraph);
    paragraphs_.push_back(paragraph);
  }
}

void TranscriptInspector::syncHeader() {
  const auto header = TranscriptState::header(state_);
  help_->setVisible(header == TranscriptState::Header::help);
  selectionBar_->setVisible(header == TranscriptState::Header::selectionBar);
  editor_->setVisible(header == TranscriptState::Header::correctionEditor);
  selectionCount_->setText(qtText(TranscriptState::selectionText(state_.selected.size())));
  for (QShortcut* s : cutKeys_) s->setEnabled(TranscriptState::cutsOnDelete(state_));
  if (state_.editingText && field_->text().toStdString() != *state_.editingText)
    field_->setText(qtText(*state_.editingText));
  save_->setEnabled(TranscriptState::canSave(state_.editingText));
  for (WordParagraph* p : paragraphs_) p->setSelection(state_.selected);
}

void TranscriptInspector::syncCurrent() {
  const auto& project = model_.document().project.get();
  const auto now = project ? TranscriptState::currentWordAtPlayhead(*project, words_, preview_.time())
                           : std::optional<std::size_t>{};
  if (now == current_) return;
  const auto owner = [this](std::optional<std::size_t> index) -> WordParagraph* {
    if (!index) return nullptr;
    // The paragraphs are in word order: the last one starting at or before the word holds it.
    const auto after = std::upper_bound(paragraphs_.begin(), paragraphs_.end(), *index,
                                        [](std::size_t i, const WordParagraph* p) { return i < p->first(); });
    return after == paragraphs_.begin() ? nullptr : *(after - 1);
  };
  if (WordParagraph* old = owner(current_)) old->setCurrent(std::nullopt);
  current_ = now;
  if (WordParagraph* fresh = owner(current_)) fresh->setCurrent(current_);
}

void TranscriptInspector::tapWord(std::size_t index, TranscriptState::Modifiers modifiers) {
  if (index >= words_.size()) return;
  TranscriptState::tap(state_, index, words_, modifiers);
  syncHeader();
  if (const auto& project = model_.document().project.get())
    preview_.seek(TranscriptState::seekTarget(*project, words_[index]));
}

void TranscriptInspector::doubleTapWord(std::size_t index) {
  TranscriptState::doubleTap(state_, index, words_);
  syncHeader();
  field_->setFocus();
}

void TranscriptInspector::beginEdit() {
  TranscriptState::beginEdit(state_, words_);
  syncHeader();
  if (state_.editingText) field_->setFocus();
}

void TranscriptInspector::applyEdit() {
  if (!TranscriptState::canSave(state_.editingText)) return;
  const std::string text = *state_.editingText;
  const auto ids = state_.selected;
  const std::vector<UUID> fresh = TranscriptState::correctWords(model_.document(), ids, text);
  state_.selected = std::unordered_set<UUID>(fresh.begin(), fresh.end());
  state_.editingText.reset();
  sync();
}

void TranscriptInspector::cancelEdit() {
  state_.editingText.reset();
  syncHeader();
}

void TranscriptInspector::deleteSelection() {
  const auto ids = state_.selected;
  TranscriptState::cutWords(model_.document(), ids);
  state_.selected.clear();
  sync();
}

void TranscriptInspector::clearSelection() {
  state_.selected.clear();
  syncHeader();
}

}  // namespace vx
