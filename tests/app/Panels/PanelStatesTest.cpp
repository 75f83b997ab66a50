#include <gtest/gtest.h>

#include "app/Inspectors/TranscriptState.h"
#include "app/Inspectors/ZoomInspectorState.h"
#include "app/Panels/CaptionsPanelState.h"
#include "app/Panels/MagicPanelState.h"
#include "app/Panels/SpeedUpTypingState.h"
#include "app/Panels/VoiceoverPanelState.h"
#include "app/Timeline/TimelineLabels.h"
#include "appmodel/OpenDocument.h"
#include "core/Project/RippleEditing.h"
#include "support/AppModelFixture.h"
#include "tests/app/Model/RowTexts.h"
#include "tests/app/Panels/PanelProjects.h"

namespace vx::panel_state_tests {

using testing::PanelWord;

TEST(ZoomInspectorStateTest, EditorRowsFollowTheKind) {
  DemoProject p = testing::wordsProject({}, 30);
  ZoomEvent camera;
  camera.id = UUID::random();
  const auto cam = ZoomInspectorState::editor(&p, camera);
  EXPECT_EQ(cam.title, "Zoom");
  EXPECT_EQ(cam.scaleLabel, "Scale");
  EXPECT_TRUE(cam.showsCentre && cam.showsMotionBlur);
  EXPECT_FALSE(cam.showsLensSize || cam.showsFollowToggle);
  EXPECT_EQ(cam.centreButton, "Centre on cursor");
  EXPECT_EQ(cam.startRange, (ZoomInspectorState::SliderRange{0, 30}));

  ZoomEvent loupe = camera;
  loupe.setKind(ZoomKind::loupe);
  const auto lens = ZoomInspectorState::editor(&p, loupe);
  EXPECT_EQ(lens.title, "Glass Loupe");
  EXPECT_EQ(lens.scaleLabel, "Magnify");
  EXPECT_EQ(lens.scaleRange, (ZoomInspectorState::SliderRange{1.2, 4.0}));
  EXPECT_TRUE(lens.showsLensSize && lens.showsFollowToggle);
  EXPECT_FALSE(lens.showsCentre || lens.showsMotionBlur);
  EXPECT_EQ(lens.centreButton, "Move to cursor");

  ZoomEvent automatic = camera;
  automatic.isAutomatic = true;
  automatic.followsCursor = true;
  EXPECT_EQ(ZoomInspectorState::pickedKind(automatic), ZoomKind::follow);
  EXPECT_EQ(ZoomInspectorState::editor(&p, automatic).summary,
            "Made from your clicks. Re-running Auto Polish replaces it.");
  EXPECT_TRUE(ZoomInspectorState::editor(&p, automatic).showsAutomaticNote);
  EXPECT_EQ(ZoomInspectorState::editor(nullptr, std::nullopt).title, "Zoom");
  EXPECT_EQ(ZoomInspectorState::editor(nullptr, camera).startRange.hi, 0.1);
}

class PanelRows : public testing::AppModelFixture {
 protected:
  const DemoProject& project() const { return model->document().project->value(); }
};

TEST_F(PanelRows, EachZoomKindListsItsRowsAndTheRowsEditTheLiveZoom) {
  AppModel& m = modelWithProject();
  ZoomEvent camera(UUID::random(), 1, 2, 0.5, 0.5, {0.4, 0.6}, 2, Easing::smooth, 0.6, true, false,
                   ZoomStyle::camera, ZoomEvent::defaultLoupeSize, std::nullopt);
  m.document().edit("Zoom", [&](DemoProject& p) { p.zoomEvents = {camera}; });
  const auto editorOf = [&](const ZoomEvent& z) { return ZoomInspectorState::editor(&project(), z); };
  const auto camRows = ZoomEdits::editorRows(m.document(), camera, editorOf(camera));
  EXPECT_EQ(testing::rowTexts(camRows),
            (std::vector<std::string>{
                "Scale 1…3 1.0\u00d7…3.0\u00d7", "X 0…1 0%…100%", "Y 0…1 0%…100%", "Start 0…10 0:00…0:10",
                "Duration 0.3…8 0.3s…8.0s", "Ramp in 0…2 0.00s…2.00s", "Ramp out 0…2 0.00s…2.00s",
                "Motion blur 0…1 0%…100%", "Easing: Linear, Ease In, Ease Out, Smooth, Spring, Anticipate"}));

  ZoomEvent loupe = camera;
  loupe.setKind(ZoomKind::loupe);
  std::vector<std::string> labels;
  for (const auto& row : ZoomEdits::editorRows(m.document(), loupe, editorOf(loupe)))
    labels.push_back(InspectorRows::label(row));
  EXPECT_EQ(labels, (std::vector<std::string>{"Magnify", "Lens size", "Start", "Duration", "Ramp in",
                                              "Ramp out", "Follow the cursor", "Easing"}));
  EXPECT_EQ(testing::rowTexts(ZoomEdits::editorRows(m.document(), loupe, editorOf(loupe)))[1],
            "Lens size 0.06…0.4 6%…40%");

  // The centre's rows move the live zoom and make it hand-made; once it is gone they read it as drawn.
  std::get<InspectorRows::Slider>(camRows[1]).value.set(0.45);
  EXPECT_DOUBLE_EQ(project().zoomEvents[0].center.x, 0.45);
  EXPECT_FALSE(project().zoomEvents[0].isAutomatic);
  std::get<InspectorRows::Menu>(camRows.back()).chosen.set(0);
  EXPECT_EQ(project().zoomEvents[0].easing, ZoomInspectorState::easingOptions()[0].value);
  m.document().edit("Remove", [](DemoProject& p) { p.zoomEvents.clear(); });
  EXPECT_DOUBLE_EQ(std::get<InspectorRows::Slider>(camRows[1]).value.get(), 0.4);
  EXPECT_DOUBLE_EQ(std::get<InspectorRows::Slider>(camRows[4]).value.get(), 2);
}

TEST_F(PanelRows, TheCaptionRowsCarryTheirOptionsAndRangesAndEditTheTrack) {
  AppModel& m = modelWithProject();
  namespace S = CaptionsPanelState;
  const auto optionsOf = [](const auto& options) {
    std::string out;
    for (const auto& o : options) out += (out.empty() ? "" : ", ") + o.label;
    return out;
  };
  EXPECT_EQ(testing::rowTexts(S::fontRows(m.document())),
            (std::vector<std::string>{"Show captions", "Style: " + optionsOf(enumOptions<CaptionStyle>()),
                                      "Font: " + optionsOf(enumOptions<CaptionFont>()),
                                      "[Line by line | Word by word]"}));
  EXPECT_EQ(testing::rowTexts(S::motionRows(m.document())),
            (std::vector<std::string>{"Animation: " + optionsOf(enumOptions<CaptionAnimation>()),
                                      "Size 0.02…0.08 2.0%…8.0%", "Position 0.08…0.95 8%…95%"}));
  EXPECT_EQ(testing::rowTexts({S::backgroundRow(m.document())}), (std::vector<std::string>{"Background"}));

  const std::size_t before = model->document().undoStack->size();
  const auto font = S::fontRows(m.document());
  const std::size_t last = enumOptions<CaptionStyle>().size() - 1;
  ASSERT_NE(std::get<InspectorRows::Menu>(font[1]).chosen.get(), last);
  std::get<InspectorRows::Menu>(font[1]).chosen.set(last);
  EXPECT_EQ(project().captions.style, enumOptions<CaptionStyle>()[last].value);
  std::get<InspectorRows::Menu>(font[1]).chosen.set(last);
  const auto motion = S::motionRows(m.document());
  std::get<InspectorRows::Slider>(motion[2]).value.set(0.5);
  EXPECT_DOUBLE_EQ(project().captions.position.y, 0.5);
  std::get<InspectorRows::Slider>(motion[1]).value.set(std::nan(""));
  EXPECT_TRUE(std::get<InspectorRows::Toggle>(S::backgroundRow(m.document())).value.get());
  std::get<InspectorRows::Toggle>(S::backgroundRow(m.document())).value.set(false);
  EXPECT_FALSE(project().captions.backgroundColor);
  // The same option again and a value that is not a number make no step.
  EXPECT_EQ(model->document().undoStack->size(), before + 3);
}

// The zoom lane's block, the inspector's slider and its list read one zoom's scale alike.
TEST(ZoomInspectorStateTest, TheLaneAndTheInspectorWriteTheScaleAlike) {
  const struct {
    double scale;
    const char* text;
  } cases[] = {{1.0, "1.0×"}, {1.25, "1.25×"}, {1.5, "1.5×"}, {1.65, "1.65×"},
               {2, "2.0×"},   {2.5, "2.5×"},   {1.999, "2.0×"}, {3.1, "3.1×"}};
  for (const auto& c : cases) {
    DemoProject p = testing::wordsProject({}, 30);
    ZoomEvent z;
    z.id = UUID::random();
    z.duration = 2;
    z.scale = c.scale;
    p.zoomEvents = {z};
    EXPECT_EQ(TimelineLabels::zoomLabel(z), c.text) << c.scale;
    EXPECT_EQ(ZoomInspectorState::scaleText(c.scale), c.text) << c.scale;
    EXPECT_EQ(ZoomInspectorState::list(p, EditorSelection::none())[0].scale, c.text) << c.scale;
  }
}

TEST(ZoomInspectorStateTest, ListRowsAndTheSeekThroughTheIntro) {
  DemoProject p = testing::wordsProject({}, 30);
  ZoomEvent z;
  z.id = UUID::random();
  z.start = 4;
  z.duration = 2;
  z.scale = 1.64;
  z.isAutomatic = true;
  p.zoomEvents = {z};
  const auto rows = ZoomInspectorState::list(p, EditorSelection::zoom(z.id));
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].time, "0:04");
  EXPECT_EQ(rows[0].scale, "1.64×");
  EXPECT_EQ(rows[0].symbol, "wand.and.stars");
  EXPECT_TRUE(rows[0].isSelected && rows[0].isAutomatic);
  EXPECT_TRUE(ZoomInspectorState::list(std::nullopt, EditorSelection::none()).empty());
  EXPECT_DOUBLE_EQ(ZoomInspectorState::seekTarget(p, z), 5);
  testing::addIntro(p, 2);
  EXPECT_DOUBLE_EQ(ZoomInspectorState::seekTarget(p, z), 7) << "the zoom's middle plus the intro";
}

