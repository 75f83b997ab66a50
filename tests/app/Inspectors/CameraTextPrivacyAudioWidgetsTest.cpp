#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QToolButton>

#include "app/DesignSystem/ColorWell.h"
#include "app/DesignSystem/ElidedLabel.h"
#include "app/DesignSystem/FieldMenu.h"
#include "app/DesignSystem/GestureSlider.h"
#include "app/DesignSystem/LabeledSlider.h"
#include "app/DesignSystem/Panel.h"
#include "app/DesignSystem/SegmentedChoice.h"
#include "app/DesignSystem/StyledButton.h"
#include "app/DesignSystem/Toggle2.h"
#include "app/Inspectors/AudioInspector.h"
#include "app/Inspectors/CameraEdits.h"
#include "app/Inspectors/CameraInspector.h"
#include "app/Inspectors/FileOpenPanel.h"
#include "app/Inspectors/InspectorPane.h"
#include "app/Inspectors/LayoutTiles.h"
#include "app/Inspectors/PrivacyInspector.h"
#include "app/Inspectors/TextInspector.h"
#include "app/Inspectors/TextInspectorState.h"
#include "app/Model/SelectableRow.h"
#include "app/Panels/AutoRedactPanel.h"
#include "app/Panels/FoundRow.h"
#include "app/Timeline/LaneReducers.h"
#include "appmodel/AppModelServices.h"
#include "appmodel/CameraDirection.h"
#include "appmodel/CameraDirectorJob.h"
#include "appmodel/FaceTrackingJob.h"
#include "appmodel/Messages.h"
#include "appmodel/OpenDocument.h"
#include "appmodel/SensitiveScanJob.h"
#include "core/Director/DirectorSettings.h"
#include "core/Project/ClipTrimming.h"
#include "support/AppModelFixture.h"
#include "support/ClippedText.h"
#include "support/RedactionFixture.h"
#include "support/Screenshots.h"
#include "tests/app/Editor/EditorSample.h"
#include "tests/app/Inspectors/InspectorFakes.h"
#include "tests/app/Inspectors/InspectorProjects.h"

namespace vx::CameraTextPrivacyAudioWidgetsTests {

using testing::AppModelFixture;

constexpr int kPaneWidth = 300;

class FakeFilePanel : public FileOpenPanel {
 public:
  std::optional<std::filesystem::path> answer;
  std::vector<Kind> asked;
  std::optional<std::filesystem::path> chooseFile(QWidget*, Kind kind) override {
    asked.push_back(kind);
    return answer;
  }
};

QPoint sliderPoint(GestureSlider* slider, double fraction) {
  const double x = GestureSlider::kKnob / 2 + (slider->width() - GestureSlider::kKnob) * fraction;
  return {static_cast<int>(x), slider->height() / 2};
}

class CameraTextPrivacyAudioInspectors : public AppModelFixture {
 protected:
  testing::FakeEditorPreview preview;
  testing::FakeColorPicker colours;
  testing::FakeImagePanel images;
  FakeFilePanel files;
  std::shared_ptr<EditorTool> tool = std::make_shared<EditorTool>(EditorTool::camera);

