#include <gtest/gtest.h>

#include <algorithm>

#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QTest>

#include "app/DesignSystem/Panel.h"
#include "app/DesignSystem/StyledButton.h"
#include "app/Inspectors/TranscriptInspector.h"
#include "app/Inspectors/WordChip.h"
#include "app/Inspectors/ZoomInspector.h"
#include "app/Inspectors/ZoomInspectorState.h"
#include "app/Panels/CaptionsPanel.h"
#include "app/Panels/MagicPanel.h"
#include "app/Panels/SubtitleSavePanel.h"
#include "app/Panels/VoiceoverPanel.h"
#include "appmodel/OpenDocument.h"
#include "appmodel/VoiceoverJob.h"
#include "platform/secrets/SecretStore.h"
#include "platform/tts/SpeechSynthesizer.h"
#include "support/AppModelFixture.h"
#include "support/ClippedText.h"
#include "support/Screenshots.h"
#include "tests/app/Inspectors/InspectorFakes.h"
#include "tests/app/Inspectors/InspectorProjects.h"
#include "voice/Credentials/VoiceCredentials.h"
#include "voice/Service/ElevenLabsClient.h"

namespace vx::panel_shot_tests {

constexpr int kPanelWidth = 300;

class NoAnswerPanel : public SubtitleSavePanel {
 public:
  std::optional<std::filesystem::path> choose(QWidget*, const QString&) override { return std::nullopt; }
};

class ShotKeyring final : public SecretStore {
 public:
  std::expected<void, SecretError> store(const SecretQuery&, const std::string&,
                                         const std::string&) override {
    return {};
  }
  std::expected<std::optional<std::string>, SecretError> lookup(const SecretQuery&) override {
    return std::optional<std::string>();
  }
  std::expected<void, SecretError> clear(const SecretQuery&) override { return {}; }
};

DemoProject spokenRecording() {
  DemoProject p = testing::demoRecording("Onboarding tour");
  const char* said[] = {"So",  "um,",  "here",     "is",      "the",    "dashboard.", "You",
                        "can", "see",  "every",    "project", "at",     "a",          "glance,",
                        "and", "uh",   "the",      "numbers", "update", "live.",      "Next",
                        "we",  "open", "settings", "and",     "invite", "the",        "team."};
  std::vector<TranscriptWord> words;
  double t = 1.0;
  for (std::size_t i = 0; i < std::size(said); ++i) {
    if (i == 20) t += 1.6;
    words.emplace_back(UUID::random(), said[i], t, t + 0.32, i == 9 ? 0.31f : 0.92f);
    t += 0.42;
  }
  Transcript transcript;
  transcript.words = words;
  p.transcript = transcript;
  p.metadata.health = CaptureHealth(5400, 3, 0, 2);
  p.metadata.health.keyboardCaptured = true;
  return p;
}

class PanelShots : public testing::AppModelFixture {
 protected:
  testing::FakeEditorPreview preview;
  testing::FakeColorPicker colours;
  NoAnswerPanel savePanel;