TEST(MagicPanelStateTest, HealthRows) {
  CaptureHealth clean(600);
  clean.keyboardCaptured = true;
  auto rows = MagicPanelState::healthRows(clean);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].clean, true);

  CaptureHealth troubled(600);
  troubled.repeatedFrames = 1;
  troubled.keyboardCaptured = false;
  troubled.microphoneLost = true;
  troubled.cameraLost = true;
  troubled.memoryPressureEvents = 1;
  rows = MagicPanelState::healthRows(troubled);
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[1].text, "1 frame held a still screen.");
  EXPECT_EQ(rows[2].text, MagicPanelState::kKeystrokesMissing);
  EXPECT_EQ(rows[3].text, "The microphone and camera were on but recorded nothing.");
  EXPECT_EQ(rows[4].text, "1 memory pressure warning while recording.");

  CaptureHealth camera(600);
  camera.cameraLost = true;
  rows = MagicPanelState::healthRows(camera);
  ASSERT_EQ(rows.size(), 2u) << "an absent keyboard flag shows no keystroke warning";
  EXPECT_EQ(rows[1].text, "The camera was on but recorded nothing.");
}

TEST(MagicPanelStateTest, SectionsAndSilence) {
  DemoProject p = testing::wordsProject({});
  p.metadata.health.framesWritten = 0;
  p.metadata.health.repeatedFrames = 4;
  p.silences = {SilenceSpan{UUID::random(), 2, 1.25, false}, SilenceSpan{UUID::random(), 9, 2.25, true}};
  auto view = MagicPanelState::make(p, std::nullopt);
  EXPECT_FALSE(view.showsHealth) << "no frames written, no health section";
  EXPECT_FALSE(view.showsLastRun);
  EXPECT_TRUE(view.showsSilence);
  EXPECT_EQ(view.silenceText, "3.5s across 2 gaps");
  p.metadata.health.framesWritten = 10;
  EXPECT_TRUE(MagicPanelState::make(p, DirectorReport{}).showsHealth);
  EXPECT_EQ(MagicPanelState::make(p, DirectorReport{}).lastRun, DirectorReport{}.summaryLines());

  DirectorSettings off;
  off.smartZoom = false;
  const auto& follow = MagicPanelState::switches()[1];
  EXPECT_EQ(follow.label, "Zoom follows the cursor");
  EXPECT_FALSE(MagicPanelState::switchEnabled(follow, off));
  EXPECT_TRUE(MagicPanelState::switchEnabled(follow, DirectorSettings{}));
  EXPECT_EQ(MagicPanelState::switches().size(), 10u);
}

