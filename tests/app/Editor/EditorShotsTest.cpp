// The editor as pictures (written to $VEXMARA_SHOTS_DIR/<name>.png at scale 2 when it is set),
// over the privacy sample with its preview drawn: the window at two sizes, the rail and the
// toolbar in both widths, the ready sheet with a capture warning, the palette and the export
// sheet's states. Each shot also checks the state it shows.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include "app/DesignSystem/HintBanner.h"
#include "app/DesignSystem/IconButton.h"
#include "app/DesignSystem/Theme.h"
#include "app/Editor/CommandMenu.h"
#include "app/Editor/EditorChromeState.h"
#include "app/Editor/EditorToolbar.h"
#include "app/Editor/ExportSheet.h"
#include "app/Editor/RailButton.h"
#include "app/Editor/ReadySheet.h"
#include "app/Editor/ToolRail.h"
#include "app/Shell/Appearance.h"
#include "app/Timeline/LaneModel.h"
#include "app/Timeline/TimelineContent.h"
#include "app/Timeline/TimelineView.h"
#include "appmodel/OpenDocument.h"
#include "appmodel/ProjectExport.h"
#include "core/Director/DirectorReport.h"
#include "tests/app/Editor/EditorSample.h"
#include "tests/app/Editor/EditorWindowFixture.h"

namespace vx::editor_shots_tests {

namespace fs = std::filesystem;

// Draws `widget` (a window or a part of one) as it stands, at scale 2.
void shoot(QWidget& widget, const QString& name) {
  QApplication::processEvents();
  QPixmap picture(widget.size() * 2);
  picture.setDevicePixelRatio(2);
  picture.fill(Theme::canvas);
  widget.render(&picture);
  const char* folder = std::getenv("VEXMARA_SHOTS_DIR");
  if (!folder || !*folder) return;
  QDir().mkpath(QString::fromUtf8(folder));
  EXPECT_TRUE(picture.save(QString::fromUtf8(folder) + '/' + name + QStringLiteral(".png")));
}

// The options and the note sit below the preset grid.
void scrollToEnd(QWidget& sheet) {
  QApplication::processEvents();
  for (QScrollArea* area : sheet.findChildren<QScrollArea*>())
    area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
}

class EditorShots : public testing::EditorWindowFixture {
 protected:
  void openSample(const std::function<void(DemoProject&)>& change = {}) {
    makeModel();
    const fs::path url = testing::copyOfEditorSample(root / "Projects");
    if (change) {
      auto project = ProjectPackage{url}.load();
      ASSERT_TRUE(project);
      change(*project);
      ASSERT_TRUE(ProjectPackage{url}.save(*project));
    }
    open(url);
  }
  void showDrawn(QSize size) {
    QApplication::setPalette(Appearance::palette());
    showEditor(size, true);
    // The first picture may come before the recording's frame has been decoded: wait for one that
    // shows the bright settings page in the middle.
    ASSERT_TRUE(settleUntil([&] {
      const auto picture = editor->controller().snapshot();
      if (!picture || !picture->isValid()) return false;
      const std::size_t middle = static_cast<std::size_t>(picture->height / 2) * static_cast<std::size_t>(picture->bytesPerRow) +
                                 static_cast<std::size_t>(picture->width / 2) * 4;
      return picture->bytes[middle + 1] > 120;
    }));
    settleEvents();
  }
};

TEST_F(EditorShots, TheEditorAtTwoSizesWithItsRailAndToolbar) {
  openSample();
  showDrawn({1440, 880});
  EXPECT_TRUE(editor->inspectorShown());
  // Every lane that holds something, the sound below the empty lanes included, shows unscrolled.
  auto* timeline = dynamic_cast<TimelineView*>(editor->timeline());
  ASSERT_NE(timeline, nullptr);
  const LaneModel& lanes = timeline->content()->lanes();
  ASSERT_TRUE(lanes.row(LaneKind::audio));
  for (const LaneRow& row : lanes.rows) {
    if (row.items.empty()) continue;
    EXPECT_LE(row.top + TimelineGeometry::kLaneHeight, timeline->scrollArea()->viewport()->height())
        << row.label;
  }
  shoot(*window, "editor-1440x880");
  shoot(*editor->rail(), "editor-rail-wide");
  shoot(*editor->toolbar(), "editor-toolbar-labelled");
  // One step to undo and none to redo: the two buttons must read as enabled and disabled.
  model->document().edit("Rename", [](DemoProject& d) { d.name = "Privacy sample, renamed"; });
  settleEvents();
  ASSERT_TRUE(editor->toolbar()->undoButton()->isEnabled());
  ASSERT_FALSE(editor->toolbar()->redoButton()->isEnabled());
  shoot(*editor->toolbar()->undoButton()->parentWidget(), "editor-toolbar-history");
  // Enabled, Undo reads as white as the bar's other enabled controls; Redo stays dim.
  const auto brightest = [](QWidget& button) {
    QImage picture(button.size(), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Theme::surface);
    button.render(&picture);
    int most = 0;
    for (int y = 0; y < picture.height(); ++y)
      for (int x = 0; x < picture.width(); ++x) most = std::max(most, qGray(picture.pixel(x, y)));
    return most;
  };
  EXPECT_GT(brightest(*editor->toolbar()->undoButton()), 200);
  EXPECT_LT(brightest(*editor->toolbar()->redoButton()), 110);
  window->resize(1000, 700);
  settleEvents();
  EXPECT_EQ(editor->rail()->width(), 72);
  EXPECT_FALSE(editor->inspectorShown());
  ASSERT_TRUE(settleUntil([&] { return !editor->inspector()->isVisible(); })) << "the inspector slides away";
  settleEvents();
  shoot(*window, "editor-1000x700");
  shoot(*editor->rail(), "editor-rail-narrow");
  // The smallest window leaves the rail less than its full height: the gaps give way, and the
  // buttons keep their height without running into each other.
  window->resize(900, 600);
  settleEvents();
  const std::vector<RailButton*>& buttons = editor->rail()->buttons();
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    EXPECT_EQ(buttons[i]->height(), RailButton::kHeight) << i;
    if (i > 0) {
      EXPECT_GE(buttons[i]->y(), buttons[i - 1]->geometry().bottom() + 1) << i;
    }
  }
  EXPECT_LE(buttons.back()->geometry().bottom(), editor->rail()->height() - 1);
  shoot(*editor->rail(), "editor-rail-short");
  window->resize(560, 600);
  settleEvents();
  ASSERT_TRUE(editor->toolbar()->isCompact());
  shoot(*editor->toolbar(), "editor-toolbar-compact");
}

