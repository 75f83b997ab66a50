#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QTest>
#include <fstream>
#include <sstream>

#include "app/DesignSystem/InspectorRow.h"
#include "app/DesignSystem/LabeledSlider.h"
#include "app/DesignSystem/Panel.h"
#include "app/DesignSystem/SegmentedChoice.h"
#include "app/DesignSystem/StyledButton.h"
#include "app/DesignSystem/Theme.h"
#include "app/DesignSystem/Toggle2.h"
#include "app/Inspectors/TranscriptInspector.h"
#include "app/Inspectors/WordChip.h"
#include "app/Inspectors/ZoomInspector.h"
#include "app/Inspectors/ZoomInspectorState.h"
#include "app/Panels/CaptionsPanel.h"
#include "app/Panels/MagicPanel.h"
#include "app/Panels/SpeedUpTypingPanel.h"
#include "app/Panels/SubtitleSavePanel.h"
#include "appmodel/Messages.h"
#include "appmodel/OpenDocument.h"
#include "appmodel/TranscriptionJob.h"
#include "platform/tts/SpeechSynthesizer.h"
#include "support/AppModelFixture.h"
#include "tests/app/Inspectors/InspectorFakes.h"
#include "tests/app/Inspectors/InspectorProjects.h"
#include "tests/app/Panels/PanelProjects.h"
#include "voice/SystemVoices/SystemVoices.h"

namespace vx::panel_model_tests {

using testing::PanelWord;

bool showsText(QWidget* widget, std::string_view text) {
  for (QLabel* label : widget->findChildren<QLabel*>())
    if (label->text() == QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()))) return true;
  return false;
}

class FakeSubtitlePanel : public SubtitleSavePanel {
 public:
  std::optional<std::filesystem::path> answer;
  QString proposed;
  int asked = 0;
  std::optional<std::filesystem::path> choose(QWidget*, const QString& name) override {
    ++asked;
    proposed = name;
    return answer;
  }
};

class PanelModel : public testing::AppModelFixture {
 protected:
  testing::FakeEditorPreview preview;
  testing::FakeColorPicker colours;
  FakeSubtitlePanel savePanel;

  AppModel& openProject(const DemoProject& project) {
    AppModel& m = makeModel();
    open(testing::saveRecording(project, root / "Projects"));
    return m;
  }
  std::size_t undoSteps() const { return model->document().undoStack->size(); }
};

ZoomEvent cameraZoom(double start, double scale) {
  ZoomEvent z;
  z.id = UUID::random();
  z.start = start;
  z.duration = 2;
  z.scale = scale;
  return z;
}