  AppModel& modelWithKey() {
    AppModelServices s = services();
    s.jobs.fingerprintKey = [](const FingerprintKey::KeyringTalk&) {
      return std::expected<std::vector<std::uint8_t>, JobFailure>(std::vector<std::uint8_t>(32, 7));
    };
    return makeModel(std::move(s));
  }
  AppModel& polished(bool camera = true) {
    AppModel& m = modelWithKey();
    DemoProject p = testing::demoRecording("Onboarding tour");
    if (camera) p.cameraAsset = "camera.mov";
    open(testing::saveRecording(p, root / "Projects"));
    m.runAutoPolish(DirectorSettings{});
    return m;
  }
  const DemoProject& project() const { return model->document().project->value(); }
  std::unique_ptr<InspectorPane> pane(EditorTool shown) {
    *tool = shown;
    auto view = std::make_unique<InspectorPane>(*model, preview, Binding<EditorTool>::to(tool),
                                                InspectorServices{&colours, &images, &files},
                                                [] { return std::vector<SystemWallpapers::Item>{}; });
    view->resize(kPaneWidth, 900);
    view->show();
    QApplication::processEvents();
    return view;
  }
  void shoot(InspectorPane& view, const std::string& name) {
    QApplication::processEvents();
    // Rows rebuilt a moment ago may not have told the outer layouts yet.
    // A row built while the pane was shown only knows its wrapped texts' heights once it has been
    // laid out and drawn at its width: the pane is drawn and sized again until what it asks for
    // stays the same.
    int tall = 0;
    for (int pass = 0; pass < 4; ++pass) {
      (void)view.grab();
      for (QLayout* layout : view.inspector()->findChildren<QLayout*>()) layout->invalidate();
      view.inspector()->layout()->activate();
      const int height = view.inspector()->heightForWidth(kPaneWidth - 2 * InspectorPane::kPadding);
      const int wanted =
          std::max(height, view.inspector()->sizeHint().height()) + 2 * InspectorPane::kPadding;
      if (wanted == tall) break;
      tall = wanted;
      view.setFixedSize(kPaneWidth, tall);
      QApplication::processEvents();
    }
    // Laid out at the picture's size, no wrapped text may lose a line.
    EXPECT_EQ(testing::clippedTexts(view), std::vector<std::string>{}) << name;
    testing::writeShot(view, {kPaneWidth, tall}, name);
  }
};

TEST_F(CameraTextPrivacyAudioInspectors, CameraInspectorShowsItsSectionsTheDirectionAndATileClick) {
  AppModel& m = polished();
  CameraDirection last;
  last.notes = {"No transcript", "No beat labels"};
  m.cameraDirector().lastCameraDirection.set(last);
  auto view = pane(EditorTool::camera);
  auto* camera = dynamic_cast<CameraInspector*>(view->inspector());
  ASSERT_TRUE(camera);
  EXPECT_FALSE(camera->directorPanel()->isHidden());
  EXPECT_FALSE(camera->effectsPanel()->isHidden());
  EXPECT_FALSE(camera->switchOpener()->isHidden());
  EXPECT_TRUE(camera->switchPanel()->isHidden());
  EXPECT_FALSE(camera->directButton()->isHidden());
  EXPECT_TRUE(camera->directorProgressRow()->isHidden());
  EXPECT_EQ(camera->notesLabel()->text(), QStringLiteral("No transcript · No beat labels"));
  shoot(*view, "inspector-camera");

  // A tile click picks the base layout in one step.
  const std::size_t before = m.document().undoStack->size();
  QTest::mouseClick(camera->tiles()->tiles()[2], Qt::LeftButton);
  EXPECT_EQ(project().baseScene(), SceneLayout::split);
  EXPECT_EQ(m.document().undoStack->size(), before + 1);

  // The add menu puts a cue at the playhead's timeline time; the panel opens with it.
  preview.playhead = 20;
  QList<QAction*> items = camera->addCueButton()->menu()->actions();
  ASSERT_EQ(items.size(), 4);
  EXPECT_EQ(items[3]->text(), QStringLiteral("Camera only"));
  items[3]->trigger();
  ASSERT_EQ(project().layoutCues.size(), 1u);
  EXPECT_FALSE(camera->switchPanel()->isHidden());

  // The look menu's last item opens the .cube panel; a cancel changes nothing.
  QList<QAction*> looks = camera->lookButton()->menu()->actions();
  looks.back()->trigger();
  ASSERT_EQ(files.asked.size(), 1u);
  EXPECT_EQ(files.asked[0], FileOpenPanel::Kind::cubeLUT);
}

TEST_F(CameraTextPrivacyAudioInspectors, CameraSwitchingWithCuesAndMoves) {
  AppModel& m = polished();
  preview.playhead = 8;
  CameraEdits::addCue(m, preview, SceneLayout::split);
  preview.playhead = 22;
  CameraEdits::addCue(m, preview, SceneLayout::cameraOnly);
  m.document().edit("Automatic", [](DemoProject& p) {
    p.layoutCues[1].isAutomatic = true;
    p.layoutCues[1].reason = "The ask";
  });
  preview.playhead = 14;
  CameraEdits::addMove(m, preview);
  m.document().edit("Drag", [](DemoProject& p) { p.cameraMoves[0].position = UnitPoint2{0.3, 0.7}; });
  auto view = pane(EditorTool::camera);
  auto* camera = dynamic_cast<CameraInspector*>(view->inspector());
  ASSERT_TRUE(camera);
  EXPECT_FALSE(camera->switchPanel()->isHidden());
  EXPECT_FALSE(camera->movesPanel()->isHidden());
  EXPECT_EQ(camera->cueRows()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly).size(), 2);
  EXPECT_EQ(
      camera->hintLabel()->text(),
      QStringLiteral(
          "Starts in this layout and changes 2× part-way. Pick a layout to use one for the whole video."));
  shoot(*view, "inspector-camera-switching");
  // Every cue and move row puts its menu at the same place, each wide enough for its whole name
  // ("Bottom Right ·" on a dragged move).
  std::vector<FieldMenu*> menus;
  for (QWidget* rows : {camera->cueRows(), camera->moveRows()})
    for (QWidget* child : rows->findChildren<QWidget*>())
      if (auto* menu = dynamic_cast<FieldMenu*>(child)) menus.push_back(menu);
  ASSERT_EQ(menus.size(), 3u);
  for (FieldMenu* menu : menus) {
    EXPECT_GE(menu->width(), menu->sizeHint().width());
    EXPECT_EQ(menu->mapTo(view.get(), QPoint()).x(), menus[0]->mapTo(view.get(), QPoint()).x());
    EXPECT_EQ(menu->width(), menus[0]->width());
  }
}

