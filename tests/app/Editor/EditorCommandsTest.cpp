// The command palette's table and its matching: ids, titles and enabled states for a model
// without a project, a camera project, one with a transcript, running jobs and an undo history;
// the rows that act at the playhead with an intro card; the share name.

#include "app/Editor/EditorCommands.h"

#include <gtest/gtest.h>

#include "app/Editor/CommandMenuState.h"
#include "appmodel/CameraDirectorJob.h"
#include "appmodel/OpenDocument.h"
#include "appmodel/SensitiveScanJob.h"
#include "support/AppModelFixture.h"

namespace vx::editor_commands_tests {

class EditorCommandTable : public testing::AppModelFixture {
 protected:
  std::vector<EditorTool> selected;
  std::vector<int> steps;
  int exports = 0;
  int crops = 0;
  double playhead = 0;
  std::optional<std::string> proposedShare;

  std::vector<EditorCommand> build() {
    return EditorCommands::table({.model = model.get(),
                                  .playhead = playhead,
                                  .selectTool = [this](EditorTool t) { selected.push_back(t); },
                                  .openExport = [this] { ++exports; },
                                  .step = [this](int f) { steps.push_back(f); },
                                  .editCrop = [this] { ++crops; },
                                  .chooseShareFile = [this](const std::string& name) {
                                    proposedShare = name;
                                    return std::optional<std::filesystem::path>();
                                  }});
  }
  static const EditorCommand& row(const std::vector<EditorCommand>& rows, const std::string& id) {
    for (const EditorCommand& c : rows)
      if (c.id == id) return c;
    ADD_FAILURE() << "no row " << id;
    return rows.front();
  }
  static std::vector<std::string> found(const std::vector<EditorCommand>& rows, const std::string& query) {
    CommandMenuState state(rows);
    state.setQuery(query);
    std::vector<std::string> ids;
    for (const EditorCommand* c : state.results()) ids.push_back(c->id);
    return ids;
  }
  void withCamera() {
    model->document().edit("Camera", [](DemoProject& p) { p.cameraAsset = "camera.mov"; });
  }
};

TEST_F(EditorCommandTable, WithoutAProject) {
  makeModel();
  const auto rows = build();
  ASSERT_EQ(rows.size(), EditorCommands::kCount);
  const std::vector<std::string> firstIDs = {"tool.background", "tool.zoom",    "tool.cursor",     "tool.camera",
                                             "tool.text",       "tool.privacy", "tool.transcript", "tool.audio",
                                             "tool.polish",     "step.back",    "step.forward",    "zoom.manual",
                                             "zoom.follow",     "zoom.loupe",   "zoom.auto",       "layout.screenOnly",
                                             "cue.screenOnly",  "layout.overlay"};
  for (std::size_t i = 0; i < firstIDs.size(); ++i) EXPECT_EQ(rows[i].id, firstIDs[i]);
  EXPECT_EQ(rows.back().id, "file.export");
  std::set<std::string> ids;
  for (const auto& r : rows) ids.insert(r.id);
  EXPECT_EQ(ids.size(), rows.size()) << "ids are unique";

  for (const char* hidden : {"layout.split", "cue.cameraOnly", "cam.cutout", "cam.direct", "cam.direct.clear",
                             "cam.face", "tx.run", "tx.fillers", "tx.pauses", "tx.captions", "edit.typing",
                             "edit.undo", "edit.redo"})
    EXPECT_FALSE(row(rows, hidden).isEnabled) << hidden;
  EXPECT_EQ(row(rows, "cursor.loop").title, "Turn on loop the cursor");
  EXPECT_EQ(row(rows, "cursor.blur").title, "Turn on cursor motion blur");
  EXPECT_EQ(row(rows, "tool.background").title, "Show Canvas");
  EXPECT_EQ(row(rows, "step.back").title, "Previous frame  (\u2190)");
  EXPECT_EQ(row(rows, "step.forward").title, "Next frame  (\u2192)");
  EXPECT_EQ(row(rows, "zoom.manual").title, "Add manual zoom");
  EXPECT_EQ(row(rows, "zoom.loupe").title, "Add Glass Loupe");
  EXPECT_EQ(row(rows, "tx.run").title, "Transcribe on this computer");
  EXPECT_EQ(row(rows, "edit.typing").title, "Speed up typing 3\u00d7");
  EXPECT_EQ(row(rows, "file.share").title, "Share project as a file\u2026");
  row(rows, "file.share").run();
  EXPECT_EQ(proposedShare, "Project.recproj.zip");
}

TEST_F(EditorCommandTable, ACameraProjectTogglesAndUndoes) {
  modelWithProject("Camera demo");
  auto rows = build();
  EXPECT_FALSE(row(rows, "cam.cutout").isEnabled) << "no camera recording";
  withCamera();
  model->document().edit("Automatic cue", [](DemoProject& p) {
    p.layoutCues.push_back(LayoutCue(UUID::random(), 2, SceneLayout::split, true));
  });
  rows = build();
  for (const char* id : {"layout.split", "cue.overlay", "cam.cutout", "cam.direct", "cam.direct.clear", "cam.face"})
    EXPECT_TRUE(row(rows, id).isEnabled) << id;
  EXPECT_EQ(row(rows, "cam.cutout").title, "Turn on camera cutout");
  EXPECT_EQ(row(rows, "cam.frame").title, "Turn off smart framing") << "smart framing starts on";
  const std::size_t undoBefore = model->document().undoStack->size();
  row(rows, "cam.cutout").run();
  EXPECT_TRUE((*model->document().project)->camera.cutout);
  rows = build();
  EXPECT_EQ(row(rows, "cam.cutout").title, "Turn off camera cutout");
  row(rows, "cam.cutout").run();
  EXPECT_FALSE((*model->document().project)->camera.cutout);
  EXPECT_EQ(model->document().undoStack->size(), undoBefore + 2) << "each run one undo step";
  EXPECT_TRUE(build()[42].isEnabled) << "edit.undo";
  row(rows, "cam.direct.clear").run();
  EXPECT_TRUE((*model->document().project)->layoutCues.empty());

  row(rows, "cursor.sound").run();
  EXPECT_TRUE((*model->document().project)->cursor.clickSound);
  row(rows, "cursor.loop").run();
  model->document().edit("Blur", [](DemoProject& p) { p.cursor.motionBlur = 0.01; });
  rows = build();
  EXPECT_EQ(row(rows, "cursor.blur").title, "Turn on cursor motion blur");
  row(rows, "cursor.blur").run();
  EXPECT_EQ((*model->document().project)->cursor.motionBlur, 0.5);
  row(rows, "cursor.ripple").run();
  EXPECT_EQ((*model->document().project)->cursor.clickEffect, ClickEffect::prism);
}

TEST_F(EditorCommandTable, TranscriptRunningJobsAndHistory) {
  modelWithProject("Jobs");
  withCamera();
  model->document().edit("Transcript", [](DemoProject& p) { p.transcript = Transcript{}; });
  model->cameraDirector().cameraDirectorTask.set(ModelTask::make());
  model->sensitiveScan().redactionTask.set(ModelTask::make());
  auto rows = build();
  EXPECT_FALSE(row(rows, "tx.run").isEnabled);
  EXPECT_TRUE(row(rows, "tx.captions").isEnabled);
  EXPECT_FALSE(row(rows, "cam.direct").isEnabled) << "the director runs";
  EXPECT_FALSE(row(rows, "edit.redact").isEnabled) << "a scan runs";
  EXPECT_TRUE(row(rows, "edit.undo").isEnabled);
  EXPECT_FALSE(row(rows, "edit.redo").isEnabled);
  row(rows, "edit.undo").run();
  rows = build();
  EXPECT_TRUE(row(rows, "edit.redo").isEnabled);
  model->cameraDirector().cameraDirectorTask.set(nullptr);
  model->sensitiveScan().redactionTask.set(nullptr);

  row(rows, "tool.camera").run();
  row(rows, "file.export").run();
  row(rows, "edit.crop").run();
  EXPECT_EQ(selected, (std::vector<EditorTool>{EditorTool::camera, EditorTool::background}));
  EXPECT_EQ(exports, 1);
  EXPECT_EQ(crops, 1);
  model->document().isPlaying.set(true);
  row(rows, "step.forward").run();
  EXPECT_FALSE(*model->document().isPlaying) << "a step pauses";
  EXPECT_EQ(steps, std::vector<int>{1});
}

TEST_F(EditorCommandTable, RowsAtThePlayheadUseTimelineTime) {
  modelWithProject("Intro");
  withCamera();
  model->document().edit("Intro", [](DemoProject& p) {
    TitleCard card;
    card.text = "Welcome";
    card.duration = 2;
    p.intro = card;
  });
  playhead = 5;  // presentation time: 3 s into the timeline
  auto rows = build();
  EXPECT_EQ(row(rows, "cue.split").title, "Switch to Split screen at 0:03");
  row(rows, "edit.split").run();
  const auto& clips = (*model->document().project)->timeline.clips;
  ASSERT_EQ(clips.size(), 2u);
  EXPECT_DOUBLE_EQ(clips[1].start, 3);
  row(rows, "cue.overlay").run();
  ASSERT_EQ((*model->document().project)->layoutCues.size(), 1u);
  EXPECT_DOUBLE_EQ((*model->document().project)->layoutCues[0].time, 3);
  row(rows, "zoom.manual").run();
  ASSERT_FALSE((*model->document().project)->zoomEvents.empty());
  EXPECT_DOUBLE_EQ((*model->document().project)->zoomEvents.back().start, 3);
  EXPECT_EQ(selected.back(), EditorTool::zoom);
  row(rows, "layout.split").run();
  EXPECT_EQ((*model->document().project)->baseScene(), SceneLayout::split);
}

TEST_F(EditorCommandTable, Matching) {
  modelWithProject("Match");
  withCamera();
  const auto rows = build();
  EXPECT_EQ(found(rows, "cam cut"), std::vector<std::string>{"cam.cutout"});
  EXPECT_EQ(found(rows, "CUT CAM"), std::vector<std::string>{"cam.cutout"});
  EXPECT_EQ(found(rows, "  cut   cam "), std::vector<std::string>{"cam.cutout"});
  EXPECT_EQ(found(rows, "playhead"), (std::vector<std::string>{"step.back", "step.forward", "edit.split"}));
  EXPECT_EQ(found(rows, "nudge"), (std::vector<std::string>{"step.back", "step.forward"}));
  EXPECT_TRUE(found(rows, "zoom-in").empty());
  EXPECT_TRUE(found(rows, "4:3").empty());
  std::size_t enabled = 0;
  for (const auto& r : rows) enabled += r.isEnabled;
  EXPECT_EQ(found(rows, "   ").size(), enabled) << "spaces only list every enabled command";
  EXPECT_TRUE(found(rows, "cam\tcut").empty()) << "a tab is no separator";
}

TEST(EditorCommandMatching, WordsAreLettersAndNumbersByCodePoint) {
  EditorCommand c{.id = "x", .title = "Caf\u00e9 \U0001D400bc 4K", .group = "G\u00f6", .symbol = "s", .keywords = "x-ray"};
  EXPECT_TRUE(c.matches("CAF\u00c9"));
  EXPECT_TRUE(c.matches("\U0001D400"));  // a letter beyond the basic plane is one character of a word
  EXPECT_TRUE(c.matches("4k g\u00d6"));
  EXPECT_TRUE(c.matches("ray"));
  EXPECT_FALSE(c.matches("x-ray"));
  const EditorCommand dashes{.id = "y", .title = "--", .group = "", .symbol = "", .keywords = ""};
  EXPECT_FALSE(dashes.matches("a"));
}

TEST(EditorCommandShareName, SlashesAndNulAreReplaced) {
  EXPECT_EQ(EditorCommands::shareFileName(std::string("../a/b\0c", 8)), "..-a-b-c.recproj.zip");
  EXPECT_EQ(EditorCommands::shareFileName(std::nullopt), "Project.recproj.zip");
}

TEST(CommandMenuStateTable, KeysAndRebuilds) {
  int ran = 0;
  std::vector<EditorCommand> rows;
  for (const char* title : {"Alpha", "Beta", "Gamma"})
    rows.push_back({.id = title, .title = title, .group = "G", .symbol = "s", .keywords = "", .isEnabled = true,
                    .run = [&ran] { ++ran; }});
  rows.push_back({.id = "off", .title = "Alpha off", .group = "G", .symbol = "s", .keywords = "", .isEnabled = false,
                  .run = [&ran] { ran += 100; }});
  CommandMenuState s(rows);
  EXPECT_EQ(s.results().size(), 3u) << "a disabled command is never listed";
  s.moveUp();
  EXPECT_EQ(s.highlighted(), 0);
  s.moveDown();
  s.moveDown();
  s.moveDown();
  EXPECT_EQ(s.highlighted(), 2);
  s.setQuery("a");
  EXPECT_EQ(s.highlighted(), 0) << "typing resets the highlight";
  EXPECT_EQ(s.results().size(), 1u);
  s.setQuery("zz");
  EXPECT_EQ(s.emptyText(), "Nothing matches \u201czz\u201d");
  EXPECT_FALSE(s.runHighlighted());
  s.moveDown();
  EXPECT_EQ(s.highlighted(), 0);
  s.setQuery("");
  s.moveDown();
  s.moveDown();
  rows.resize(1);
  s.setCommands(rows);
  EXPECT_EQ(s.highlighted(), 2);
  EXPECT_FALSE(s.runHighlighted()) << "a highlight past the end runs nothing";
  s.moveDown();
  EXPECT_EQ(s.highlighted(), 0);
  s.hover(0);
  EXPECT_TRUE(s.runHighlighted());
  EXPECT_EQ(ran, 1);
}

}  // namespace vx::editor_commands_tests