TEST_F(PanelModel, ZoomEditsAreOneUndoStepEachAndKeepTheCentreRule) {
  DemoProject p = testing::demoRecording("Zooms");
  p.zoomEvents = {cameraZoom(4, 2), cameraZoom(20, 1.5)};
  testing::addIntro(p, 2);
  AppModel& m = openProject(p);
  const UUID first = p.zoomEvents[0].id;
  const UUID second = p.zoomEvents[1].id;

  ZoomInspector inspector(m.document(), preview);
  inspector.resize(300, 900);
  inspector.show();
  EXPECT_TRUE(showsText(inspector.editorPanel(), ZoomInspectorState::kEmptyText));
  ASSERT_EQ(inspector.rows().size(), 2u);

  // A list row selects its zoom and seeks to its middle plus the intro.
  QTest::mouseClick(inspector.rows()[1], Qt::LeftButton, {}, QPoint(20, 8));
  EXPECT_EQ(m.document().selection.get(), EditorSelection::zoom(second));
  ASSERT_FALSE(preview.seeks.empty());
  EXPECT_DOUBLE_EQ(preview.seeks.back(), 23);

  m.document().selection.set(EditorSelection::zoom(first));
  QApplication::processEvents();
  LabeledSlider* x = inspector.slider(QStringLiteral("X"));
  ASSERT_TRUE(x);
  // A whole drag to the left end is one undo step, and the centre stays inside the frame.
  GestureSlider* groove = x->slider();
  const int y = groove->height() / 2;
  QTest::mousePress(groove, Qt::LeftButton, {}, QPoint(groove->width() / 2, y));
  for (int at = groove->width() / 2; at >= 0; at -= 10) QTest::mouseMove(groove, QPoint(at, y));
  QTest::mouseRelease(groove, Qt::LeftButton, {}, QPoint(0, y));
  EXPECT_DOUBLE_EQ(m.document().project->value().zoomEvents[0].center.x, 0.25);
  EXPECT_EQ(undoSteps(), 1u);

  ZoomEdits::setField(m.document(), first, &ZoomEvent::scale, 2.0);
  EXPECT_EQ(undoSteps(), 1u) << "the value it already has makes no edit";
  ZoomEdits::setKind(m.document(), first, ZoomKind::loupe);
  EXPECT_EQ(undoSteps(), 2u);
  const ZoomEvent& loupe = m.document().project->value().zoomEvents[0];
  EXPECT_TRUE(loupe.isLoupe() && loupe.followsCursor);
  EXPECT_DOUBLE_EQ(loupe.scale, 2) << "a scale of 1.8 or more is kept";
  QApplication::processEvents();
  EXPECT_TRUE(inspector.slider(QStringLiteral("Lens size")));
  EXPECT_FALSE(inspector.slider(QStringLiteral("X")));

  ZoomEdits::setField(m.document(), first, &ZoomEvent::scale, 3.0);
  ZoomEdits::setCentreX(m.document(), first, 0.05);
  EXPECT_DOUBLE_EQ(m.document().project->value().zoomEvents[0].center.x, 0.05)
      << "a loupe's centre is never adjusted";
  ZoomEdits::setKind(m.document(), first, ZoomKind::manual);
  EXPECT_NEAR(m.document().project->value().zoomEvents[0].center.x, 1.0 / 6, 1e-9);

  ZoomEdits::centreOnCursor(m.document(), first);
  EXPECT_EQ(undoSteps(), 6u);
  ZoomEdits::remove(m.document(), first);
  EXPECT_EQ(m.document().selection.get(), EditorSelection::none());
  QApplication::processEvents();
  EXPECT_TRUE(showsText(inspector.editorPanel(), ZoomInspectorState::kEmptyText));
  m.document().undo();
  EXPECT_EQ(m.document().project->value().zoomEvents.size(), 2u);
}

TEST_F(PanelModel, CentreOnCursorWithoutPointerSamplesDoesNothing) {
  DemoProject p = testing::wordsProject({});
  p.zoomEvents = {cameraZoom(4, 2)};
  AppModel& m = openProject(p);
  ZoomEdits::centreOnCursor(m.document(), p.zoomEvents[0].id);
  EXPECT_EQ(undoSteps(), 0u);
}

TEST_F(PanelModel, AutoPolishPanelRunsAgainAndRemovesSilenceAsOneStep) {
  DemoProject p = testing::demoRecording("Polish");
  testing::addTyping(p, 5, 12);
  AppModel& m = openProject(p);
  MagicPanel panel(m);
  panel.show();
  EXPECT_TRUE(panel.lastRunPanel()->isHidden());
  panel.setShowsOptions(true);
  QTest::mouseClick(panel.switches()[6]->toggle(), Qt::LeftButton);  // Find silence
  EXPECT_TRUE(panel.settings().removeSilence);
  QTest::mouseClick(panel.switches()[0]->toggle(), Qt::LeftButton);  // Smart zoom off
  EXPECT_FALSE(panel.switches()[1]->isEnabled());
  EXPECT_TRUE(panel.settings().zoomFollowsCursor) << "a disabled switch keeps its value";
  QTest::mouseClick(panel.runAgainButton(), Qt::LeftButton);
  ASSERT_TRUE(m.lastReport.get());
  EXPECT_FALSE(panel.lastRunPanel()->isHidden());
  const std::size_t afterRun = undoSteps();

  // Typing: the button's saving follows the factor; the speed-up is one step.
  SpeedUpTypingPanel* typing = panel.typingPanel();
  ASSERT_FALSE(typing->speedUpButton()->isHidden());
  EXPECT_EQ(typing->countLabel()->text(), QStringLiteral("1 stretch, 7.0s of typing"));
  EXPECT_EQ(typing->speedUpButton()->text(), QStringLiteral("Speed up — saves 4.7s"));
  const double before = m.document().project->value().duration();
  QTest::mouseClick(typing->speedUpButton(), Qt::LeftButton);
  EXPECT_EQ(undoSteps(), afterRun + 1);
  EXPECT_NEAR(before - m.document().project->value().duration(), 7.0 * 2 / 3, 0.05);

  if (!m.document().project->value().silences.empty()) {
    QTest::mouseClick(panel.removeSilenceButton(), Qt::LeftButton);
    EXPECT_EQ(undoSteps(), afterRun + 2);
    EXPECT_TRUE(panel.silencePanel()->isHidden());
  }
}