TEST_F(CameraTextPrivacyAudioInspectors, ARecordingWithoutACameraShowsItsMessageAndNoCameraControls) {
  polished(false);
  auto view = pane(EditorTool::camera);
  auto* camera = dynamic_cast<CameraInspector*>(view->inspector());
  ASSERT_TRUE(camera);
  EXPECT_FALSE(camera->layoutPanel()->isHidden());
  EXPECT_TRUE(camera->tiles()->isHidden());
  EXPECT_TRUE(camera->hintLabel()->isHidden());
  for (QWidget* hidden :
       std::initializer_list<QWidget*>{camera->directorPanel(), camera->bubblePanel(), camera->effectsPanel(),
                                       camera->switchOpener(), camera->movesOpener()})
    EXPECT_TRUE(hidden->isHidden());
  shoot(*view, "inspector-camera-no-camera");
}

TEST_F(CameraTextPrivacyAudioInspectors, DirectorAndFaceAnalysisRowsAppearAndClearThroughTheModel) {
  AppModel& m = polished();
  auto view = pane(EditorTool::camera);
  auto* camera = dynamic_cast<CameraInspector*>(view->inspector());
  ASSERT_TRUE(camera);
  QTest::mouseClick(camera->directButton(), Qt::LeftButton);
  ASSERT_TRUE(m.cameraDirector().cameraDirectorStage.get());
  EXPECT_FALSE(camera->directorProgressRow()->isHidden());
  EXPECT_TRUE(camera->directButton()->isHidden());
  // The camera file is missing here, so the job ends soon; the row goes with it.
  ASSERT_TRUE(pump([&] { return !m.cameraDirector().cameraDirectorStage.get(); }));
  EXPECT_TRUE(camera->directorProgressRow()->isHidden());
  EXPECT_FALSE(camera->directButton()->isHidden());

  QTest::mouseClick(camera->faceTrackingToggle()->toggle(), Qt::LeftButton);
  if (m.faceTracking().faceAnalysisProgress.get()) {
    EXPECT_FALSE(camera->faceProgressRow()->isHidden());
    ASSERT_TRUE(pump([&] { return !m.faceTracking().faceAnalysisProgress.get(); }));
  }
  EXPECT_TRUE(camera->faceProgressRow()->isHidden());
  EXPECT_FALSE(project().camera.tracksFace);  // no face in a missing file
}