  AppModel& polished() {
    AppModel& m = makeModel();
    open(testing::saveRecording(spokenRecording(), root / "Projects"));
    DirectorSettings settings;
    settings.removeSilence = true;
    m.runAutoPolish(settings);
    return m;
  }
  void shoot(QWidget& view, const std::string& name) {
    view.resize(kPanelWidth, 400);
    view.show();
    QApplication::processEvents();
    const int tall = std::max({view.heightForWidth(kPanelWidth), view.sizeHint().height(),
                               view.layout() ? view.layout()->totalMinimumSize().height() : 0});
    // Laid out at the picture's size, no wrapped text may lose a line.
    view.setFixedSize(kPanelWidth, tall);
    QApplication::processEvents();
    EXPECT_EQ(testing::clippedTexts(view), std::vector<std::string>{}) << name;
    testing::writeShot(view, {kPanelWidth, tall}, name);
  }
  VoiceoverServices voiceServices() {
    VoiceoverServices s;
    s.synthesizer = std::shared_ptr<SpeechSynthesizer>(makeEspeakSynthesizer());
    s.keyring = std::make_shared<ShotKeyring>();
    s.credentials = std::make_shared<VoiceCredentials>(*s.keyring);
    return s;
  }
};

TEST_F(PanelShots, Zoom) {
  AppModel& m = polished();
  ASSERT_FALSE(m.document().project->value().zoomEvents.empty());
  const ZoomEvent first = m.document().project->value().zoomEvents.front();
  m.document().selection.set(EditorSelection::zoom(first.id));
  ZoomInspector view(m.document(), preview);
  EXPECT_TRUE(view.slider(QStringLiteral("Scale")));
  EXPECT_EQ(view.rows().size(), m.document().project->value().zoomEvents.size());
  shoot(view, "panel-zoom");

  ZoomEdits::setKind(m.document(), first.id, ZoomKind::loupe);
  QApplication::processEvents();
  EXPECT_TRUE(view.slider(QStringLiteral("Lens size")));
  EXPECT_TRUE(view.slider(QStringLiteral("Magnify")));
  shoot(view, "panel-zoom-loupe");
}

TEST_F(PanelShots, AutoPolish) {
  AppModel& m = polished();
  MagicPanel view(m);
  view.setShowsOptions(true);
  EXPECT_FALSE(view.lastRunPanel()->isHidden());
  EXPECT_FALSE(view.healthPanel()->isHidden());
  shoot(view, "panel-auto-polish");
}

TEST_F(PanelShots, TranscriptWithASelectionAndACorrection) {
  AppModel& m = polished();
  TranscriptInspector view(m, preview, colours, &savePanel);
  view.resize(kPanelWidth, 400);
  view.show();
  QApplication::processEvents();
  ASSERT_GE(view.words().size(), 10u);
  view.tapWord(6, {});
  view.tapWord(8, {.shift = true});
  preview.seek(view.words()[12].range.start + 0.05);
  EXPECT_EQ(view.selectionLabel()->text(), QStringLiteral("3 selected"));
  EXPECT_FALSE(view.selectionBar()->isHidden());
  shoot(view, "panel-transcript");

  // The pane at its narrowest (280 points less its padding of 12 on both sides): the buttons wrap
  // rather than widen the panels past its edge.
  constexpr int kNarrowest = 280 - 2 * 12;
  EXPECT_LE(view.minimumSizeHint().width(), kNarrowest);
  view.setMinimumSize(0, 0);
  view.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  const int tall = std::max(view.heightForWidth(kNarrowest), view.sizeHint().height());
  view.setFixedSize(kNarrowest, tall);
  // A picture written before leaves the view hidden, and a hidden view's layouts wait.
  view.show();
  QApplication::processEvents();
  const auto* cut = view.findChild<QWidget*>(QStringLiteral("cutFromVideo"));
  ASSERT_NE(cut, nullptr);
  EXPECT_LE(cut->mapTo(&view, QPoint(cut->width(), 0)).x(), kNarrowest);
  EXPECT_EQ(testing::clippedTexts(view), std::vector<std::string>{});
  testing::writeShot(view, {kNarrowest, tall}, "panel-transcript-narrow");

  view.beginEdit();
  EXPECT_EQ(view.correctionField()->text(), QStringLiteral("You can see"));
  EXPECT_FALSE(view.correctionEditor()->isHidden());
  shoot(view, "panel-transcript-correction");
}

TEST_F(PanelShots, Captions) {
  AppModel& m = polished();
  m.captionsFromTranscript();
  m.document().edit("Karaoke", [](DemoProject& p) { p.captions.style = CaptionStyle::karaoke; });
  TranscriptInspector transcript(m, preview, colours, &savePanel);
  CaptionsPanel* view = transcript.captions();
  view->setParent(nullptr);
  ASSERT_FALSE(m.document().project->value().captions.cues.empty());
  shoot(*view, "panel-captions");
  delete view;
}

TEST_F(PanelShots, VoiceoverStudio) {
  AppModel& m = polished();
  VoiceoverPanel view(m, voiceServices());
  view.show();
  QApplication::processEvents();
  ASSERT_TRUE(SystemVoices::isSystem(view.plan().voice.voiceID));
  EXPECT_FALSE(view.systemNote()->isHidden());
  EXPECT_FALSE(view.keyPrompt()->isHidden());
  testing::writeShot(view, {VoiceoverPanel::kWidth, VoiceoverPanel::kHeight}, "voiceover-studio");

  m.voiceover().elevenLabsKey.set("sk_shots_0123456789");
  m.voiceover().voices.set(ElevenLabsClient::builtInVoices());
  view.chooseVoice(ElevenLabsClient::builtInVoices().front().voiceID);
  QApplication::processEvents();
  EXPECT_TRUE(view.keyPrompt()->isHidden());
  EXPECT_FALSE(view.serviceSliders()->isHidden());
  EXPECT_TRUE(view.costFirst()->text().endsWith(QStringLiteral(" characters to generate")));
  testing::writeShot(view, {VoiceoverPanel::kWidth, VoiceoverPanel::kHeight}, "voiceover-studio-service");
}

}  // namespace vx::panel_shot_tests