TEST(SpeedUpTypingStateTest, TextsAndSavings) {
  EXPECT_EQ(SpeedUpTypingState::make(std::nullopt).emptyText, SpeedUpTypingState::kNoStretches);
  DemoProject none = testing::wordsProject({});
  none.metadata.health.keyboardCaptured = false;
  EXPECT_EQ(SpeedUpTypingState::make(none).emptyText, SpeedUpTypingState::kNoKeystrokes);

  DemoProject p = testing::wordsProject({}, 60);
  testing::addTyping(p, 10, 20);
  const auto view = SpeedUpTypingState::make(p);
  ASSERT_EQ(view.stretches.size(), 1u);
  EXPECT_EQ(view.countText, "1 stretch, 10.0s of typing");
  struct Case {
    double factor;
    std::string text;
  };
  for (const Case& c : std::vector<Case>{
           {2, "Speed up — saves 5.0s"}, {3, "Speed up — saves 6.7s"}, {4, "Speed up — saves 7.5s"}}) {
    EXPECT_EQ(SpeedUpTypingState::buttonText(SpeedUpTypingState::saving(p, c.factor)), c.text);
  }

  // Clips already at 3× can go only to the 4× limit: the saving is what that edit makes.
  DemoProject fast = testing::wordsProject({}, 60);
  testing::addTyping(fast, 10, 40, 0.2);
  ASSERT_TRUE(RippleEditing::setSpeed(fast, 3, fast.timeline.clips.front().id));
  const auto stretches = SpeedUpTypingState::make(fast).stretches;
  ASSERT_EQ(stretches.size(), 1u);
  const double total = stretches.front().duration;
  const double saving = SpeedUpTypingState::saving(fast, 4);
  EXPECT_NEAR(saving, total * (1 - 3.0 / 4), 0.05);
  EXPECT_LT(saving, total * (1 - 1.0 / 4) - 1) << "not the saving of a 4× speed-up from normal speed";
}