TEST_F(CameraTextPrivacyAudioInspectors, TextInspectorAddsEditsAndColoursWithThePicker) {
  AppModel& m = polished(false);
  preview.playhead = 4.2;
  auto view = pane(EditorTool::text);
  auto* text = dynamic_cast<TextInspector*>(view->inspector());
  ASSERT_TRUE(text);
  QTest::mouseClick(text->addButton(0), Qt::LeftButton);
  QApplication::processEvents();
  ASSERT_TRUE(text->editorPanel());
  EXPECT_EQ(project().overlays.back().kind, OverlayKind::title("Introducing Vexmara"));
  EXPECT_EQ(text->draftField()->text(), QStringLiteral("Introducing Vexmara"));
  colours.toReport = {QColor(255, 0, 0, 128), QColor(0, 0, 255, 200)};
  text->colourWell()->open();
  EXPECT_EQ(colours.lastWithAlpha, true);
  EXPECT_EQ(project().overlays.back().color.b, 1.0);
  QTest::mouseClick(text->introPanel()->toggle()->toggle(), Qt::LeftButton);
  ASSERT_TRUE(project().intro);
  EXPECT_EQ(project().intro->text, "Introducing");
  QTest::mouseClick(text->outroPanel()->toggle()->toggle(), Qt::LeftButton);
  colours.toReport = {QColor(20, 40, 60)};
  text->introPanel()->backgroundWell()->open();
  EXPECT_EQ(colours.lastWithAlpha, false);
  EXPECT_NEAR(project().intro->background.r, 20 / 255.0, 1e-6);
  EXPECT_EQ(project().intro->textColor, RGBAColor::white());
  QApplication::processEvents();
  EXPECT_FALSE(text->introPanel()->rows()->isHidden());
  EXPECT_EQ(m.document().selection->kind(), EditorSelection::Kind::overlay);
  shoot(*view, "inspector-text");
}

TEST_F(CameraTextPrivacyAudioInspectors, AudioGainDragIsOneStepAndMusicGoesThroughThePanel) {
  AppModel& m = polished(false);
  m.document().edit("Tracks", [](DemoProject& p) {
    p.audioTracks = {AudioTrack(UUID::random(), AudioRole::microphone),
                     AudioTrack(UUID::random(), AudioRole::voiceover),
                     AudioTrack(UUID::random(), AudioRole::music, {}, 0.15)};
    p.voiceover = VoiceoverPlan{};
  });
  const std::size_t before = m.document().undoStack->size();
  auto view = pane(EditorTool::audio);
  auto* audio = dynamic_cast<AudioInspector*>(view->inspector());
  ASSERT_TRUE(audio);
  ASSERT_EQ(audio->rows().size(), 3u);
  EXPECT_FALSE(audio->duckingPanel()->isHidden());
  EXPECT_EQ(audio->rows()[2].readout->text(), QStringLiteral("15%"));
  EXPECT_EQ(audio->rows()[0].toggles.size(), 3u);
  EXPECT_TRUE(audio->rows()[1].toggles.empty());
  shoot(*view, "inspector-audio");

  GestureSlider* gain = audio->rows()[0].gain;
  QTest::mousePress(gain, Qt::LeftButton, {}, sliderPoint(gain, 0.3));
  for (double f : {0.35, 0.45, 0.5}) QTest::mouseMove(gain, sliderPoint(gain, f));
  QTest::mouseRelease(gain, Qt::LeftButton, {}, sliderPoint(gain, 0.5));
  EXPECT_EQ(m.document().undoStack->size(), before + 1);
  EXPECT_NEAR(project().audioTracks[0].gain, 0.75, 0.1);

  files.answer.reset();
  QTest::mouseClick(audio->musicButton(), Qt::LeftButton);
  ASSERT_EQ(files.asked.size(), 1u);
  EXPECT_EQ(files.asked[0], FileOpenPanel::Kind::audio);
  EXPECT_EQ(m.document().undoStack->size(), before + 1);

  // With noise reduction on, its strength shows under the switch, at the option nearest the stored one.
  m.document().edit("Noise", [](DemoProject& p) {
    p.audioTracks[0].noiseReduction = true;
    p.audioTracks[0].noiseReductionStrength = 0.75;
  });
  QApplication::processEvents();
  ASSERT_TRUE(audio->rows()[0].strength);
  shoot(*view, "inspector-audio-noise-reduction");
  // Its description keeps all its lines, shown whole between the switch's title and the choice.
  QLabel* description = audio->rows()[0].toggles[0]->subtitle();
  ASSERT_TRUE(description);
  EXPECT_GE(description->height(), description->heightForWidth(description->width()));
  EXPECT_LE(description->mapTo(view.get(), QPoint(0, description->height())).y(),
            audio->rows()[0].strength->mapTo(view.get(), QPoint()).y());
}

