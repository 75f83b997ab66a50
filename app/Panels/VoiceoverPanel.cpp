#include "app/Panels/VoiceoverPanel.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <memory>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <thread>

#include "app/DesignSystem/Alerter.h"
#include "app/DesignSystem/FieldMenu.h"
#include "app/DesignSystem/GhostButtonStyle.h"
#include "app/DesignSystem/IconButton.h"
#include "app/DesignSystem/KeyboardHandBack.h"
#include "app/DesignSystem/LabeledSlider.h"
#include "app/DesignSystem/Panel.h"
#include "app/DesignSystem/PrimaryButtonStyle.h"
#include "app/DesignSystem/ScrollBarLook.h"
#include "app/DesignSystem/SecondaryButtonStyle.h"
#include "app/DesignSystem/Theme.h"
#include "app/DesignSystem/Toggle2.h"
#include "app/Model/InspectorLayout.h"
#include "app/Model/SheetWindow.h"
#include "app/Model/WorkAreaKeeper.h"
#include "app/Panels/PanelKit.h"
#include "app/Panels/PanelSymbol.h"
#include "app/Panels/SegmentRow.h"
#include "app/Settings/SettingsState.h"
#include "appmodel/AppModel.h"
#include "appmodel/Messages.h"
#include "appmodel/OpenDocument.h"
#include "appmodel/VoiceoverJob.h"
#include "voice/Credentials/VoiceCredentials.h"
#include "voice/Preview/VoicePreviewer.h"
#include "voice/SystemVoices/SystemVoicePreviewer.h"