TEST_F(EditorShots, TheReadySheetWithACaptureWarning) {
  openSample([](DemoProject& p) {
    p.metadata.health = CaptureHealth(1000, 30, 2);
  });
  DirectorReport report;
  report.zoomsAdded = 4;
  report.clicksDetected = 9;
  report.cursorSamplesSmoothed = 1200;
  report.silencesFound = 2;
  report.silenceSecondsRemovable = 3.4;
  model->lastReport.set(report);
  model->showsReadySheet.set(true);
  showDrawn({1440, 880});
  ReadySheet* sheet = editor->readySheet();
  ASSERT_NE(sheet, nullptr);
  ASSERT_NE(sheet->warningBanner(), nullptr);
  EXPECT_GE(sheet->summaryLines().size(), 2);
  sheet->adjustSize();
  shoot(*sheet, "editor-ready-sheet");
}

TEST_F(EditorShots, TheReadySheetOfARecordingWithoutAPointerTrack) {
  openSample([](DemoProject& p) {
    p.metadata.cursorSamples = {};
    p.metadata.rawCursorSamples.reset();
    p.metadata.clicks = {};
    p.metadata.cursorEmbedded = true;
  });
  DirectorReport report;
  report.silencesFound = 1;
  report.silenceSecondsRemovable = 1.2;
  model->lastReport.set(report);
  model->showsReadySheet.set(true);
  showDrawn({1440, 880});
  ReadySheet* sheet = editor->readySheet();
  ASSERT_NE(sheet, nullptr);
  ASSERT_TRUE(sheet->pointerNote()->isVisible());
  EXPECT_EQ(sheet->pointerNote()->text().toStdString(), EditorChrome::kNoPointerTrackNote);
  sheet->adjustSize();
  shoot(*sheet, "editor-ready-sheet-no-pointer");
}