TEST_F(CameraTextPrivacyAudioInspectors, AScanFromThePanelsButtonCoversTheSampleSecrets) {
  AppModel& m = modelWithKey();
  open(testing::copyOfEditorSample(root / "Projects"));
  ASSERT_TRUE(m.document().project.get());
  auto view = pane(EditorTool::privacy);
  auto* privacy = dynamic_cast<PrivacyInspector*>(view->inspector());
  ASSERT_TRUE(privacy);
  AutoRedactPanel* panel = privacy->autoRedact();
  EXPECT_EQ(panel->scanButton()->text(), QStringLiteral("Find sensitive info"));
  EXPECT_TRUE(panel->statusLabel()->isHidden());
  QTest::mouseClick(panel->scanButton(), Qt::LeftButton);
  ASSERT_TRUE(m.sensitiveScan().redactionProgress.get());
  EXPECT_FALSE(panel->progressRow()->isHidden());
  EXPECT_TRUE(panel->scanButton()->isHidden());
  m.sensitiveScan().redactionProgress.set(0.425);
  EXPECT_EQ(panel->percentLabel()->text(), QStringLiteral("42%"));
  shoot(*view, "inspector-privacy-scanning");
  ASSERT_TRUE(pump([&] { return !m.sensitiveScan().redactionTask.get(); }));
  ASSERT_FALSE(m.messages().errorMessage.get()) << *m.messages().errorMessage.get();
  ASSERT_FALSE(project().redactions.empty());
  QApplication::processEvents();
  ASSERT_TRUE(panel->foundPanel());
  const auto labels = panel->foundLabels();
  EXPECT_EQ(labels.size(), project().redactions.size());
  const RedactionFixture sample;
  for (ElidedLabel* label : labels)
    for (const auto& item : sample.items)
      EXPECT_FALSE(label->text().contains(QString::fromStdString(item.secret)))
          << label->text().toStdString();
  EXPECT_EQ(panel->scanButton()->text(), QStringLiteral("Scan again"));
  EXPECT_FALSE(panel->statusLabel()->isHidden());
  EXPECT_TRUE(panel->statusLabel()->text().startsWith(QStringLiteral("Covered: ")));

  // A row selects its item and seeks into it; the detail panel follows.
  QTest::mouseClick(panel->foundRowButtons().front(), Qt::LeftButton);
  QApplication::processEvents();
  EXPECT_EQ(m.document().selection->kind(), EditorSelection::Kind::redaction);
  EXPECT_TRUE(panel->detailPanel());
  EXPECT_FALSE(preview.seeks.empty());
  shoot(*view, "inspector-privacy");
}

TEST_F(CameraTextPrivacyAudioInspectors, PrivacyTilesAddRegionsAtThePlayhead) {
  AppModel& m = polished(false);
  preview.playhead = 10;
  auto view = pane(EditorTool::privacy);
  auto* privacy = dynamic_cast<PrivacyInspector*>(view->inspector());
  ASSERT_TRUE(privacy);
  ASSERT_EQ(privacy->tiles().size(), 3u);
  QTest::mouseClick(privacy->tiles()[0], Qt::LeftButton);
  QApplication::processEvents();
  ASSERT_EQ(privacy->regionRows().size(), 1u);
  ASSERT_TRUE(privacy->editorPanel());
  shoot(*view, "inspector-privacy-region");
  const Overlay& region = project().overlays.back();
  EXPECT_DOUBLE_EQ(region.start, 10);
  EXPECT_DOUBLE_EQ(region.duration, 50);
  EXPECT_EQ(m.document().selection->id(), region.id);
}

