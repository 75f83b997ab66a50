// The editor window on the offscreen platform: its measures at two sizes, the folded inspector and
// the rail's re-select, one preview load per project and per open, the keys (in a text field,
// behind a sheet, with another window active, after reopening, on a slider reached by Tab, with
// words selected in the transcript), the palette's keys and backdrop, the compact toolbar, the
// title's commit, the menu requests, the ready sheet and the ways out.

#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QTest>
#include <QtGlobal>
#include <algorithm>
#include <mutex>
#include <vector>

#include "app/DesignSystem/FieldMenu.h"
#include "app/DesignSystem/FocusRing.h"
#include "app/DesignSystem/GestureSlider.h"
#include "app/DesignSystem/IconButton.h"
#include "app/DesignSystem/PlainText.h"
#include "app/DesignSystem/StyledButton.h"
#include "app/Editor/CommandMenu.h"
#include "app/Editor/EditorLayout.h"
#include "app/Editor/EditorToolbar.h"
#include "app/Editor/ProjectTitleField.h"
#include "app/Editor/RailButton.h"
#include "app/Editor/SaveIndicator.h"
#include "app/Editor/ToolRail.h"
#include "app/Inspectors/TranscriptInspector.h"
#include "appmodel/OpenDocument.h"
#include "appmodel/ProjectFiles.h"
#include "core/Project/ClipTrimming.h"
#include "tests/app/Editor/EditorWindowFixture.h"
#include "tests/app/Panels/PanelProjects.h"