std::vector<TimelineWord> placed(const std::vector<PanelWord>& words) {
  return testing::wordsProject(words).timelineWords();
}

TEST(TranscriptStateTest, Paragraphs) {
  // A gap just under 1.2 s does not break; just over does.
  auto words = placed({{"one", 0, 0.8}, {"two", 1.99, 2.3}, {"three", 3.51, 3.9}});
  auto paras = TranscriptState::paragraphs(words);
  ASSERT_EQ(paras.size(), 2u);
  EXPECT_EQ(paras[0].size(), 2u);

  // A sentence end breaks only once the paragraph holds twelve words.
  std::vector<PanelWord> sentence;
  for (int i = 0; i < 14; ++i)
    sentence.push_back({i == 10 || i == 11 ? "end." : "w", i * 0.3, i * 0.3 + 0.2});
  paras = TranscriptState::paragraphs(placed(sentence));
  ASSERT_EQ(paras.size(), 2u);
  EXPECT_EQ(paras[0].size(), 12u);
  EXPECT_TRUE(TranscriptState::paragraphs({}).empty());
}

TEST(TranscriptStateTest, TapWithModifiers) {
  std::vector<PanelWord> list;
  for (int i = 0; i < 10; ++i) list.push_back({"w" + std::to_string(i), i * 0.5, i * 0.5 + 0.3});
  const auto words = placed(list);
  const auto id = [&](int i) { return words[static_cast<std::size_t>(i)].word.id; };
  TranscriptState::WordSelection s;
  TranscriptState::tap(s, 7, words, {});
  EXPECT_EQ(s.selected, (std::unordered_set<UUID>{id(7)}));
  TranscriptState::tap(s, 3, words, {.shift = true});
  EXPECT_EQ(s.selected.size(), 5u) << "words 3 to 7";
  EXPECT_EQ(s.anchor, id(7)) << "a shift range keeps the anchor";
  TranscriptState::tap(s, 5, words, {.command = true});
  EXPECT_EQ(s.selected.size(), 4u);
  EXPECT_FALSE(s.selected.contains(id(5)));
  TranscriptState::tap(s, 5, words, {});
  TranscriptState::tap(s, 5, words, {});
  EXPECT_TRUE(s.selected.empty()) << "a plain click on the only selected word empties the selection";
  EXPECT_EQ(s.anchor, id(5));

  // A vanished anchor: shift acts as a plain click, and with Ctrl as a toggle.
  s.anchor = UUID::random();
  s.selected = {id(1)};
  TranscriptState::tap(s, 2, words, {.shift = true});
  EXPECT_EQ(s.selected, (std::unordered_set<UUID>{id(2)}));
  s.anchor = UUID::random();
  TranscriptState::tap(s, 4, words, {.shift = true, .command = true});
  EXPECT_EQ(s.selected, (std::unordered_set<UUID>{id(2), id(4)}));

  TranscriptState::WordSelection none;
  TranscriptState::tap(none, 6, words, {.shift = true});
  EXPECT_EQ(none.selected, (std::unordered_set<UUID>{id(6)}));

  // Headers and the editor text.
  EXPECT_EQ(TranscriptState::header(TranscriptState::WordSelection{}), TranscriptState::Header::help);
  TranscriptState::WordSelection two;
  two.selected = {id(8), id(1)};
  EXPECT_TRUE(TranscriptState::cutsOnDelete(two));
  TranscriptState::beginEdit(two, words);
  EXPECT_EQ(two.editingText, "w1 w8");
  EXPECT_EQ(TranscriptState::header(two), TranscriptState::Header::correctionEditor);
  EXPECT_FALSE(TranscriptState::cutsOnDelete(two));
  EXPECT_FALSE(TranscriptState::canSave(std::string(" \t ")));
  EXPECT_TRUE(TranscriptState::canSave(std::string(" x ")));
}