// An edit shows the new values in the Found rows already there: a switch changes its own row, a
// removed item takes the last row away, and each row then acts for the item it shows now.
TEST_F(CameraTextPrivacyAudioInspectors, FoundRowsStayAndFollowTheItemsTheyShow) {
  AppModel& m = modelWithKey();
  open(testing::saveRecording(testing::demoRecording("Covers"), root / "Projects"));
  const std::string asset = project().timeline.clips.front().asset;
  m.document().edit("Covers", [&](DemoProject& p) {
    for (int i = 0; i < 3; ++i)
      p.redactions.push_back(RedactionTrack(UUID::random(), SensitiveKind::email,
                                            "a" + std::to_string(i) + "@b.c", "h" + std::to_string(i), asset,
                                            i * 2.0, i * 2.0 + 1, {}, RedactionStyle::mask, true, true));
  });
  auto view = pane(EditorTool::privacy);
  AutoRedactPanel* panel = dynamic_cast<PrivacyInspector*>(view->inspector())->autoRedact();
  const std::vector<QWidget*> rows = panel->foundRowButtons();
  ASSERT_EQ(rows.size(), 3u);

  auto* cover = rows[1]->parentWidget()->findChild<MiniSwitch*>();
  ASSERT_TRUE(cover);
  QTest::mouseClick(cover, Qt::LeftButton);
  QApplication::processEvents();
  EXPECT_FALSE(project().redactions[1].isEnabled);
  EXPECT_EQ(panel->foundRowButtons(), rows);
  EXPECT_TRUE(panel->foundLabels()[1]->font().strikeOut());
  EXPECT_FALSE(panel->foundLabels()[0]->font().strikeOut());

  const UUID second = project().redactions[1].id;
  m.document().edit("Remove", [](DemoProject& p) { p.redactions.erase(p.redactions.begin()); });
  QApplication::processEvents();
  ASSERT_EQ(panel->foundRowButtons().size(), 2u);
  EXPECT_EQ(panel->foundRowButtons()[0], rows[0]);
  EXPECT_EQ(panel->foundLabels()[0]->text(), QStringLiteral("a1@b.c"));
  EXPECT_TRUE(panel->foundLabels()[0]->font().strikeOut());
  QTest::mouseClick(panel->foundRowButtons()[0], Qt::LeftButton);
  EXPECT_EQ(m.document().selection->id(), second);
}