class TranscriptWidget : public PanelModel {
 protected:
  std::unique_ptr<TranscriptInspector> inspector;

  void SetUp() override {
    std::vector<PanelWord> words;
    for (int i = 0; i < 8; ++i) words.push_back({"word" + std::to_string(i), 1 + i * 0.5, 1.3 + i * 0.5});
    DemoProject p = testing::wordsProject(words, 20);
    testing::addIntro(p, 2);
    openProject(p);
    inspector = std::make_unique<TranscriptInspector>(*model, preview, colours, &savePanel);
    inspector->resize(300, 700);
    inspector->show();
    QApplication::processEvents();
  }
  WordParagraph* paragraph() { return inspector->paragraphWidgets().front(); }
  QPoint chip(std::size_t i) { return paragraph()->chipRect(i).center().toPoint(); }
  void click(std::size_t i, Qt::KeyboardModifiers modifiers = {}) {
    // The modifiers are read from the application's keyboard state at the click.
    if (modifiers)
      QTest::keyPress(paragraph(), modifiers & Qt::ShiftModifier ? Qt::Key_Shift : Qt::Key_Control,
                      modifiers);
    QTest::mouseClick(paragraph(), Qt::LeftButton, modifiers, chip(i));
    const std::size_t seeks = preview.seeks.size();
    ASSERT_TRUE(QTest::qWaitFor([&] { return preview.seeks.size() > seeks; }, 5000));
    if (modifiers)
      QTest::keyRelease(paragraph(), modifiers & Qt::ShiftModifier ? Qt::Key_Shift : Qt::Key_Control, {});
  }
};

TEST_F(TranscriptWidget, ClicksSelectWithModifiersAndSeekThroughTheIntro) {
  ASSERT_EQ(inspector->paragraphWidgets().size(), 1u);
  click(6);
  EXPECT_DOUBLE_EQ(preview.seeks.back(), 2 + 1 + 6 * 0.5) << "the word's start plus the intro";
  EXPECT_FALSE(inspector->selectionBar()->isHidden());
  EXPECT_EQ(inspector->selectionLabel()->text(), QStringLiteral("1 selected"));
  click(2, Qt::ShiftModifier);
  EXPECT_EQ(inspector->wordSelection().selected.size(), 5u);
  click(4, Qt::ControlModifier);
  EXPECT_EQ(inspector->wordSelection().selected.size(), 4u);
  EXPECT_TRUE(paragraph()->chip(3).isSelected);
  EXPECT_FALSE(paragraph()->chip(4).isSelected);

  // Backspace cuts while the selection bar shows: one undo step, and the selection is gone.
  QTest::keyClick(paragraph(), Qt::Key_Backspace);
  EXPECT_EQ(undoSteps(), 1u);
  EXPECT_TRUE(inspector->wordSelection().selected.empty());
  EXPECT_FALSE(inspector->helpLabel()->isHidden());
  QTest::keyClick(paragraph(), Qt::Key_Delete);
  EXPECT_EQ(undoSteps(), 1u) << "nothing selected, nothing cut";
}