TEST(TranscriptStateTest, ChipLooksAndCurrentWord) {
  const auto make = [](std::string text, float confidence) {
    return TranscriptWord(UUID::random(), std::move(text), 0, 1, confidence);
  };
  using C = TranscriptState::ChipColour;
  using F = TranscriptState::ChipFill;
  EXPECT_EQ(TranscriptState::chipLook(make("word", 0.39f), false, false),
            (TranscriptState::ChipLook{C::tertiary, false, F::none, "39% confident"}));
  EXPECT_EQ(TranscriptState::chipLook(make("word", 0.4f), false, true),
            (TranscriptState::ChipLook{C::text, false, F::current, "40% confident"}));
  EXPECT_EQ(TranscriptState::chipLook(make("Um,", 0.1f), true, true),
            (TranscriptState::ChipLook{C::warning, true, F::selected, "Filler word"}));

  DemoProject p = testing::wordsProject({{"a", 1, 2}, {"b", 3, 4}, {"c", 4, 5}});
  const auto words = p.timelineWords();
  EXPECT_EQ(TranscriptState::currentWord(words, 3), 1u) << "a word starting at the playhead is current";
  EXPECT_EQ(TranscriptState::currentWord(words, 4), 2u) << "one ending there is not";
  EXPECT_EQ(TranscriptState::currentWord(words, 2.5), std::nullopt);
  EXPECT_EQ(TranscriptState::currentWord(words, 0.5), std::nullopt);
  testing::addIntro(p, 2);
  EXPECT_EQ(TranscriptState::currentWordAtPlayhead(p, words, 5), 1u)
      << "a word at 3 s is current at playhead 5 s";
  EXPECT_DOUBLE_EQ(TranscriptState::seekTarget(p, words[1]), 5);
}