namespace vx::editor_view_tests {

namespace fs = std::filesystem;

class EditorWindow : public testing::EditorWindowFixture {
 protected:
  RailButton* railButton(EditorTool tool) {
    for (RailButton* b : editor->rail()->buttons())
      if (b->tool() == tool) return b;
    return nullptr;
  }
  void key(int k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : editor;
    QTest::keyClick(target, static_cast<Qt::Key>(k), mods);
    settleEvents();
  }
  UUID addZoom() {
    const auto id = model->addZoom(ZoomKind::manual, 1);
    EXPECT_TRUE(id);
    return *id;
  }
};

TEST_F(EditorWindow, MeasuresAtTwoSizesAndTheFoldedInspector) {
  modelWithProject("Measures");
  showEditor({1440, 880});
  const double W = editor->measuredWidth();
  EXPECT_EQ(W, 1440);
  EXPECT_EQ(editor->railWidth(), 82);
  EXPECT_TRUE(editor->inspectorShown());
  EXPECT_EQ(editor->rail()->width(), 82);
  EXPECT_EQ(editor->timeline()->height(), static_cast<int>(std::lround(editor->timelineHeight())));
  EXPECT_FALSE(editor->toolbar()->inspectorButton()->isVisible()) << "a wide window has no toggle";

  // The rail's re-select does nothing to a wide window.
  QTest::mouseClick(railButton(EditorTool::background), Qt::LeftButton);
  EXPECT_TRUE(editor->inspectorShown());
  EXPECT_FALSE(editor->showsInspectorFlag());

  window->resize(1000, 700);
  settleEvents();
  EXPECT_EQ(editor->railWidth(), 72);
  EXPECT_FALSE(editor->inspectorShown()) << "below 1080 the inspector folds";
  EXPECT_TRUE(editor->toolbar()->inspectorButton()->isVisible());
  EXPECT_EQ(editor->toolbar()->inspectorButton()->toolTip(), plainToolTip("Show controls"));
  // Another tool brings it; the current one again takes it away; the toolbar's toggle too.
  QTest::mouseClick(railButton(EditorTool::zoom), Qt::LeftButton);
  EXPECT_EQ(editor->tool(), EditorTool::zoom);
  EXPECT_TRUE(editor->inspectorShown());
  QTest::mouseClick(railButton(EditorTool::zoom), Qt::LeftButton);
  EXPECT_EQ(editor->tool(), EditorTool::zoom) << "a re-select writes no tool";
  EXPECT_FALSE(editor->inspectorShown());
  QTest::mouseClick(editor->toolbar()->inspectorButton(), Qt::LeftButton);
  settleEvents();
  EXPECT_TRUE(editor->inspectorShown());
  EXPECT_EQ(editor->toolbar()->inspectorButton()->toolTip(), plainToolTip("Hide controls"));
}

TEST_F(EditorWindow, TheSelectionPicksTheToolAndOneLoadServesEveryEditOfAProject) {
  modelWithProject("Loads");
  showEditor({1440, 880});
  EXPECT_EQ(editor->loads(), 1);
  model->document().edit("Edit", [](DemoProject& p) { p.name = "Edited"; });
  model->document().undo();
  bool renamed = false;
  model->projectFiles().rename("Renamed", [&] { renamed = true; });
  ASSERT_TRUE(settleUntil([&] { return renamed; }));
  EXPECT_EQ(editor->loads(), 1) << "edits, undo and a rename keep the project's identity";

  model->document().selection.set(EditorSelection::captions());
  EXPECT_EQ(editor->tool(), EditorTool::transcript);
  model->document().selection.set(
      EditorSelection::clip(model->document().project->value().timeline.clips[0].id));
  EXPECT_EQ(editor->tool(), EditorTool::transcript) << "a clip keeps the tool";
  model->document().selection.set(EditorSelection::redaction(UUID::random()));
  EXPECT_EQ(editor->tool(), EditorTool::privacy);

  model->document().playhead.set(4);
  open(makePackage("Second", root / "Projects"));
  settleEvents();
  EXPECT_EQ(editor->loads(), 2) << "another project loads anew";
}

// An edit repaints what shows it: a trim moves the timeline's items and the transport's length,
// not the inspector's fields, the save badge that already says so, or the transport's buttons.
TEST_F(EditorWindow, AnEditRepaintsNoFieldBadgeOrButtonWhoseLookItKeeps) {
  modelWithProject("Repaints");
  showEditor({1440, 880});
  const auto trim = [&](double end) {
    model->document().edit("Trim clip", [&](DemoProject& p) {
      const VideoClip& clip = p.timeline.clips[0];
      ClipTrimming::trimClip(p, clip.id, ClipEdge::trailing, end, 0.5);
    });
    settleEvents();
  };
  trim(9);
  std::vector<QWidget*> watched;
  for (QWidget* w : editor->findChildren<QWidget*>()) {
    const bool kept =
        dynamic_cast<FieldMenu*>(w) || dynamic_cast<SaveIndicator*>(w) || dynamic_cast<StyledButton*>(w);
    if (kept && w->isVisible()) watched.push_back(w);
  }
  ASSERT_TRUE(std::any_of(watched.begin(), watched.end(), [](QWidget* w) {
    return dynamic_cast<FieldMenu*>(w);
  })) << "the inspector shows a field";
  struct Paints : QObject {
    std::vector<QObject*> painted;
    bool eventFilter(QObject* o, QEvent* e) override {
      if (e->type() == QEvent::Paint) painted.push_back(o);
      return false;
    }
  } paints;
  for (QWidget* w : watched) w->installEventFilter(&paints);
  trim(8);
  for (QObject* o : paints.painted)
    ADD_FAILURE() << "repainted: " << o->metaObject()->className() << " "
                  << static_cast<QWidget*>(o)->geometry().x() << ","
                  << static_cast<QWidget*>(o)->geometry().y();
}

// A copy of a package holds the same document under the same id, and a package opened again may
// hold a recording put back or replaced since: each open shows its own package's recording.
TEST_F(EditorWindow, OpeningTheShownProjectAgainOrACopyOfItLoadsThePreviewAfresh) {
  modelWithProject("Shown");
  showEditor({1440, 880});
  ASSERT_EQ(editor->loads(), 1);
  const fs::path shown = model->document().package.get()->url;
  open(shown);
  settleEvents();
  EXPECT_EQ(editor->loads(), 2) << "the package opened again";

  const fs::path copy = root / "Copies" / "Shown copy.recproj";
  fs::create_directories(copy.parent_path());
  fs::copy(shown, copy, fs::copy_options::recursive);
  open(copy);
  settleEvents();
  EXPECT_EQ(model->document().package.get()->url, copy);
  EXPECT_EQ(editor->loads(), 3) << "a copy with the same document";

  model->document().edit("Edit", [](DemoProject& p) { p.name = "Edited"; });
  settleEvents();
  EXPECT_EQ(editor->loads(), 3) << "an edit is no open";
}

TEST_F(EditorWindow, KeysStepDeleteAndLeaveTextFieldsAlone) {
  modelWithProject("Keys");
  model->document().edit("fps", [](DemoProject& p) { p.export_.fps = 30; });
  showEditor({1440, 880});
  PreviewController& preview = editor->controller();
  editor->setFocus();
  key(Qt::Key_Right);
  EXPECT_NEAR(preview.time(), 1.0 / 30, 1e-9);
  key(Qt::Key_Right, Qt::ShiftModifier);
  EXPECT_NEAR(preview.time(), 31.0 / 30, 1e-9) << "Shift steps a second of frames";
  key(Qt::Key_Left, Qt::AltModifier);
  EXPECT_NEAR(preview.time(), 31.0 / 30, 1e-9) << "Alt–Left is passed on";

  const UUID zoom = addZoom();
  EXPECT_EQ(*model->document().selection, EditorSelection::zoom(zoom));
  // Typing in the title edits the text; the editor does not act.
  ProjectTitleField* title = editor->toolbar()->titleField();
  title->setFocus();
  settleEvents();
  ASSERT_TRUE(title->hasFocus());
  title->end(false);
  key(Qt::Key_Backspace);
  key(Qt::Key_Left);
  EXPECT_EQ(model->document().project->value().zoomEvents.size(), 1u);
  EXPECT_EQ(title->text(), "Key");
  EXPECT_NEAR(preview.time(), 31.0 / 30, 1e-9);
  // Escape ends the editing (and commits the name); the next Escape is the editor's to pass on.
  key(Qt::Key_Escape);
  EXPECT_FALSE(title->hasFocus());
  bool flushed = false;
  model->projectFiles().flushPendingSave([&] { flushed = true; });
  ASSERT_TRUE(settleUntil([&] { return flushed && model->document().project->value().name == "Key"; }));

  // Behind a sheet the keys are the sheet's.
  editor->openExport();
  settleEvents();
  ASSERT_NE(editor->exportSheet(), nullptr);
  QTest::keyClick(editor, Qt::Key_Delete);
  settleEvents();
  EXPECT_EQ(model->document().project->value().zoomEvents.size(), 1u) << "no delete behind the export sheet";
  editor->exportSheet()->reject();
  settleEvents();
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  editor->setFocus();

  // With another window active nothing acts.
  QWidget other;
  other.resize(200, 100);
  other.show();
  other.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
  QTest::keyClick(editor, Qt::Key_Delete);
  settleEvents();
  EXPECT_EQ(model->document().project->value().zoomEvents.size(), 1u);
  other.hide();
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  editor->setFocus();
  key(Qt::Key_Delete);
  EXPECT_TRUE(model->document().project->value().zoomEvents.empty()) << "Delete removes the selected zoom";

  // Hidden and shown again, the editor still has exactly one filter: one press, one frame.
  editor->hide();
  editor->show();
  settleEvents();
  editor->setFocus();
  const double before = preview.time();
  model->document().isPlaying.set(true);
  key(Qt::Key_Right);
  EXPECT_NEAR(preview.time(), before + 1.0 / 30, 1e-9);
  EXPECT_FALSE(*model->document().isPlaying) << "an arrow pauses first";
}

// Tab reaches the inspector's sliders; the one it reached shows its ring and takes the arrows. A
// slider that was clicked leaves the arrows to the preview, as before.
TEST_F(EditorWindow, ASliderReachedByTabTakesTheArrows) {
  modelWithProject("Slider keys");
  model->document().edit("fps", [](DemoProject& p) { p.export_.fps = 30; });
  showEditor({1440, 880});
  addZoom();
  settleEvents();
  PreviewController& preview = editor->controller();
  editor->setFocus();
  GestureSlider* slider = nullptr;
  for (int i = 0; i < 80 && !slider; ++i) {
    key(Qt::Key_Tab);
    slider = dynamic_cast<GestureSlider*>(QApplication::focusWidget());
  }
  ASSERT_NE(slider, nullptr) << "Tab never reached a slider of the inspector";
  ASSERT_TRUE(FocusRing::shows(*slider));
  const double time = preview.time(), value = slider->value();
  key(Qt::Key_Right);
  EXPECT_GT(slider->value(), value);
  EXPECT_NEAR(preview.time(), time, 1e-9) << "the arrow went to the preview, not to the slider";
  key(Qt::Key_Left);
  EXPECT_NEAR(slider->value(), value, 1e-9);

  QTest::mouseClick(slider, Qt::LeftButton, {},
                    QPoint(static_cast<int>(slider->knobCentre()), slider->height() / 2));
  settleEvents();
  ASSERT_TRUE(slider->hasFocus());
  EXPECT_FALSE(FocusRing::shows(*slider));
  const double clicked = slider->value();
  key(Qt::Key_Right);
  EXPECT_NEAR(preview.time(), time + 1.0 / 30, 1e-9);
  EXPECT_NEAR(slider->value(), clicked, 1e-9);
}

// Words selected in the transcript are what Delete cuts, wherever the keyboard's focus is in the
// window: a zoom selected before stays.
TEST_F(EditorWindow, DeleteCutsTheSelectedWordsNotTheSelectedZoom) {
  modelWithProject("Words cut");
  model->document().edit("words", [](DemoProject& p) {
    p.transcript =
        testing::wordsProject({{"one", 1, 1.5}, {"two", 3, 3.5}, {"three", 6, 6.5}}, 10).transcript;
  });
  showEditor({1440, 880});
  const UUID zoom = addZoom();
  editor->setTool(EditorTool::transcript);
  settleEvents();
  TranscriptInspector* transcript = nullptr;
  for (QWidget* w : editor->findChildren<QWidget*>())
    if (auto* found = dynamic_cast<TranscriptInspector*>(w)) transcript = found;
  ASSERT_NE(transcript, nullptr);
  ASSERT_FALSE(transcript->paragraphWidgets().empty());
  // The word's click, as the paragraph hands it on once the double click's interval is over.
  transcript->tapWord(1, {});
  settleEvents();
  ASSERT_FALSE(transcript->selectionBar()->isHidden());
  const std::size_t shown = transcript->words().size();
  const double length = model->document().project->value().timeline.duration();
  editor->setFocus();
  key(Qt::Key_Backspace);
  const DemoProject& p = model->document().project->value();
  EXPECT_EQ(transcript->words().size(), shown - 1) << "the selected word was not cut";
  EXPECT_LT(p.timeline.duration(), length);
  ASSERT_EQ(p.zoomEvents.size(), 1u) << "Delete removed the zoom selected before";
  EXPECT_EQ(p.zoomEvents.front().id, zoom);
  EXPECT_TRUE(transcript->wordSelection().selected.empty());
}

// A name with a direction override (from a shared project, or an agent) is shown as plain text, so
// that its end does not show first; leaving the field untouched renames nothing.
TEST_F(EditorWindow, TheTitleShowsANameWithADirectionOverrideAsPlainText) {
  modelWithProject("Invoice\u202Efdp.exe");
  showEditor({1440, 880});
  ProjectTitleField* title = editor->toolbar()->titleField();
  EXPECT_EQ(title->text(), QString::fromUtf8("Invoicefdp.exe"));
  title->setFocus();
  settleEvents();
  QTest::mouseClick(editor->previewPane(), Qt::LeftButton);
  settleEvents();
  EXPECT_FALSE(title->hasFocus());
  EXPECT_EQ(model->document().project->value().name, "Invoice\u202Efdp.exe");
}

TEST_F(EditorWindow, AClickOutsideATextFieldEndsItsEditing) {
  modelWithProject("Click");
  showEditor({1440, 880});
  ProjectTitleField* title = editor->toolbar()->titleField();
  title->setFocus();
  title->selectAll();
  QTest::keyClicks(title, "Clicked away");
  settleEvents();
  QTest::mouseClick(editor->previewPane(), Qt::LeftButton);
  settleEvents();
  EXPECT_FALSE(title->hasFocus());
  ASSERT_TRUE(settleUntil([&] { return model->document().project->value().name == "Clicked away"; }));
}

// The title is as wide as the name it shows, whichever way the name came: a project with a longer
// name opened in the editor showed only the end of it, a shorter one stood far from "Saved".
TEST_F(EditorWindow, TheTitleTakesTheWidthOfEachNameItShows) {
  modelWithProject("Short");
  showEditor({1440, 880});
  ProjectTitleField* title = editor->toolbar()->titleField();
  const auto fitsItsName = [&] {
    settleEvents();
    return title->width() == title->sizeHint().width();
  };
  ASSERT_TRUE(fitsItsName());
  const int shortWidth = title->width();

  model->document().edit("Agent: edit_project",
                         [](DemoProject& p) { p.name = "Demo 2026-12-20 at 10.53.41"; });
  EXPECT_TRUE(fitsItsName()) << title->width() << " for " << title->sizeHint().width();
  EXPECT_GT(title->width(), shortWidth);
  title->setFocus();
  title->selectAll();
  QTest::keyClicks(title, "Hi");
  EXPECT_TRUE(fitsItsName()) << "while typing: " << title->width() << " for " << title->sizeHint().width();
  title->clearFocus();
  ASSERT_TRUE(settleUntil([&] { return model->document().package.get()->url.filename() == "Hi.recproj"; }));
  // The save after the rename writes into the package: it is copied once that is done, or the
  // copy may meet a file the save is renaming.
  ASSERT_TRUE(settleUntil([&] { return !model->document().isDirty.get(); }));

  fs::path copy = root / "Copies" / "Copy.recproj";
  fs::create_directories(copy.parent_path());
  fs::copy(model->document().package.get()->url, copy, fs::copy_options::recursive);
  ProjectPackage package{copy};
  auto document = package.load();
  ASSERT_TRUE(document);
  document->name = "A longer name for the copy";
  ASSERT_TRUE(package.save(*document));
  open(copy);
  EXPECT_EQ(title->text(), "A longer name for the copy");
  EXPECT_TRUE(fitsItsName()) << "an open of another package with the same document id";
}

TEST_F(EditorWindow, TheTitleCommitsOnReturnAndShowsTheNameTheProjectGot) {
  modelWithProject("Title");
  showEditor({1440, 880});
  ProjectTitleField* title = editor->toolbar()->titleField();
  EXPECT_EQ(title->text(), "Title");
  title->setFocus();
  title->selectAll();
  QTest::keyClicks(title, "  Spaced name  ");
  QTest::keyClick(title, Qt::Key_Return);
  ASSERT_TRUE(settleUntil([&] { return model->document().project->value().name == "Spaced name"; }));
  title->clearFocus();
  ASSERT_TRUE(settleUntil([&] { return title->text() == "Spaced name"; })) << "the trimmed name is shown";
  // A blank name is refused: the field shows the name the project kept.
  title->setFocus();
  title->selectAll();
  QTest::keyClicks(title, "   ");
  title->clearFocus();
  ASSERT_TRUE(settleUntil([&] { return title->text() == "Spaced name"; }));
  EXPECT_EQ(model->document().project->value().name, "Spaced name");

  // A name given elsewhere (an agent's edit) shows at once; while the person types it waits, and
  // focus that leaves without typing keeps it rather than the name shown before.
  model->document().edit("Agent: edit_project", [](DemoProject& p) { p.name = "Agent's name"; });
  EXPECT_EQ(title->text(), "Agent's name");
  title->setFocus();
  settleEvents();
  model->document().edit("Agent: edit_project", [](DemoProject& p) { p.name = "Second agent name"; });
  EXPECT_EQ(title->text(), "Agent's name");
  title->clearFocus();
  settleEvents();
  EXPECT_EQ(title->text(), "Second agent name");
  EXPECT_EQ(model->document().project->value().name, "Second agent name");
  title->setFocus();
  title->selectAll();
  QTest::keyClicks(title, "Typed");
  model->document().edit("Agent: edit_project", [](DemoProject& p) { p.name = "Third agent name"; });
  EXPECT_EQ(title->text(), "Typed");
  QTest::keyClick(title, Qt::Key_Return);
  ASSERT_TRUE(settleUntil([&] { return model->document().project->value().name == "Typed"; }));
}

// Qt warnings while the editor, its tools and its sheets are built: a warning there is a layout
// asking for what Qt cannot give (an empty wrapping label held at a height of -1).
namespace {
std::mutex warningsMutex;
std::vector<std::string>* collected = nullptr;
QtMessageHandler previous = nullptr;

void collect(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (type == QtWarningMsg || type == QtCriticalMsg) {
    std::lock_guard lock(warningsMutex);
    if (collected) collected->push_back(text.toStdString());
  }
  if (previous) previous(type, context, text);
}
}  // namespace

TEST_F(EditorWindow, BuildingTheEditorItsToolsAndItsSheetsPrintsNoQtWarning) {
  std::vector<std::string> warnings;
  {
    std::lock_guard lock(warningsMutex);
    collected = &warnings;
  }
  previous = qInstallMessageHandler(collect);
  modelWithProject("Warnings");
  showEditor({1440, 880});
  for (EditorTool tool : EditorTools::allTools) {
    editor->setTool(tool);
    settleEvents();
  }
  // The sheets the road through the editor opens.
  editor->openExport();
  settleEvents();
  model->showsReadySheet.set(true);
  settleEvents();
  model->showsReadySheet.set(false);
  editor->openVoiceover();
  settleEvents();
  qInstallMessageHandler(previous);
  {
    std::lock_guard lock(warningsMutex);
    collected = nullptr;
  }
  // The offscreen platform's own notes are no layout's.
  std::erase_if(warnings, [](const std::string& w) { return w.find("This plugin does not support") == 0; });
  for (const std::string& w : warnings) ADD_FAILURE() << w;
}

TEST_F(EditorWindow, ThePalettesKeysAndBackdrop) {
  modelWithProject("Palette");
  model->document().edit("fps", [](DemoProject& p) { p.export_.fps = 30; });
  showEditor({1440, 880});
  QTest::keyClick(editor, Qt::Key_K, Qt::ControlModifier);
  settleEvents();
  ASSERT_NE(editor->commandMenu(), nullptr);
  CommandMenu* menu = editor->commandMenu();
  EXPECT_TRUE(menu->searchField()->hasFocus());
  EXPECT_EQ(menu->y(), static_cast<int>(EditorLayout::kPaletteOffset));
  QTest::keyClicks(menu->searchField(), "nudge");
  settleEvents();
  ASSERT_EQ(menu->rows().size(), 2u);
  QTest::keyClick(menu->searchField(), Qt::Key_Down);
  QTest::keyClick(menu->searchField(), Qt::Key_Down);
  EXPECT_EQ(menu->state().highlighted(), 1) << "the last row stays highlighted";
  QTest::keyClick(menu->searchField(), Qt::Key_Return);
  settleEvents();
  EXPECT_EQ(editor->commandMenu(), nullptr) << "a run closes the palette";
  EXPECT_NEAR(editor->controller().time(), 1.0 / 30, 1e-9) << "Next frame ran";

  QTest::keyClick(editor, Qt::Key_K, Qt::ControlModifier);
  settleEvents();
  ASSERT_NE(editor->commandMenu(), nullptr);
  QTest::keyClicks(editor->commandMenu()->searchField(), "zoom-in");
  settleEvents();
  EXPECT_TRUE(editor->commandMenu()->emptyLabel()->isVisible());
  QTest::keyClick(editor->commandMenu()->searchField(), Qt::Key_Return);
  settleEvents();
  ASSERT_NE(editor->commandMenu(), nullptr) << "nothing to run keeps it open";
  QTest::keyClick(editor->commandMenu()->searchField(), Qt::Key_Escape);
  settleEvents();
  EXPECT_EQ(editor->commandMenu(), nullptr);

  editor->toggleCommands();
  settleEvents();
  QTest::mouseClick(editor->paletteLayer(), Qt::LeftButton, {}, QPoint(20, 600));
  settleEvents();
  EXPECT_EQ(editor->paletteLayer(), nullptr) << "a click on the backdrop closes it";
  QTest::keyClick(editor, Qt::Key_K, Qt::ControlModifier);
  QTest::keyClick(editor->commandMenu()->searchField(), Qt::Key_K, Qt::ControlModifier);
  settleEvents();
  EXPECT_EQ(editor->commandMenu(), nullptr) << "Ctrl+K twice opens and closes";
}

TEST_F(EditorWindow, TheToolbarFoldsItsActionsAsAWhole) {
  modelWithProject("A project whose name is long enough to take room");
  showEditor({1440, 880});
  EXPECT_FALSE(editor->toolbar()->isCompact());
  const auto labelled = editor->toolbar()->actionButtons();
  ASSERT_EQ(labelled.size(), 3u);
  EXPECT_EQ(labelled[0]->text(), "New");
  EXPECT_EQ(labelled[0]->toolTip(), plainToolTip("New recording  Ctrl+Shift+N"));
  EXPECT_EQ(labelled[2]->toolTip(), plainToolTip("Export  Ctrl+E"));
  window->resize(900, 700);
  settleEvents();
  EXPECT_FALSE(editor->toolbar()->isCompact()) << "the labels still fit";
  window->resize(640, 600);
  settleEvents();
  EXPECT_TRUE(editor->toolbar()->isCompact());
  for (StyledButton* b : editor->toolbar()->actionButtons()) {
    EXPECT_TRUE(b->text().isEmpty());
    EXPECT_TRUE(b->isVisible());
  }
  for (StyledButton* b : labelled) EXPECT_FALSE(b->isVisible());
  // The shortcuts work in both forms.
  QTest::keyClick(editor, Qt::Key_E, Qt::ControlModifier);
  settleEvents();
  ASSERT_NE(editor->exportSheet(), nullptr);
  editor->exportSheet()->reject();
  settleEvents();
  EXPECT_FALSE(editor->toolbar()->undoButton()->isEnabled());
  model->document().edit("x", [](DemoProject& p) { p.name = "x"; });
  EXPECT_TRUE(editor->toolbar()->undoButton()->isEnabled());
  EXPECT_FALSE(editor->toolbar()->redoButton()->isEnabled());
}

TEST_F(EditorWindow, MenuRequestsAndTheReadySheet) {
  modelWithProject("Requests");
  model->lastReport.set(DirectorReport{});
  model->showsReadySheet.set(true);
  showEditor({1440, 880});
  ASSERT_NE(editor->readySheet(), nullptr);
  EXPECT_EQ(editor->readySheet()->summaryLines(), QStringList{"Applied polish defaults"});
  EXPECT_EQ(editor->readySheet()->warningBanner(), nullptr) << "a clean capture";
  editor->controller().seek(3);
  QTest::mouseClick(editor->readySheet()->watchButton(), Qt::LeftButton);
  settleEvents();
  EXPECT_FALSE(*model->showsReadySheet);
  EXPECT_EQ(editor->readySheet(), nullptr);
  EXPECT_TRUE(editor->controller().isPlaying());
  EXPECT_TRUE(*model->document().isPlaying) << "Watch copies the playing state into the model";
  EXPECT_NEAR(editor->controller().time(), 0, 1e-9);

  model->playPauseRequests.set(*model->playPauseRequests + 1);
  EXPECT_FALSE(editor->controller().isPlaying());
  EXPECT_FALSE(*model->document().isPlaying);
  model->exportRequests.set(*model->exportRequests + 1);
  settleEvents();
  EXPECT_NE(editor->exportSheet(), nullptr);
}

TEST_F(EditorWindow, BackAndNewRecordingRememberThePlace) {
  const fs::path url = makePackage("Leave", root / "Projects");
  makeModel();
  open(url);
  showEditor({1440, 880});
  model->document().playhead.set(2.5);
  editor->backToRecording();
  settleEvents();
  EXPECT_EQ(*model->route, Route::recorder);
  EXPECT_EQ(barsShown, 0) << "back shows no bar";
  EXPECT_DOUBLE_EQ(ProjectPackage{url}.loadEditorState().value_or(EditorState{}).playhead, 2.5);

  model->route.set(Route::editor);
  model->document().playhead.set(4);
  editor->newRecording();
  settleEvents();
  EXPECT_EQ(*model->route, Route::recorder);
  EXPECT_EQ(barsShown, 1);
  EXPECT_DOUBLE_EQ(ProjectPackage{url}.loadEditorState().value_or(EditorState{}).playhead, 4) << "a new recording remembers the place too";
}

}  // namespace vx::editor_view_tests