// A paragraph reads as text: each word is one space of the font from the next, and a line ends
// only where the next word would not fit, never stretched to the edge.
TEST_F(TranscriptWidget, WordsStandOneSpaceApartAndLinesAreNotStretched) {
  const QFontMetricsF metrics(Theme::systemFont(WordChip::kPoints, QFont::Normal));
  const double space = metrics.horizontalAdvance(QLatin1Char(' '));
  WordParagraph* words = paragraph();
  ASSERT_GE(words->count(), 2u);
  int breaks = 0;
  for (std::size_t i = 0; i + 1 < words->count(); ++i) {
    const QRectF here = words->chipRect(i);
    const QRectF next = words->chipRect(i + 1);
    const QString text = QString::fromStdString(words->chip(i).word.word.text);
    EXPECT_NEAR(here.width(), metrics.horizontalAdvance(text) + space, 0.01) << i;
    if (next.top() == here.top()) {
      EXPECT_NEAR(next.left(), here.right(), 0.01) << i;
    } else {
      ++breaks;
      EXPECT_DOUBLE_EQ(next.left(), 0) << i;
      EXPECT_GT(here.right() + next.width(), words->width()) << "a line broke before a word that fits";
    }
  }
  EXPECT_GE(breaks, 1) << "the paragraph fits one line: nothing tells how lines end";
}

TEST_F(TranscriptWidget, DoubleClickOpensTheCorrectionWithoutSeekingAndKeysEditTheField) {
  QTest::mouseDClick(paragraph(), Qt::LeftButton, {}, chip(1));
  QTest::qWait(QApplication::doubleClickInterval() + 50);
  EXPECT_TRUE(preview.seeks.empty()) << "a double click wins over the single click";
  ASSERT_FALSE(inspector->correctionEditor()->isHidden());
  QLineEdit* field = inspector->correctionField();
  EXPECT_EQ(field->text(), QStringLiteral("word1"));
  field->setFocus();
  field->end(false);
  QTest::keyClick(field, Qt::Key_Backspace);
  QTest::keyClick(field, Qt::Key_Home);
  QTest::keyClick(field, Qt::Key_Delete);
  EXPECT_EQ(field->text(), QStringLiteral("ord"));
  EXPECT_EQ(undoSteps(), 0u) << "the keys edit the field, they cut nothing";
  QTest::keyClick(field, Qt::Key_Escape);
  EXPECT_TRUE(inspector->correctionEditor()->isHidden());
  EXPECT_FALSE(inspector->selectionBar()->isHidden());

  inspector->beginEdit();
  inspector->correctionField()->setText(QString());
  QTest::keyClicks(inspector->correctionField(), QStringLiteral("fixed two"));
  QTest::keyClick(inspector->correctionField(), Qt::Key_Return);
  EXPECT_EQ(undoSteps(), 1u);
  EXPECT_EQ(inspector->wordSelection().selected.size(), 2u) << "the new words are selected";
  EXPECT_EQ(model->document().project->value().transcript->words.get()[1].text, "fixed");
}

TEST_F(TranscriptWidget, OnlyAPlainBackspaceOrDeleteCutsAndOnlyWhileTheBarShows) {
  struct Case {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    bool selects;
    bool cuts;
  };
  for (const Case& c :
       std::vector<Case>{{"Delete", Qt::Key_Delete, {}, true, true},
                         {"Backspace", Qt::Key_Backspace, {}, true, true},
                         {"Shift+Backspace", Qt::Key_Backspace, Qt::ShiftModifier, true, false},
                         {"Ctrl+Delete", Qt::Key_Delete, Qt::ControlModifier, true, false},
                         {"Backspace, nothing selected", Qt::Key_Backspace, {}, false, false}}) {
    SCOPED_TRACE(c.name);
    inspector->clearSelection();
    if (c.selects) inspector->tapWord(1, {});
    EXPECT_EQ(inspector->selectionBar()->isHidden(), !c.selects);
    const std::size_t steps = undoSteps();
    const std::size_t words = inspector->words().size();
    QTest::keyClick(paragraph(), c.key, c.modifiers);
    EXPECT_EQ(undoSteps(), steps + (c.cuts ? 1 : 0));
    EXPECT_EQ(inspector->words().size(), words - (c.cuts ? 1 : 0));
    EXPECT_EQ(inspector->wordSelection().selected.empty(), c.cuts || !c.selects);
  }
}