TEST(TranscriptStateTest, CleanupRows) {
  EXPECT_EQ(TranscriptState::fillerRow(0),
            (TranscriptState::CleanupRow{"mouth", "Remove filler words", "None found", false}));
  EXPECT_EQ(TranscriptState::fillerRow(3).detail, "3 found — um, uh and the like");
  const std::vector<TimeRange> one = {{1, 0.9}};
  EXPECT_EQ(TranscriptState::pauseRow(one).detail, "1 pause, 0.9s in total");
  EXPECT_EQ(TranscriptState::pauseRow({}).detail, "No long pauses");
  EXPECT_FALSE(TranscriptState::pauseRow({}).enabled);
  EXPECT_EQ(TranscriptState::progressText(0.426), "43%");
}

TEST(CaptionsPanelStateTest, ValuesAndFileName) {
  auto none = CaptionsPanelState::make(std::nullopt);
  EXPECT_FALSE(none.showsTranscriptButton || none.showsNarrationButton || none.showEnabled || none.canExport);
  EXPECT_EQ(none.footer, "No caption lines yet");
  EXPECT_TRUE(none.background);

  DemoProject p = testing::wordsProject({{"hello", 0, 1}});
  auto view = CaptionsPanelState::make(p);
  EXPECT_TRUE(view.showsTranscriptButton);
  EXPECT_EQ(view.transcriptButton, "Make captions from my voice");
  p.captions.cues = {CaptionCue(UUID::random(), 0, 1, "Hello", {})};
  p.captions.style = CaptionStyle::karaoke;
  view = CaptionsPanelState::make(p);
  EXPECT_EQ(view.transcriptButton, "Rebuild captions from transcript");
  EXPECT_EQ(view.footer, "1 caption lines");
  EXPECT_TRUE(view.showsHighlight && view.canExport && view.showEnabled);
  VoiceoverPlan plan;
  EXPECT_FALSE(CaptionsPanelState::make([&] {
                 p.voiceover = plan;
                 return p;
               }())
                   .showsNarrationButton);
  plan.segments = {VoiceoverSegment::line("Hi")};
  p.voiceover = plan;
  EXPECT_TRUE(CaptionsPanelState::make(p).showsNarrationButton);

  EXPECT_EQ(CaptionsPanelState::sizeText(0.042), "4.2%");
  EXPECT_EQ(CaptionsPanelState::positionText(0.88), "88%");
  EXPECT_EQ(CaptionsPanelState::proposedFileName(std::nullopt), "Captions.srt");
  p.name = std::string("Q3/review\0x", 11);
  EXPECT_EQ(CaptionsPanelState::proposedFileName(p), "Q3-review-x.srt");
}