namespace vx {

namespace {


// The voice column's text width: the column less its margins and the panels' padding.
constexpr int kVoiceTextWidth = 300 - 2 * 16 - 2 * 12 - 10;

QScrollArea* voiceoverScroll(QWidget* content) {
  auto* scroll = new QScrollArea;
  ScrollBarLook::apply(scroll);
  scroll->setWidget(content);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  QPalette colours = scroll->palette();
  colours.setColor(QPalette::Window, Theme::canvas);
  scroll->setPalette(colours);
  scroll->viewport()->setPalette(colours);
  content->setPalette(colours);
  return scroll;
}

QWidget* voiceoverDivider(bool vertical) {
  QWidget* line = InspectorLayout::divider();
  if (vertical) {
    line->setFixedHeight(QWIDGETSIZE_MAX);
    line->setMinimumHeight(0);
    line->setFixedWidth(1);
    line->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
  }
  return line;
}

}  // namespace

VoiceoverPanel::VoiceoverPanel(AppModel& model, VoiceoverServices services, QWidget* parent)
    : QDialog(parent, kSheetWindowFlags),
      model_(model),
      services_(std::move(services)),
      plan_(std::make_shared<VoiceoverPlan>()),
      generateCaptions_(std::make_shared<bool>(true)),
      alive_(std::make_shared<bool>(true)) {
  WorkAreaKeeper::keepCentred(this);
  KeyboardHandBack::install(this);
  namespace S = VoiceoverPanelState;
  setObjectName(QStringLiteral("voiceoverSheet"));
  setWindowTitle(qtText(S::kTitle));
  setWindowModality(Qt::WindowModal);
  setFixedSize(kWidth, kHeight);
  QPalette colours = palette();
  colours.setColor(QPalette::Window, Theme::canvas);
  setPalette(colours);
  setAutoFillBackground(true);
  askReplace_ = [](QWidget* parent) {
    Alert question;
    question.title = qtText(S::kReplaceQuestion);
    question.buttons = {QStringLiteral("Cancel"), QStringLiteral("Replace")};
    // Return keeps the lines; only a deliberate Replace throws them away.
    question.defaultButton = 0;
    question.escapeButton = 0;
    question.destructiveButton = 1;
    std::unique_ptr<AlertBox> box(MessageBoxAlerter::makeSheet(question, parent));
    box->exec();
    return box->clickedButton() && box->answer() == 1;
  };

  auto* stack = new QVBoxLayout(this);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->setSpacing(0);

  // Header.
  auto* header = PanelKit::row(12);
  header->setContentsMargins(16, 16, 16, 16);
  header->addWidget(new PanelSymbol(QStringLiteral("waveform.badge.mic"), 15, Theme::accent));
  auto* titles = new QVBoxLayout;
  titles->setSpacing(1);
  auto* title = InspectorLayout::caption(qtText(S::kTitle), 14, Theme::text, false);
  title->setFont(Theme::systemFont(14, QFont::DemiBold));
  titles->addWidget(title);
  titles->addWidget(InspectorLayout::caption(qtText(S::kSubtitle), 10, Theme::textSecondary, false));
  header->addLayout(titles);
  header->addStretch(1);
  auto* close = PanelKit::button("", GhostButtonStyle{});
  close->setSymbol(QStringLiteral("xmark"));
  close->setToolTip(QStringLiteral("Close"));
  connect(close, &QAbstractButton::clicked, this, &QDialog::reject);
  header->addWidget(close);
  stack->addLayout(header);
  stack->addWidget(voiceoverDivider(false));

  // Body: the script column and the voice column.
  auto* body = PanelKit::row(0);
  auto* script = new QWidget;
  script->setMinimumWidth(380);
  auto* scriptColumn = new QVBoxLayout(script);
  scriptColumn->setContentsMargins(0, 0, 0, 0);
  scriptColumn->setSpacing(0);
  auto* scriptHeader = PanelKit::row(8);
  scriptHeader->setContentsMargins(16, 16, 16, 16);
  auto* label = InspectorLayout::caption(QStringLiteral("SCRIPT"), 10, Theme::textTertiary, false);
  QFont labelFont = Theme::systemFont(10, QFont::DemiBold);
  labelFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
  label->setFont(labelFont);
  scriptHeader->addWidget(label);
  scriptHeader->addStretch(1);
  product_ = new QLineEdit;
  product_->setPlaceholderText(QStringLiteral("Product name"));
  product_->setFont(Theme::systemFont(11, QFont::Normal));
  product_->setFixedWidth(120);
  PanelKit::darkField(product_);
  scriptHeader->addWidget(product_);
  autoDirector_ = PanelKit::button("Auto Director", SecondaryButtonStyle{});
  autoDirector_->setToolTip(QStringLiteral("Draft a script from what happened in the recording"));
  connect(autoDirector_, &QAbstractButton::clicked, this, [this] { runAutoDirector(); });
  scriptHeader->addWidget(autoDirector_);
  scriptColumn->addLayout(scriptHeader);
  auto* lines = new QWidget;
  rowsColumn_ = new QVBoxLayout(lines);
  rowsColumn_->setContentsMargins(16, 0, 16, 16);
  rowsColumn_->setSpacing(8);
  rowsColumn_->setAlignment(Qt::AlignTop);
  addLine_ = PanelKit::button("Add line", GhostButtonStyle{});
  addLine_->setSymbol(QStringLiteral("plus"));
  connect(addLine_, &QAbstractButton::clicked, this, [this] { addLine(); });
  rowsColumn_->addWidget(addLine_);
  scriptColumn->addWidget(voiceoverScroll(lines), 1);
  body->addWidget(script, 1);
  body->addWidget(voiceoverDivider(true));

  auto* voice = new QWidget;
  auto* voiceColumn = new QVBoxLayout(voice);
  voiceColumn->setContentsMargins(16, 16, 16, 16);
  voiceColumn->setSpacing(16);
  voiceColumn->setAlignment(Qt::AlignTop);

  QVBoxLayout* voicePanel = nullptr;
  QWidget* voiceContent = InspectorLayout::contentColumn(12, &voicePanel);
  auto* menuRow = PanelKit::row(8);
  voiceMenu_ = new FieldMenu(ChoiceModel{});
  menuRow->addWidget(voiceMenu_, 1);
  listen_ = new IconButton(qtText(S::kListenSymbol), QStringLiteral("Listen to this voice"));
  connect(listen_, &QAbstractButton::clicked, this, [this] { previewVoice(plan_->voice.voiceID); });
  menuRow->addWidget(listen_);
  voicePanel->addLayout(menuRow);
  previewError_ = InspectorLayout::caption({}, 10, Theme::warning);
  previewError_->setFont(Theme::Typography::micro());
  voicePanel->addWidget(previewError_);
  description_ = InspectorLayout::caption({}, 10, Theme::textTertiary);
  voicePanel->addWidget(description_);
  const auto planSlider = [&](const char* name, double VoiceSettings::*field, double lo, double hi,
                              std::string (*format)(double)) {
    auto* s = new LabeledSlider(
        QString::fromUtf8(name),
        {[plan = plan_, field] { return plan->voice.*field; },
         [this, field](const double& v) {
           if (!std::isfinite(v)) return;
           plan_->voice.*field = v;
           syncAll();
         }},
        lo, hi, [format](double v) { return qtText(format(v)); }, ContinuousEditing{});
    sliders_.push_back(s);
    return s;
  };
  speed_ = planSlider("Speed", &VoiceSettings::speed, S::kSpeedMin, S::kSpeedMax, S::speedText);
  voicePanel->addWidget(speed_);
  systemNote_ = InspectorLayout::caption(qtText(S::kSystemNote), 10, Theme::textTertiary);
  PanelKit::holdWrappedHeight(systemNote_, kVoiceTextWidth);
  voicePanel->addWidget(systemNote_);
  QVBoxLayout* service = nullptr;
  serviceSliders_ = InspectorLayout::contentColumn(12, &service);
  service->addWidget(planSlider("Stability", &VoiceSettings::stability, 0, 1, S::percentText));
  service->addWidget(planSlider("Style", &VoiceSettings::style, 0, 1, S::percentText));
  service->addWidget(planSlider("Similarity", &VoiceSettings::similarityBoost, 0, 1, S::percentText));
  voicePanel->addWidget(serviceSliders_);
  QVBoxLayout* prompt = nullptr;
  keyPrompt_ = InspectorLayout::contentColumn(8, &prompt);
  QLabel* promptText = InspectorLayout::caption(qtText(S::kKeyPrompt), 10, Theme::textSecondary);
  PanelKit::holdWrappedHeight(promptText, kVoiceTextWidth);
  prompt->addWidget(promptText);
  keyField_ = new QLineEdit;
  keyField_->setEchoMode(QLineEdit::Password);
  keyField_->setPlaceholderText(qtText(SettingsState::kPlaceholder));
  PanelKit::darkField(keyField_);
  connect(keyField_, &QLineEdit::textChanged, this, [this] { syncAll(); });
  // Return in the field saves the key typed there, as in Settings. The panel has no default button:
  // a Return meant for a field must never start a generation, which the speech service charges for.
  connect(keyField_, &QLineEdit::returnPressed, this, [this] { saveKey(); });
  prompt->addWidget(keyField_);
  keyProblem_ = InspectorLayout::caption({}, 10, Theme::warning);
  prompt->addWidget(keyProblem_);
  auto* keyRow = PanelKit::row(0);
  saveKey_ = PanelKit::button("Save key", SecondaryButtonStyle{});
  connect(saveKey_, &QAbstractButton::clicked, this, [this] { saveKey(); });
  keyRow->addWidget(saveKey_);
  keyRow->addStretch(1);
  prompt->addLayout(keyRow);
  voicePanel->addWidget(keyPrompt_);
  voiceColumn->addWidget(new Panel(voiceContent, QStringLiteral("Voice")));

  QVBoxLayout* sync = nullptr;
  QWidget* syncContent = InspectorLayout::contentColumn(12, &sync);
  auto* syncButton = PanelKit::button("Sync narration to actions", SecondaryButtonStyle{true});
  syncButton->setToolTip(QStringLiteral("Anchor each line to the moment it describes"));
  connect(syncButton, &QAbstractButton::clicked, this, [this] { syncToActions(); });
  sync->addWidget(syncButton);
  auto* duck = new Toggle2(QStringLiteral("Duck other audio"), std::nullopt,
                           {[plan = plan_] { return plan->ducksOtherAudio; },
                            [plan = plan_](const bool& v) { plan->ducksOtherAudio = v; }});
  toggles_.push_back(duck);
  sync->addWidget(duck);
  auto* captions =
      new Toggle2(QStringLiteral("Generate captions"), std::nullopt, Binding<bool>::to(generateCaptions_));
  toggles_.push_back(captions);
  sync->addWidget(captions);
  voiceColumn->addWidget(new Panel(syncContent, QStringLiteral("Sync")));

  QVBoxLayout* cost = nullptr;
  QWidget* costContent = InspectorLayout::contentColumn(4, &cost);
  costFirst_ = InspectorLayout::caption({}, 11, Theme::text, false);
  cost->addWidget(costFirst_);
  costSecond_ = InspectorLayout::caption({}, 10, Theme::textTertiary);
  cost->addWidget(costSecond_);
  voiceColumn->addWidget(new Panel(costContent, QStringLiteral("Cost")));
  QScrollArea* voiceScroll = voiceoverScroll(voice);
  voiceScroll->setFixedWidth(300);
  body->addWidget(voiceScroll);
  stack->addLayout(body, 1);
  stack->addWidget(voiceoverDivider(false));

  // Footer.
  auto* footer = PanelKit::row(12);
  footer->setContentsMargins(16, 16, 16, 16);
  progress_ = new QProgressBar;
  progress_->setFixedWidth(180);
  progress_->setFixedHeight(6);
  progress_->setTextVisible(false);
  progress_->setRange(0, 1000);
  footer->addWidget(progress_);
  status_ = InspectorLayout::caption({}, 10, Theme::textTertiary, false);
  footer->addWidget(status_, 1);
  auto* cancel = PanelKit::button("Cancel", GhostButtonStyle{});
  connect(cancel, &QAbstractButton::clicked, this, &QDialog::reject);
  footer->addWidget(cancel);
  generate_ = PanelKit::button("", PrimaryButtonStyle{Theme::accent, false, 28});
  connect(generate_, &QAbstractButton::clicked, this, [this] { generate(); });
  footer->addWidget(generate_);
  stack->addLayout(footer);

  progressSub_ = model.voiceover().voiceoverProgress.subscribe([this](const auto&) { syncAll(); });
  keySub_ = model.voiceover().elevenLabsKey.subscribe([this](const auto&) { syncAll(); });
  voicesSub_ = model.voiceover().voices.subscribe([this](const auto&) { syncAll(); });
  projectSub_ = model.document().project.subscribe([this](const auto&) { syncAll(); });
  load();
}

VoiceoverPanel::~VoiceoverPanel() {
  *alive_ = false;
  progressSub_.reset();
  keySub_.reset();
  voicesSub_.reset();
  projectSub_.reset();
}

std::vector<VoiceoverPanelState::VoiceOption> VoiceoverPanel::voiceOptions() const {
  return VoiceoverPanelState::voiceOptions(systemVoices_, model_.voiceover().elevenLabsKey.get(),
                                           model_.voiceover().voices.get());
}

void VoiceoverPanel::load() {
  if (services_.synthesizer)
    systemVoices_ = SystemVoices::available(*services_.synthesizer, SystemVoices::currentLanguage());
  *plan_ = VoiceoverPanelState::initialPlan(model_.document().project.get());
  const auto check = [this, alive = alive_] {
    if (!*alive) return;
    VoiceoverPanelState::checkVoice(*plan_, voiceOptions());
    planChanged(true);
  };
  const auto& key = model_.voiceover().elevenLabsKey.get();
  if (key && !key->empty()) {
    planChanged(true);
    model_.voiceover().loadVoices(VoiceoverJob::Completion(check));
  } else {
    check();
  }
}

void VoiceoverPanel::planChanged(bool listChanged) {
  VoiceoverPanelState::relayout(*plan_, model_.document().project.get());
  if (listChanged) rebuildRows();
  syncAll();
}

void VoiceoverPanel::rebuildRows() {
  for (SegmentRow* r : rows_) {
    rowsColumn_->removeWidget(r);
    r->hide();
    r->deleteLater();
  }
  rows_.clear();
  int at = 0;
  for (const VoiceoverSegment& s : plan_->segments) {
    const UUID id = s.id;
    SegmentRow::Calls calls;
    calls.segment = [plan = plan_, id]() -> VoiceoverSegment* {
      for (auto& line : plan->segments)
        if (line.id == id) return &line;
      return nullptr;
    };
    calls.duration = [this] {
      const auto& p = model_.document().project.get();
      return p ? p->timeline.duration() : 0.0;
    };
    calls.onDelete = [this, id] {
      VoiceoverPanelState::deleteLine(*plan_, id);
      planChanged(true);
    };
    calls.onChanged = [this] { planChanged(false); };
    auto* row = new SegmentRow(std::move(calls));
    rowsColumn_->insertWidget(at++, row);
    rows_.push_back(row);
  }
}

void VoiceoverPanel::syncAll() {
  namespace S = VoiceoverPanelState;
  const auto options = voiceOptions();
  std::vector<ChoiceOption<std::string>> choices;
  for (const auto& o : options) choices.push_back({o.value, qtText(o.label)});
  // The menu is made anew when the options change; a choice runs the voice choice.
  if (options != shownOptions_) {
    shownOptions_ = options;
    ChoiceModel model = makeChoice(std::move(choices),
                                   Binding<std::string>{[plan = plan_] { return plan->voice.voiceID; },
                                                        [this](const std::string& id) { chooseVoice(id); }});
    auto* fresh = new FieldMenu(std::move(model));
    if (auto* layout = voiceMenu_->parentWidget() ? voiceMenu_->parentWidget()->layout() : nullptr) {
      if (QLayoutItem* old = layout->replaceWidget(voiceMenu_, fresh, Qt::FindChildrenRecursively))
        delete old;
    }
    voiceMenu_->hide();
    voiceMenu_->deleteLater();
    voiceMenu_ = fresh;
  } else {
    voiceMenu_->update();
  }
  const bool system = SystemVoices::isSystem(plan_->voice.voiceID);
  const auto& key = model_.voiceover().elevenLabsKey.get();
  const bool hasKey = key && !key->empty();
  listen_->setEnabled(!plan_->voice.voiceID.empty());
  listen_->setActive(isPreviewing_);
  listen_->setIcon(qtText(isPreviewing_ ? S::kPreviewingSymbol : S::kListenSymbol));
  previewError_->setVisible(previewError_text_.has_value());
  previewError_->setText(qtText(previewError_text_.value_or("")));
  PanelKit::holdWrappedHeight(previewError_, kVoiceTextWidth);
  std::string description;
  for (const ElevenVoice& v : model_.voiceover().voices.get())
    if (v.voiceID == plan_->voice.voiceID) {
      description = v.subtitle();
      break;
    }
  description_->setVisible(!description.empty());
  description_->setText(qtText(description));
  PanelKit::holdWrappedHeight(description_, kVoiceTextWidth);
  systemNote_->setVisible(system);
  serviceSliders_->setVisible(!system);
  for (LabeledSlider* s : sliders_) s->sync();
  for (Toggle2* t : toggles_) t->sync();
  keyPrompt_->setVisible(!hasKey);
  const auto draft = SettingsState::checkDraft(keyField_->text().toStdString());
  saveKey_->setEnabled(draft.canSave);
  keyProblem_->setVisible(draft.problem.has_value());
  keyProblem_->setText(qtText(draft.problem.value_or("")));
  PanelKit::holdWrappedHeight(keyProblem_, kVoiceTextWidth);
  const auto cost = S::cost(*plan_);
  costFirst_->setText(qtText(cost.first));
  costSecond_->setText(qtText(cost.second));
  PanelKit::holdWrappedHeight(costSecond_, kVoiceTextWidth);
  const auto& project = model_.document().project.get();
  const auto status = S::footerStatus(model_.voiceover().voiceoverProgress.get(), *plan_,
                                      project ? project->timeline.duration() : 0);
  progress_->setVisible(status.showsProgress);
  progress_->setValue(static_cast<int>(status.fraction * 1000));
  status_->setText(qtText(status.text));
  QPalette tone = status_->palette();
  tone.setColor(QPalette::WindowText, status.showsProgress ? Theme::textSecondary : Theme::textTertiary);
  status_->setPalette(tone);
  generate_->setText(qtText(S::generateTitle(isGenerating_)));
  generate_->setEnabled(S::canGenerate(*plan_, isGenerating_));
  generate_->updateGeometry();
  for (SegmentRow* r : rows_) r->sync();
}

void VoiceoverPanel::runAutoDirector() {
  const auto& project = model_.document().project.get();
  if (!project) return;
  if (VoiceoverPanelState::hasTypedLines(*plan_) && !(askReplace_ && askReplace_(this))) return;
  auto fresh = VoiceoverPanelState::autoDirectorPlan(project, product_->text().toStdString(), plan_->voice);
  if (!fresh) return;
  *plan_ = std::move(*fresh);
  planChanged(true);
}

void VoiceoverPanel::addLine() {
  VoiceoverPanelState::addLine(*plan_);
  planChanged(true);
}

void VoiceoverPanel::chooseVoice(const std::string& id) {
  VoiceoverPanelState::chooseVoice(*plan_, id, voiceOptions());
  planChanged(false);
  previewVoice(id);
}

void VoiceoverPanel::previewVoice(const std::string& id) {
  if (id.empty()) return;
  if (SystemVoices::isSystem(id)) {
    previewError_text_.reset();
    if (services_.systemPreviewer) services_.systemPreviewer->play(id, plan_->voice.speed);
    syncAll();
    return;
  }
  const auto& key = model_.voiceover().elevenLabsKey.get();
  if (!key || key->empty()) {
    previewError_text_ = std::string(VoiceoverPanelState::kSampleNeedsKey);
    syncAll();
    return;
  }
  if (!services_.servicePreviewer) return;
  previewError_text_.reset();
  isPreviewing_ = true;
  syncAll();
  // The sample is fetched off the main thread; its ending comes back through the event loop.
  QPointer<VoiceoverPanel> self(this);
  std::thread([previewer = services_.servicePreviewer, id, apiKey = *key, settings = plan_->voice, self] {
    auto played = previewer->play(id, apiKey, settings);
    std::optional<std::string> error;
    if (!played) error = played.error().message();
    QMetaObject::invokeMethod(qApp, [self, error] {
      if (!self) return;
      self->isPreviewing_ = false;
      if (error) self->previewError_text_ = error;
      self->syncAll();
    });
  }).detach();
}

void VoiceoverPanel::saveKey() {
  const auto draft = SettingsState::checkDraft(keyField_->text().toStdString());
  if (!draft.canSave) {
    syncAll();
    return;
  }
  if (auto saved = services_.credentials->save(draft.key); !saved) {
    model_.messages().errorMessage.set(saved.error().message());
  } else {
    model_.voiceover().elevenLabsKey.set(draft.key);
    keyField_->clear();
  }
  model_.voiceover().loadVoices(VoiceoverJob::Completion{});
}

void VoiceoverPanel::syncToActions() {
  VoiceoverPanelState::syncToActions(*plan_, model_.document().project.get());
  planChanged(false);
}

void VoiceoverPanel::generate() {
  if (!VoiceoverPanelState::canGenerate(*plan_, isGenerating_)) return;
  isGenerating_ = true;
  syncAll();
  QPointer<VoiceoverPanel> self(this);
  model_.voiceover().generateVoiceover(*plan_, *generateCaptions_, [self](VoiceoverOutcome outcome) {
    if (!self) return;
    self->isGenerating_ = false;
    if (outcome == VoiceoverOutcome::applied) {
      self->accept();
      return;
    }
    self->syncAll();
  });
}

}  // namespace vx