TEST_F(PanelModel, CleanUpRowsAreOneStepEachAndOnlyFillersEmptyTheSelection) {
  // One filler word, and one gap of 2.0 s between "here" and "is".
  DemoProject p =
      testing::wordsProject({{"So", 1, 1.3}, {"Um,", 1.4, 1.7}, {"here", 1.8, 2.1}, {"is", 4.1, 4.4}}, 10);
  AppModel& m = openProject(p);
  TranscriptInspector inspector(m, preview, colours, &savePanel);
  inspector.resize(300, 700);
  inspector.show();
  QApplication::processEvents();
  EXPECT_EQ(inspector.pauseDetail()->text(), QStringLiteral("1 pause, 2.0s in total"));
  EXPECT_EQ(inspector.fillerDetail()->text(), QStringLiteral("1 found — um, uh and the like"));
  inspector.tapWord(3, {});
  const double before = m.document().project->value().timeline.duration();

  QTest::mouseClick(inspector.pauseButton(), Qt::LeftButton);
  EXPECT_EQ(undoSteps(), 1u);
  EXPECT_NEAR(before - m.document().project->value().timeline.duration(), 1.65, 0.01)
      << "the pause keeps 0.35 s";
  EXPECT_EQ(inspector.wordSelection().selected.size(), 1u) << "tightening pauses keeps the selection";
  EXPECT_EQ(inspector.pauseDetail()->text(), QStringLiteral("No long pauses"));
  EXPECT_FALSE(inspector.pauseButton()->isEnabled());

  QTest::mouseClick(inspector.fillerButton(), Qt::LeftButton);
  EXPECT_EQ(undoSteps(), 2u);
  EXPECT_TRUE(inspector.wordSelection().selected.empty()) << "removing fillers empties the selection";
  EXPECT_EQ(inspector.fillerDetail()->text(), QStringLiteral("None found"));
  EXPECT_FALSE(inspector.fillerButton()->isEnabled());
  ASSERT_EQ(inspector.words().size(), 3u);
  EXPECT_EQ(inspector.words()[1].word.text, "here");
}

TEST_F(TranscriptWidget, CurrentWordFollowsThePlayheadThroughTheIntro) {
  preview.seek(2 + 1 + 3 * 0.5 + 0.1);
  EXPECT_TRUE(paragraph()->chip(3).isCurrent);
  preview.seek(2 + 1 + 5 * 0.5);
  EXPECT_FALSE(paragraph()->chip(3).isCurrent);
  EXPECT_TRUE(paragraph()->chip(5).isCurrent);
}