TEST(VoiceoverPanelStateTest, VoiceLabelsWithAndWithoutAKey) {
  const std::vector<SystemVoices::Voice> system = {{"system:gmw/en-US", "English (America)", ""},
                                                   {"system:x", "Tiered", "Premium"}};
  const std::vector<ElevenVoice> service = {[] {
    ElevenVoice v;
    v.voiceID = "abc";
    v.name = "Rachel";
    return v;
  }()};
  auto options = VoiceoverPanelState::voiceOptions(system, std::nullopt, service);
  ASSERT_EQ(options.size(), 2u);
  EXPECT_EQ(options[0].label, "English (America) · computer");
  EXPECT_EQ(options[1].label, "Tiered · computer Premium");
  EXPECT_EQ(VoiceoverPanelState::voiceOptions(system, std::string(), service).size(), 2u);
  options = VoiceoverPanelState::voiceOptions(system, std::string("sk_0123456789"), service);
  ASSERT_EQ(options.size(), 3u);
  EXPECT_EQ(options[2], (VoiceoverPanelState::VoiceOption{"abc", "Rachel · AI"}));

  VoiceoverPlan plan = VoiceoverPanelState::initialPlan(std::nullopt);
  EXPECT_FALSE(SystemVoices::isSystem(plan.voice.voiceID));
  VoiceoverPanelState::checkVoice(plan, {});
  EXPECT_FALSE(SystemVoices::isSystem(plan.voice.voiceID)) << "no options: the voice stays";
  VoiceoverPanelState::checkVoice(plan, options);
  EXPECT_EQ(plan.voice.voiceID, "system:gmw/en-US");
  EXPECT_EQ(plan.voice.voiceName, "English (America) · computer");

  plan.segments = {VoiceoverSegment::line("Hello there")};
  plan.segments[0].audioAsset = "a.caf";
  plan.segments[0].audioDuration = 1;
  plan.segments[0].isDirty = false;
  VoiceoverPanelState::chooseVoice(plan, "gone", options);
  EXPECT_EQ(plan.voice.voiceName, "Voice");
  EXPECT_TRUE(plan.segments[0].isDirty);
  EXPECT_FALSE(plan.segments[0].audioAsset);
}

TEST(VoiceoverPanelStateTest, CostFooterAndGenerate) {
  VoiceoverPlan plan;
  plan.voice.voiceID = "system:gmw/en-US";
  EXPECT_EQ(VoiceoverPanelState::cost(plan),
            (VoiceoverPanelState::Cost{"Free — made on this computer", "Everything is already generated."}));
  plan.voice.voiceID = "abc";
  plan.segments = {VoiceoverSegment::line("Hello")};
  EXPECT_EQ(
      VoiceoverPanelState::cost(plan),
      (VoiceoverPanelState::Cost{"5 characters to generate", "Only lines you changed are re-generated."}));
  EXPECT_TRUE(VoiceoverPanelState::canGenerate(plan, false));
  EXPECT_FALSE(VoiceoverPanelState::canGenerate(plan, true));
  EXPECT_FALSE(VoiceoverPanelState::canGenerate(VoiceoverPlan{}, false));
  VoiceoverPlan blank;
  blank.segments = {VoiceoverSegment::line(" ")};
  EXPECT_TRUE(VoiceoverPanelState::canGenerate(blank, false)) << "blanks count as typed";
  EXPECT_FALSE(VoiceoverPanelState::hasTypedLines(blank));

  using P = VoiceoverStudio::Progress;
  EXPECT_EQ(VoiceoverPanelState::footerStatus(P{0, 3, "Welcome"}, plan, 10).text, "1/3 — Welcome");
  EXPECT_EQ(VoiceoverPanelState::footerStatus(P{2, 3, ""}, plan, 10).text, "Finishing…");
  EXPECT_DOUBLE_EQ(VoiceoverPanelState::footerStatus(P{1, 0, "x"}, plan, 10).fraction, 1);
  plan.layout(std::nullopt);
  EXPECT_EQ(VoiceoverPanelState::footerStatus(std::nullopt, plan, 75).text,
            "Narration runs 0:00 · video is 1:15");
  EXPECT_EQ(VoiceoverPanelState::speedText(0.7), "0.70×");
  EXPECT_EQ(VoiceoverPanelState::percentText(0.75), "75%");
}

