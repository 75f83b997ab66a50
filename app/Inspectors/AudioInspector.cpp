#include "app/Inspectors/AudioInspector.h"

#include <QHBoxLayout>

#include "app/DesignSystem/GestureSlider.h"
#include "app/DesignSystem/IconButton.h"
#include "app/DesignSystem/Panel.h"
#include "app/DesignSystem/SecondaryButtonStyle.h"
#include "app/DesignSystem/SegmentedChoice.h"
#include "app/DesignSystem/StyledButton.h"
#include "app/Inspectors/FileOpenPanel.h"
#include "app/Inspectors/MusicImport.h"
#include "app/Model/EditorPreview.h"
#include "app/Model/InspectorLayout.h"
#include "app/Model/ModelGestures.h"
#include "app/Model/RowBuilder.h"
#include "appmodel/AppModel.h"
#include "appmodel/OpenDocument.h"
#include "render/Audio/VoiceIsolator.h"

namespace vx {

using namespace InspectorLayout;

namespace {

constexpr int kGainReadoutWidth = 40;
constexpr double kMuteButtonSize = 22;

// Keys of what a row shows beyond its values: rows are rebuilt only when these change.
bool sameAudioRowShapes(const std::vector<AudioInspectorState::Row>& a,
                        const std::vector<AudioInspectorState::Row>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i].id != b[i].id || a[i].role != b[i].role || a[i].showsStrength != b[i].showsStrength ||
        a[i].muted != b[i].muted)
      return false;
  return true;
}

}  // namespace

AudioInspector::AudioInspector(AppModel& model, FileOpenPanel& files, QWidget* parent)
    : QWidget(parent), model_(model), files_(files) {
  QVBoxLayout* stack = panelStack(this);
  QVBoxLayout* mixer = nullptr;
  QWidget* mixerContent = contentColumn(12, &mixer);
  empty_ = caption(QString::fromUtf8(AudioInspectorState::kNoAudioText), 11, Theme::textTertiary);
  mixer->addWidget(empty_);
  auto* rowsHolder = new QWidget;
  rowStack_ = new QVBoxLayout(rowsHolder);
  rowStack_->setContentsMargins(0, 0, 0, 0);
  rowStack_->setSpacing(12);
  mixer->addWidget(rowsHolder);
  music_ = new StyledButton(QStringLiteral("Add background music…"), SecondaryButtonStyle{true});
  connect(music_, &QAbstractButton::clicked, this, [this] { addMusic(); });
  mixer->addWidget(music_);
  stack->addWidget(new Panel(mixerContent, QStringLiteral("Mixer")));

  QVBoxLayout* duck = nullptr;
  QWidget* duckContent = contentColumn(12, &duck);
  duckRows_.emplace(continuousEditing(model.document()), 0);
  for (QWidget* row : duckRows_->make(AudioEdits::duckingRows(model.document()))) duck->addWidget(row);
  ducking_ = new Panel(duckContent, QStringLiteral("Ducking"));
  stack->addWidget(ducking_);

  subscription_ = model.document().project.subscribe([this](const auto&) { sync(); });
  sync();
}

AudioInspector::~AudioInspector() { subscription_.reset(); }

void AudioInspector::addMusic() {
  const auto file = files_.chooseFile(this, FileOpenPanel::Kind::audio);
  if (!file || !model_.document().package.get() || !model_.document().project.get()) return;
  MusicImport::start(model_, *file);
}

void AudioInspector::sync() {
  const auto view = AudioInspectorState::make(model_.document().project.get());
  empty_->setVisible(view.showsEmpty);
  if (!sameAudioRowShapes(view.rows, shown_)) rebuildRows(view.rows);
  shown_ = view.rows;
  for (std::size_t i = 0; i < rows_.size() && i < view.rows.size(); ++i) {
    const auto& row = view.rows[i];
    RowWidgets& w = rows_[i];
    if (!w.gain->isGestureOpen()) w.gain->setValue(row.gain);
    w.readout->setText(qtText(row.gainText));
    if (w.voice) w.voice->sync();
  }
  ducking_->setVisible(view.showsDucking);
  duckRows_->sync();
}

void AudioInspector::rebuildRows(const std::vector<AudioInspectorState::Row>& rows) {
  for (RowWidgets& w : rows_) {
    rowStack_->removeWidget(w.row);
    w.row->hide();
    w.row->deleteLater();
  }
  rows_.clear();
  AppModel* m = &model_;
  for (const auto& row : rows) {
    const AudioRole role = row.role;
    RowWidgets w;
    w.row = new QWidget;
    auto* column = new QVBoxLayout(w.row);
    column->setContentsMargins(0, 4, 0, 4);
    column->setSpacing(6);
    auto* head = new QHBoxLayout;
    auto* title = caption(qtText(row.title), 12, Theme::text, false);
    title->setFont(Theme::systemFont(12, QFont::Medium));
    head->addWidget(title);
    head->addStretch(1);
    w.mute =
        new IconButton(qtText(row.muted ? "speaker.slash.fill" : "speaker.wave.2.fill"),
                       row.muted ? QStringLiteral("Unmute") : QStringLiteral("Mute"), false, kMuteButtonSize);
    connect(w.mute, &QAbstractButton::clicked, this, [m, role] {
      AudioEdits::setTrack(m->document(), role, [](AudioTrack& t) { t.isMuted = !t.isMuted; });
    });
    head->addWidget(w.mute);
    column->addLayout(head);
    auto* gainLine = new QHBoxLayout;
    gainLine->setSpacing(8);
    w.gain = new GestureSlider(0, AudioInspectorState::kMaximumGain, continuousEditing(model_.document()));
    w.gain->setValue(row.gain);
    w.gain->onValueChanged([m, role](double v) {
      if (!std::isfinite(v)) return;
      AudioEdits::setTrack(m->document(), role, [v](AudioTrack& t) { t.gain = v; });
    });
    gainLine->addWidget(w.gain, 1);
    w.readout = caption(qtText(row.gainText), 10, Theme::textSecondary, false);
    w.readout->setFont(Theme::monoFont(10, QFont::Normal));
    w.readout->setFixedWidth(kGainReadoutWidth);
    w.readout->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    gainLine->addWidget(w.readout);
    column->addLayout(gainLine);
    if (row.showsVoice) {
      w.voice = std::make_shared<RowBuilder>(continuousEditing(model_.document()), 0);
      const auto voice = AudioEdits::voiceRows(model_.document(), role, VoiceIsolator::isAvailable());
      column->addWidget(w.voice->make(voice[0]));
      if (row.showsStrength) {
        // A row without a label is the bare choice.
        w.strength =
            static_cast<SegmentedChoice*>(w.voice->make(AudioEdits::strengthRow(model_.document(), role)));
        column->addWidget(w.strength);
      }
      for (std::size_t i = 1; i < voice.size(); ++i) column->addWidget(w.voice->make(voice[i]));
      for (const auto& r : voice) w.toggles.push_back(w.voice->toggle(InspectorRows::label(r)));
    }
    column->addWidget(divider());
    rowStack_->addWidget(w.row);
    rows_.push_back(w);
  }
}

}  // namespace vx