TEST_F(PanelModel, SubRipExportShiftsByTheIntro) {
  DemoProject p =
      testing::wordsProject({{"Hello", 1, 1.5}, {"there.", 1.6, 2.0}, {"Next", 4, 4.4}, {"line", 4.5, 5}});
  p.name = "Demo/Take";
  testing::addIntro(p, 2.5);
  p.captions.cues = {CaptionCue(UUID::random(), 1, 1, "Hello there.", {}),
                     CaptionCue(UUID::random(), 4, 1.25, "Next line", {})};
  AppModel& m = openProject(p);
  CaptionsPanel panel(m, colours, savePanel);
  panel.show();
  EXPECT_EQ(panel.footer()->text(), QStringLiteral("2 caption lines"));
  const auto file = root / "out" / "captions.srt";
  std::filesystem::create_directories(file.parent_path());
  QTest::mouseClick(panel.exportButton(), Qt::LeftButton);
  EXPECT_EQ(savePanel.asked, 1);
  EXPECT_EQ(savePanel.proposed, QStringLiteral("Demo-Take.srt"));
  EXPECT_FALSE(std::filesystem::exists(file)) << "a cancelled dialog writes nothing";
  savePanel.answer = file;
  QTest::mouseClick(panel.exportButton(), Qt::LeftButton);
  std::ifstream in(file, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  EXPECT_EQ(
      bytes.str(),
      "1\n00:00:03,500 --> 00:00:04,500\nHello there.\n\n2\n00:00:06,500 --> 00:00:07,750\nNext line\n\n");
}

TEST_F(PanelModel, CaptionControlsEditOnceAndTheBackgroundComesBackBlack) {
  DemoProject p = testing::wordsProject({{"Hello", 1, 1.5}});
  AppModel& m = openProject(p);
  CaptionsPanel panel(m, colours, savePanel);
  panel.show();
  EXPECT_FALSE(panel.showToggle()->isEnabled());
  EXPECT_FALSE(panel.exportButton()->isEnabled());
  QTest::mouseClick(panel.transcriptButton(), Qt::LeftButton);
  EXPECT_EQ(undoSteps(), 1u);
  EXPECT_TRUE(m.document().project->value().captions.isEnabled);
  QTest::mouseClick(panel.backgroundToggle()->toggle(), Qt::LeftButton);
  EXPECT_FALSE(m.document().project->value().captions.backgroundColor);
  QTest::mouseClick(panel.backgroundToggle()->toggle(), Qt::LeftButton);
  EXPECT_EQ(m.document().project->value().captions.backgroundColor, CaptionTrack::kDefaultPlateColor);
  EXPECT_EQ(undoSteps(), 3u);
  EXPECT_TRUE(panel.highlightRow()->isHidden());
}

TEST_F(PanelModel, TranscribeTurnsSpokenWordsIntoTimedChips) {
  DemoProject p = testing::demoRecording("Spoken");
  const auto url = testing::saveRecording(p, root / "Projects");
  const ProjectPackage package{url};
  auto synth = makeEspeakSynthesizer();
  ASSERT_TRUE(SystemVoices::write(*synth, "Open the settings and turn on the dark theme for the whole team.",
                                  "system:gmw/en-US", 1.0, package.assetURL("mic.caf")));
  AudioTrack mic;
  mic.id = UUID::random();
  mic.role = AudioRole::microphone;
  mic.clips = {AudioClip(UUID::random(), "mic.caf", 0, 0, 6, 1, 0, 0, 1)};
  p.audioTracks = {mic};
  p.assetDurations["mic.caf"] = 6;
  ASSERT_TRUE(package.save(p));
  AppModel& m = makeModel();
  open(url);
  TranscriptInspector inspector(m, preview, colours, &savePanel);
  inspector.show();
  ASSERT_FALSE(inspector.transcribeButton()->isHidden());
  EXPECT_TRUE(inspector.noMicrophoneLabel()->isHidden());
  QTest::mouseClick(inspector.transcribeButton(), Qt::LeftButton);
  EXPECT_FALSE(inspector.progressBar()->isHidden()) << "the progress row takes the button's place";
  EXPECT_TRUE(inspector.transcribeButton()->isHidden());
  ASSERT_TRUE(pump([&] { return !m.transcription().transcriptionProgress.get().has_value(); }));
  ASSERT_TRUE(m.document().project->value().transcript) << m.messages().errorMessage.get().value_or("");
  const auto& words = inspector.words();
  ASSERT_GE(words.size(), 3u);
  for (std::size_t i = 1; i < words.size(); ++i) EXPECT_GE(words[i].range.start, words[i - 1].range.start);
  EXPECT_LT(words.back().range.start, 6.5);
  EXPECT_TRUE(inspector.startPanel()->isHidden());
  EXPECT_FALSE(inspector.wordsPanel()->isHidden());
  EXPECT_FALSE(inspector.paragraphWidgets().empty());
}

TEST_F(PanelModel, NoMicrophoneShowsItsTextAndNoButton) {
  AppModel& m = openProject(testing::demoRecording("Silent"));
  TranscriptInspector inspector(m, preview, colours, &savePanel);
  inspector.show();
  EXPECT_TRUE(inspector.transcribeButton()->isHidden());
  EXPECT_FALSE(inspector.noMicrophoneLabel()->isHidden());
}

}  // namespace vx::panel_model_tests