TEST(VoiceoverPanelStateTest, ScriptLines) {
  VoiceoverPlan plan;
  VoiceoverPanelState::addLine(plan);
  VoiceoverPanelState::relayout(plan, std::nullopt);
  ASSERT_EQ(plan.segments.size(), 1u);
  EXPECT_EQ(VoiceoverPanelState::lineHeader(plan.segments[0], 0).start, "0:00");
  EXPECT_DOUBLE_EQ(VoiceoverPanelState::lineHeader(plan.segments[0], 0).anchorMax, 0.1);
  VoiceoverSegment& line = plan.segments[0];
  line.audioAsset = "a.caf";
  line.audioDuration = 2;
  line.isDirty = false;
  EXPECT_FALSE(VoiceoverPanelState::setText(line, ""));
  EXPECT_TRUE(line.hasAudio()) << "the same text keeps the audio";
  EXPECT_TRUE(VoiceoverPanelState::setText(line, "New words"));
  EXPECT_FALSE(line.audioAsset);
  EXPECT_TRUE(VoiceoverPanelState::hasTypedLines(plan));
  VoiceoverPanelState::deleteLine(plan, line.id);
  EXPECT_TRUE(plan.segments.empty());
  EXPECT_FALSE(VoiceoverPanelState::autoDirectorPlan(std::nullopt, "", plan.voice));
}

TEST(VoiceoverPanelStateTest, SyncAndTheAutomaticPlanAnchorWhereTheClicksPlayOnTheTimeline) {
  // The first 10 s of the recording are cut away: source 10…40 plays at 0…30.
  DemoProject p = testing::wordsProject({}, 60);
  p.timeline.clips = {VideoClip(UUID::random(), "recording.mov", 0, 10, 30, 1, 0, false)};
  std::vector<ClickEvent> clicks;
  for (double t : {5.0, 14.0, 22.0})
    clicks.emplace_back(UUID::random(), t, UnitPoint2{0.5, 0.5}, MouseButton::left);
  p.metadata.clicks = clicks;
  p.metadata.appSpans = {AppFocusSpan{0, 12, "com.example.first", "First"},
                         AppFocusSpan{12, 48, "org.example.second", "Second"}};

  const auto anchors = [](const VoiceoverPlan& plan) {
    std::vector<std::optional<double>> out;
    for (const auto& s : plan.segments) out.push_back(s.anchor);
    return out;
  };
  struct Case {
    const char* name;
    std::vector<std::optional<double>> before;
    std::vector<std::optional<double>> after;
  };
  for (const Case& c : std::vector<Case>{
           {"the click in the cut is dropped; more lines than clicks", {{}, {}, {}}, {3.6, 11.6, {}}},
           {"an anchored first line keeps its anchor, the second takes the second click",
            {1.0, {}},
            {1.0, 11.6}},
       }) {
    SCOPED_TRACE(c.name);
    VoiceoverPlan plan;
    for (const auto& anchor : c.before) {
      plan.segments.push_back(VoiceoverSegment::line("Here we go"));
      plan.segments.back().anchor = anchor;
    }
    VoiceoverPanelState::syncToActions(plan, p);
    const auto got = anchors(plan);
    ASSERT_EQ(got.size(), c.after.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      ASSERT_EQ(got[i].has_value(), c.after[i].has_value()) << i;
      if (got[i]) {
        EXPECT_NEAR(*got[i], *c.after[i], 1e-9) << i;
      }
    }
  }

  const RecordingMetadata timed = VoiceoverPanelState::narratedMetadata(p);
  ASSERT_EQ(timed.application(1.0).value_or(AppFocusSpan{}).name, "First") << "source 11 s";
  EXPECT_EQ(timed.application(3.0).value_or(AppFocusSpan{}).name, "Second") << "source 13 s";
  const VoiceoverPlan drafted = VoiceoverPanelState::initialPlan(p);
  for (const auto& s : drafted.segments) {
    if (s.anchor) {
      EXPECT_LE(*s.anchor, 30) << "every anchor lies on the 30 s timeline";
    }
  }
  EXPECT_TRUE(std::any_of(drafted.segments.begin(), drafted.segments.end(), [](const auto& s) {
    return s.anchor && std::abs(*s.anchor - 3.6) < 1e-9;
  })) << "the click at source 14 s is narrated at 4 s, less the lead-in";
}

}  // namespace vx::panel_state_tests