TEST_F(EditorShots, TheReadySheetOfARecordingWhoseDesktopKeptTheClicksBack) {
  openSample([](DemoProject& p) {
    std::vector<ClickEvent> moments;
    for (double t : {1.0, 4.0, 7.0}) {
      moments.emplace_back(UUID::random(), t, UnitPoint2{0.3, 0.4}, MouseButton::left).isInferred = true;
    }
    p.metadata.clicks = moments;
    p.metadata.keystrokes = {};
    p.metadata.health.keyboardCaptured = false;
  });
  DirectorReport report;
  report.zoomsAdded = 3;
  report.cursorSamplesSmoothed = 1200;
  model->lastReport.set(report);
  model->showsReadySheet.set(true);
  showDrawn({1440, 880});
  ReadySheet* sheet = editor->readySheet();
  ASSERT_NE(sheet, nullptr);
  ASSERT_TRUE(sheet->pointerNote()->isVisible());
  EXPECT_EQ(sheet->pointerNote()->text().toStdString(), EditorChrome::kZoomsFromWorkNote);
  sheet->adjustSize();
  shoot(*sheet, "editor-ready-sheet-work-moments");
}

TEST_F(EditorShots, ThePaletteEmptyQueriedAndWithoutMatches) {
  openSample();
  showDrawn({1440, 880});
  editor->toggleCommands();
  settleEvents();
  ASSERT_NE(editor->commandMenu(), nullptr);
  EXPECT_TRUE(editor->commandMenu()->shortcutLabel()->isVisible())
      << "the palette's key, as the desktop writes it";
  EXPECT_EQ(editor->commandMenu()->shortcutLabel()->text(), "Ctrl+K");
  shoot(*window, "editor-palette");
  QTest::keyClicks(editor->commandMenu()->searchField(), "zoom");
  settleEvents();
  EXPECT_EQ(editor->commandMenu()->rows().size(), 5u);
  shoot(*window, "editor-palette-query");
  editor->commandMenu()->searchField()->setText("4:3");
  settleEvents();
  EXPECT_TRUE(editor->commandMenu()->rows().empty());
  shoot(*window, "editor-palette-no-match");
}

TEST_F(EditorShots, TheExportSheetsStates) {
  openSample();
  showDrawn({1440, 880});
  editor->openExport();
  settleEvents();
  ExportSheet* sheet = editor->exportSheet();
  ASSERT_NE(sheet, nullptr);
  EXPECT_TRUE(sheet->sensitiveNote()->isVisible());
  shoot(*sheet, "export-sheet-movie");
  scrollToEnd(*sheet);
  shoot(*sheet, "export-sheet-sensitive-note");
  sheet->mutableState().chooseQuality(QualityChoice::customSize(), &model->document().project->value());
  sheet->mutableState().customWidth = "4000";
  sheet->mutableState().customHeight = "3000";
  sheet->mutableState().applyCustomSize();
  sheet->refresh();
  settleEvents();
  EXPECT_TRUE(sheet->sizeNoteLabel()->text().endsWith("capped by the recording's resolution"));
  scrollToEnd(*sheet);
  shoot(*sheet, "export-sheet-custom-size");
  sheet->mutableState().choosePreset("gif");
  sheet->refresh();
  settleEvents();
  scrollToEnd(*sheet);
  shoot(*sheet, "export-sheet-gif");
  model->exporting().isExporting.set(true);
  model->exporting().exportSettings.set(sheet->state().settings(&model->document().project->value()));
  model->exporting().exportTask.set(ModelTask::make());
  model->exporting().exportProgress.set(ExportProgress{42, 100, "Encoding GIF"});
  settleEvents();
  EXPECT_TRUE(sheet->stopButton()->isVisible());
  EXPECT_EQ(sheet->statusLabel()->text(), QString::fromUtf8("Encoding GIF \u2014 42%"));
  shoot(*sheet, "export-sheet-running");
  model->exporting().exportProgress.set(std::nullopt);
  model->exporting().exportTask.set(nullptr);
  model->exporting().isExporting.set(false);
  const std::filesystem::path exported = root / "Privacy sample 404p.gif";
  std::ofstream(exported) << "GIF89a";
  model->exporting().exportedURL.set(exported);
  settleEvents();
  EXPECT_TRUE(sheet->exportedRow()->isVisible());
  EXPECT_FALSE(sheet->exportedMissingRow()->isVisible());
  EXPECT_EQ(sheet->cancelButton()->text(), "Done");
  shoot(*sheet, "export-sheet-exported");

  // Deleted since, the file is no longer offered: shown as missing when the sheet comes back.
  std::filesystem::remove(exported);
  sheet->hide();
  sheet->show();
  settleEvents();
  EXPECT_FALSE(sheet->exportedRow()->isVisible());
  EXPECT_TRUE(sheet->exportedMissingRow()->isVisible());
  shoot(*sheet, "export-sheet-exported-missing");
}

}  // namespace vx::editor_shots_tests