// The Found list after edits that reach it in different ways: a trim and its undo move the later
// items in time, a switch strikes one through, a removal shifts every row, more items than a block
// of rows holds and their undo, a time grown longer, a scan's status line and its warning, a cut clip. After
// each, every row shows what a list made afresh shows, its time whole, and the rows stand one below the other
// inside the panel.
TEST_F(CameraTextPrivacyAudioInspectors, FoundListShowsEachEditAndItsUndo) {
  AppModel& m = modelWithKey();
  open(testing::saveRecording(testing::demoRecording("Covers"), root / "Projects"));
  const auto cover = [](int i) {
    return RedactionTrack(UUID::random(), SensitiveKind::email, "c" + std::to_string(i) + "@x.io",
                          "h" + std::to_string(i), "recording.mov", i * 3.0, i * 3.0 + 1, {},
                          RedactionStyle::mask, true, true);
  };
  m.document().edit("Covers", [&](DemoProject& p) {
    for (int i = 0; i < 30; ++i) p.redactions.push_back(cover(i));
  });
  auto view = pane(EditorTool::privacy);
  AutoRedactPanel* panel = dynamic_cast<PrivacyInspector*>(view->inspector())->autoRedact();
  const UUID first = project().timeline.clips[0].id;
  const UUID middle = project().timeline.clips[1].id;

  struct Step {
    const char* what;
    std::function<void()> edit;
    std::size_t rows;
    // One row's label and time, as a person reads them.
    std::size_t row;
    const char* label;
    const char* time;
  };
  const Step steps[] = {
      // The item at source 24 plays 2 s into the second clip, which starts at 18, then at 10.
      {"as opened", [] {}, 30, 8, "c8@x.io", "0:20"},
      {"trim",
       [&] {
         m.document().edit("Trim", [&](DemoProject& p) {
           ClipTrimming::trimClip(p, first, ClipEdge::trailing, 10, LaneReducers::kShortestTrimmedClip);
         });
       },
       30, 8, "c8@x.io", "0:12"},
      {"undo of the trim", [&] { m.document().undo(); }, 30, 8, "c8@x.io", "0:20"},
      {"switch", [&] { AutoRedactEdits::setEnabled(m.document(), project().redactions[8].id, false); }, 30, 8,
       "c8@x.io", "0:20"},
      {"removal",
       [&] { m.document().edit("Remove", [](DemoProject& p) { p.redactions.erase(p.redactions.begin()); }); },
       29, 7, "c8@x.io", "0:20"},
      {"more than a block",
       [&] {
         m.document().edit("More", [&](DemoProject& p) {
           for (int i = 30; i < 40; ++i) p.redactions.push_back(cover(i % 30));
         });
       },
       39, 38, "c9@x.io", "0:23"},
      {"undo of the addition", [&] { m.document().undo(); }, 29, 7, "c8@x.io", "0:20"},
      {"undo of the removal", [&] { m.document().undo(); }, 30, 0, "c0@x.io", "0:00"},
      {"a longer time",
       [&] { m.document().edit("Move", [](DemoProject& p) { p.timeline.clips.back().start = 600; }); }, 30,
       25, "c25@x.io", "10:05"},
      {"a scan's status",
       [&] {
         m.document().edit("Scan", [](DemoProject& p) {
           p.redactionScan = RedactionScanInfo{{}, p.redactionSettings, {TimeRange::make(0, 90)}};
         });
       },
       30, 0, "c0@x.io", "0:00"},
      {"out of date", [&] { AutoRedactEdits::setPrefersBlur(m.document(), true); }, 30, 0, "c0@x.io", "0:00"},
      {"cut",
       [&] {
         m.document().edit("Cut", [&](DemoProject& p) {
           std::erase_if(p.timeline.clips, [&](const VideoClip& c) { return c.id == middle; });
         });
       },
       30, 8, "c8@x.io", "cut"},
  };
  for (const Step& step : steps) {
    step.edit();
    QApplication::processEvents();
    const auto expected = AutoRedactPanelState::rows(project());
    const std::vector<FoundRow*>& rows = panel->foundRows();
    ASSERT_EQ(rows.size(), step.rows) << step.what;
    ASSERT_EQ(expected.size(), step.rows) << step.what;
    EXPECT_EQ(rows[step.row]->label()->text().toStdString(), step.label) << step.what;
    EXPECT_EQ(rows[step.row]->time()->text().toStdString(), step.time) << step.what;
    int below = -1;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const FoundRow& row = *rows[i];
      EXPECT_EQ(row.label()->text().toStdString(), expected[i].label) << step.what << " row " << i;
      EXPECT_EQ(row.time()->text().toStdString(), expected[i].time) << step.what << " row " << i;
      EXPECT_EQ(row.label()->font().strikeOut(), !expected[i].enabled) << step.what << " row " << i;
      EXPECT_GE(row.time()->width(), row.time()->sizeHint().width()) << step.what << " row " << i;
      const QRect placed(row.mapTo(panel->foundPanel(), QPoint()), row.size());
      EXPECT_GT(placed.height(), 0) << step.what << " row " << i;
      EXPECT_GT(placed.top(), below) << step.what << " row " << i;
      EXPECT_TRUE(panel->foundPanel()->rect().contains(placed)) << step.what << " row " << i;
      below = placed.bottom();
    }
    EXPECT_EQ(panel->statusLabel()->text().toStdString(), AutoRedactPanelState::status(project(), false).text)
        << step.what;
    EXPECT_EQ(testing::clippedTexts(*view), std::vector<std::string>{}) << step.what;
  }
  // A row reused through all of it selects the item it shows now.
  QTest::mouseClick(panel->foundRows()[3]->button(), Qt::LeftButton);
  EXPECT_EQ(m.document().selection->id(), project().redactions[3].id);
}

}  // namespace vx::CameraTextPrivacyAudioWidgetsTests
