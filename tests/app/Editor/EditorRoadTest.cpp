// The editor's real road: the privacy sample opened in the editor, a two-second cut exported
// through the sheet as MP4 (H.264 and AAC), as MOV (ProRes 422 and AAC in QuickTime) and as GIF with
// an injected destination and read back with ffprobe, the sheet closed and opened again while an export runs, the exported file on the
// clipboard, and the project icon and thumbnail written from the drawn preview.

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QImageReader>
#include <QLabel>
#include <QMimeData>
#include <QTest>
#include <QUrl>
#include <ctime>
#include <fstream>

#include "app/DesignSystem/StyledButton.h"
#include "app/Editor/ExportSheet.h"
#include "app/Editor/PresetCard.h"
#include "app/Editor/ProjectIcon.h"
#include "appmodel/Messages.h"
#include "appmodel/OpenDocument.h"
#include "appmodel/ProjectExport.h"
#include "appmodel/ProjectFiles.h"
#include "support/GIFProbe.h"
#include "support/MovieProbe.h"
#include "tests/app/Editor/EditorSample.h"
#include "tests/app/Editor/EditorWindowFixture.h"

namespace vx::editor_road_tests {

namespace fs = std::filesystem;

class EditorRoad : public testing::EditorWindowFixture {
 protected:
  fs::path sample;

  void openSample() {
    makeModel();
    sample = testing::copyOfEditorSample(root / "Projects");
    open(sample);
    ASSERT_TRUE(model->document().project->has_value());
  }
  // The cut: two seconds from 3 s into the recording.
  void cutToTwoSeconds() {
    model->document().edit("Cut", [](DemoProject& p) {
      p.timeline.clips[0].sourceStart = 3;
      p.timeline.clips[0].duration = 2;
    });
  }
  // Both event loops until `done` holds, for the export's work. It runs in this process at a
  // background priority, which a busy machine starves first: the patience is counted in the
  // processor time this process is given, not in the time the machine takes to give it. A wait
  // that gets nowhere still ends before the test runner's own limit.
  bool settleWhileExporting(const std::function<bool()>& done) {
    const double start = processorSeconds();
    const auto ceiling = std::chrono::steady_clock::now() + kWallCeiling;
    while (!main.runUntil(
        [&] {
          QApplication::processEvents();
          return done();
        },
        std::chrono::milliseconds(20))) {
      waited = processorSeconds() - start;
      if (waited > kProcessorPatience || std::chrono::steady_clock::now() > ceiling) return false;
    }
    return true;
  }
  bool waitForExport() {
    return settleWhileExporting([&] { return !*model->exporting().isExporting; });
  }
  // Until the export reports its first frames, or ends.
  bool waitForExportProgress() {
    return settleWhileExporting(
        [&] { return model->exporting().exportProgress->has_value() || !*model->exporting().isExporting; });
  }
  static double processorSeconds() {
    timespec used{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used);
    return static_cast<double>(used.tv_sec) + static_cast<double>(used.tv_nsec) * 1e-9;
  }

  // The fixture's patience, in processor seconds: the longest wait here (the first frames of the
  // whole sample as ProRes at 60 frames a second) takes 8 to 11 of them, on two cores or eleven,
  // quiet or beside four busy loops.
  static constexpr double kProcessorPatience = std::chrono::duration<double>(kPatience).count();
  static constexpr std::chrono::minutes kWallCeiling{5};
  // The processor seconds the last wait was given, for a failure's message.
  double waited = 0;
};

TEST_F(EditorRoad, ExportsTheCutAsMP4AndGIFThroughTheSheet) {
  openSample();
  cutToTwoSeconds();
  showEditor({1440, 880}, true);
  editor->openExport();
  settleEvents();
  ExportSheet* sheet = editor->exportSheet();
  ASSERT_NE(sheet, nullptr);
  EXPECT_TRUE(sheet->sensitiveNote()->isVisible()) << "the sample was never scanned";
  ExportSheetState& state = sheet->mutableState();
  state.chooseQuality(QualityChoice::customSize(), &model->document().project->value());
  state.customWidth = "320";
  state.customHeight = "200";
  state.applyCustomSize();
  state.setFrameRate(30);
  sheet->refresh();
  EXPECT_EQ(sheet->sizeNoteLabel()->text(), QString::fromUtf8("Exports at 320 \u00d7 200"));

  exportTo = root / "cut.mp4";
  QTest::mouseClick(sheet->exportButton(), Qt::LeftButton);
  EXPECT_TRUE(*model->exporting().isExporting);
  EXPECT_EQ(sheet->exportButton()->text(), QString::fromUtf8("Exporting\u2026"));
  EXPECT_FALSE(sheet->exportButton()->isEnabled());
  ASSERT_TRUE(waitForExport()) << "given " << waited << " processor seconds";
  ASSERT_EQ(*model->exporting().exportedURL, exportTo) << model->messages().errorMessage->value_or("");
  EXPECT_TRUE(sheet->exportedRow()->isVisible());
  const auto movie = testing::probeMovie(*exportTo);
  ASSERT_TRUE(movie);
  ASSERT_NE(movie->video(), nullptr);
  EXPECT_EQ(movie->video()->codec, "h264");
  EXPECT_EQ(movie->video()->width, 320);
  EXPECT_EQ(movie->video()->height, 200);
  ASSERT_NE(movie->audio(), nullptr);
  EXPECT_EQ(movie->audio()->codec, "aac");
  EXPECT_NEAR(movie->duration, 2, 0.15);

  // Copy leaves the file on the clipboard.
  QTest::mouseClick(sheet->copyButton(), Qt::LeftButton);
  EXPECT_EQ(sheet->copyButton()->text(), "Copied");
  const QMimeData* held = QGuiApplication::clipboard()->mimeData();
  ASSERT_NE(held, nullptr);
  EXPECT_EQ(held->urls(), QList<QUrl>{QUrl::fromLocalFile(QString::fromStdString(exportTo->string()))});
  EXPECT_TRUE(held->hasFormat("x-special/gnome-copied-files"));

  // The GIF: started, the sheet closed at once and opened again, which shows the progress, then
  // the result.
  for (PresetCard* card : sheet->cards())
    if (card->preset().id == "gif") QTest::mouseClick(card, Qt::LeftButton);
  settleEvents();
  EXPECT_EQ(sheet->copyButton()->text(), "Copy") << "a preset turns Copied back";
  ASSERT_TRUE(sheet->state().isGIF());
  sheet->mutableState().gifLongEdge = 480;
  sheet->mutableState().setFrameRate(10);
  sheet->refresh();
  exportTo = root / "cut.gif";
  QTest::mouseClick(sheet->exportButton(), Qt::LeftButton);
  sheet->reject();
  settleEvents();
  EXPECT_EQ(editor->exportSheet(), nullptr);
  EXPECT_TRUE(*model->exporting().isExporting) << "closing the sheet does not stop the export";
  editor->openExport();
  settleEvents();
  sheet = editor->exportSheet();
  ASSERT_NE(sheet, nullptr);
  EXPECT_FALSE(sheet->exportButton()->isEnabled());
  ASSERT_TRUE(waitForExportProgress()) << "given " << waited << " processor seconds";
  if (model->exporting().exportProgress->has_value()) {
    EXPECT_TRUE(sheet->statusLabel()->isVisible());
    EXPECT_TRUE(sheet->statusLabel()->text().startsWith("Encoding GIF")) << sheet->statusLabel()->text().toStdString();
  }
  ASSERT_TRUE(waitForExport()) << "given " << waited << " processor seconds";
  ASSERT_EQ(*model->exporting().exportedURL, exportTo) << model->messages().errorMessage->value_or("");
  EXPECT_TRUE(sheet->exportedRow()->isVisible());
  EXPECT_FALSE(sheet->statusLabel()->isVisible());
  const auto gif = testing::probeMovie(*exportTo);
  ASSERT_TRUE(gif);
  ASSERT_NE(gif->video(), nullptr);
  EXPECT_EQ(gif->video()->codec, "gif");
  EXPECT_EQ(gif->video()->width, 480);
  EXPECT_EQ(gif->video()->height, 300);
  EXPECT_EQ(gif->audio(), nullptr);
}

TEST_F(EditorRoad, ExportsTheCutAsProResMOVThroughTheSheet) {
  openSample();
  cutToTwoSeconds();
  showEditor({1440, 880}, true);
  editor->openExport();
  settleEvents();
  ExportSheet* sheet = editor->exportSheet();
  ASSERT_NE(sheet, nullptr);
  for (PresetCard* card : sheet->cards())
    if (card->preset().id == ExportPreset::proRes().id) QTest::mouseClick(card, Qt::LeftButton);
  settleEvents();
  ASSERT_EQ(sheet->state().presetID, ExportPreset::proRes().id);
  ExportSheetState& state = sheet->mutableState();
  state.chooseQuality(QualityChoice::customSize(), &model->document().project->value());
  state.customWidth = "320";
  state.customHeight = "200";
  state.applyCustomSize();
  state.setFrameRate(30);
  sheet->refresh();
  EXPECT_EQ(sheet->sizeNoteLabel()->text(), QString::fromUtf8("Exports at 320 \u00d7 200"));

  exportTo = root / "cut.mov";
  QTest::mouseClick(sheet->exportButton(), Qt::LeftButton);
  EXPECT_TRUE(*model->exporting().isExporting);
  ASSERT_TRUE(waitForExport()) << "given " << waited << " processor seconds";
  ASSERT_EQ(*model->exporting().exportedURL, exportTo) << model->messages().errorMessage->value_or("");
  EXPECT_TRUE(sheet->exportedRow()->isVisible());
  const std::string format = testing::runCommand(
      "ffprobe -v error -show_entries format=format_name -of default=nw=1:nk=1 " + testing::quoted(*exportTo));
  EXPECT_EQ(format.substr(0, format.find(',')), "mov") << format;
  const auto movie = testing::probeMovie(*exportTo);
  ASSERT_TRUE(movie);
  ASSERT_NE(movie->video(), nullptr);
  EXPECT_EQ(movie->video()->codec, "prores");
  EXPECT_EQ(movie->video()->width, 320);
  EXPECT_EQ(movie->video()->height, 200);
  ASSERT_NE(movie->audio(), nullptr);
  EXPECT_EQ(movie->audio()->codec, "aac");
  EXPECT_NEAR(movie->duration, 2, 0.15);
}

// The whole ten seconds as ProRes at 60 frames a second: long enough to be stopped from the sheet,
// and again, once the sheet is closed, from the toolbar's item that brings it back.
TEST_F(EditorRoad, AnExportStoppedFromTheSheetOrItsToolbarItemLeavesNothingAtItsDestination) {
  openSample();
  showEditor({1440, 880}, true);
  const fs::path folder = root / "Exports";
  fs::create_directories(folder);
  const auto folderIsEmpty = [&] { return fs::directory_iterator(folder) == fs::directory_iterator(); };
  QWidget* item = editor->findChild<QWidget*>(QStringLiteral("exportProgressItem"));
  ASSERT_NE(item, nullptr);
  EXPECT_FALSE(item->isVisible()) << "no export runs";

  editor->openExport();
  settleEvents();
  ExportSheet* sheet = editor->exportSheet();
  ASSERT_NE(sheet, nullptr);
  for (PresetCard* card : sheet->cards())
    if (card->preset().id == ExportPreset::proRes().id) QTest::mouseClick(card, Qt::LeftButton);
  settleEvents();
  sheet->mutableState().setFrameRate(60);
  sheet->refresh();
  exportTo = folder / "stopped.mov";
  QTest::mouseClick(sheet->exportButton(), Qt::LeftButton);
  ASSERT_TRUE(waitForExportProgress()) << "given " << waited << " processor seconds";
  ASSERT_TRUE(*model->exporting().isExporting) << "the export ended before it could be stopped";
  EXPECT_TRUE(sheet->stopButton()->isVisible());
  EXPECT_EQ(sheet->cancelButton()->text(), "Close") << "closing leaves the export running";
  EXPECT_FALSE(sheet->cards().front()->isEnabled()) << "the presets are fixed while it runs";
  QTest::mouseClick(sheet->stopButton(), Qt::LeftButton);
  ASSERT_TRUE(waitForExport()) << "given " << waited << " processor seconds";
  EXPECT_FALSE(model->exporting().exportedURL->has_value());
  EXPECT_FALSE(model->messages().errorMessage->has_value()) << "a stop is no failure";
  EXPECT_TRUE(sheet->cancelledRow()->isVisible());
  EXPECT_FALSE(sheet->exportedRow()->isVisible());
  EXPECT_FALSE(sheet->stopButton()->isVisible());
  EXPECT_TRUE(sheet->exportButton()->isEnabled());
  EXPECT_TRUE(folderIsEmpty()) << "neither the file nor its unfinished copy is left";

  // Started again and the sheet closed: the toolbar shows the export and brings the sheet back,
  // with the preset that runs.
  exportTo = folder / "stopped again.mov";
  QTest::mouseClick(sheet->exportButton(), Qt::LeftButton);
  ASSERT_TRUE(*model->exporting().isExporting);
  EXPECT_FALSE(sheet->cancelledRow()->isVisible());
  sheet->reject();
  settleEvents();
  ASSERT_EQ(editor->exportSheet(), nullptr);
  EXPECT_TRUE(item->isVisible());
  ASSERT_TRUE(waitForExportProgress()) << "given " << waited << " processor seconds";
  ASSERT_TRUE(*model->exporting().isExporting) << "the export ended before it could be stopped";
  EXPECT_TRUE(item->toolTip().contains("ProRes")) << item->toolTip().toStdString();
  QTest::mouseClick(item, Qt::LeftButton);
  settleEvents();
  sheet = editor->exportSheet();
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->state().presetID, ExportPreset::proRes().id);
  ASSERT_TRUE(sheet->stopButton()->isVisible());
  QTest::mouseClick(sheet->stopButton(), Qt::LeftButton);
  ASSERT_TRUE(waitForExport()) << "given " << waited << " processor seconds";
  settleEvents();
  EXPECT_FALSE(item->isVisible());
  EXPECT_TRUE(sheet->cancelledRow()->isVisible());
  EXPECT_TRUE(folderIsEmpty());
}

TEST_F(EditorRoad, TheIconAndThumbnailComeFromTheDrawnPreview) {
  openSample();
  const fs::path target = root / "elsewhere.jpg";
  { std::ofstream(target) << "keep me"; }
  fs::remove(sample / ProjectIcon::kThumbnailFile);
  fs::create_symlink(target, sample / ProjectIcon::kThumbnailFile);
  showEditor({1440, 880}, true);
  ASSERT_TRUE(settleUntil([&] { return editor->controller().imageSerial() > 0; }));

  // An unsaved recording gets no icon.
  model->document().isUnsaved.set(true);
  model->projectFiles().rememberPlace();
  EXPECT_TRUE(icons.calls.empty());
  model->document().isUnsaved.set(false);
  model->projectFiles().rememberPlace();
  ASSERT_EQ(icons.calls.size(), 1u);
  EXPECT_EQ(icons.calls[0].folder, sample);
  EXPECT_EQ(icons.calls[0].image, sample / ProjectIcon::kIconFile);
  QImageReader icon(QString::fromStdString((sample / ProjectIcon::kIconFile).string()));
  EXPECT_EQ(icon.size(), QSize(512, 512));

  EXPECT_FALSE(fs::is_symlink(sample / ProjectIcon::kThumbnailFile)) << "the planted link is replaced";
  std::ifstream kept(target);
  std::string text;
  std::getline(kept, text);
  EXPECT_EQ(text, "keep me") << "and its target left untouched";
  QImageReader thumbnail(QString::fromStdString((sample / ProjectIcon::kThumbnailFile).string()));
  EXPECT_EQ(thumbnail.format(), "jpeg");
  EXPECT_EQ(thumbnail.size(), QSize(360, 225));
}

TEST_F(EditorRoad, ARecordingKeptFromTheEditorGetsItsThumbnailAtItsNewPlace) {
  makeModel();
  // A finished recording lies in the folder of unsaved recordings while the editor shows it.
  sample = testing::copyOfEditorSample(staging());
  open(sample);
  ASSERT_TRUE(*model->document().isUnsaved);
  showEditor({1440, 880}, true);
  ASSERT_TRUE(settleUntil([&] { return editor->controller().imageSerial() > 0; }));

  std::optional<bool> kept;
  model->projectFiles().keepProject([&](bool ok) { kept = ok; });
  ASSERT_TRUE(settleUntil([&] { return kept.has_value(); }));
  ASSERT_TRUE(*kept) << model->messages().errorMessage->value_or("");
  ASSERT_FALSE(*model->document().isUnsaved);
  const fs::path moved = model->document().package.get()->url;
  ASSERT_NE(moved, sample);
  model->projectFiles().rememberPlace();
  ASSERT_EQ(icons.calls.size(), 1u);
  EXPECT_EQ(icons.calls[0].folder, moved);
  EXPECT_TRUE(fs::exists(moved / ProjectIcon::kThumbnailFile)) << "the home screen's card shows it";
  EXPECT_FALSE(fs::exists(sample)) << "nothing is written where the recording lay before";
}

TEST(ProjectIconDrawing, TheCardLeavesItsMarginsClearAndNothingIsWrittenForAnEmptySnapshot) {
  QImage snapshot(1920, 1080, QImage::Format_ARGB32_Premultiplied);
  snapshot.fill(Qt::red);
  const QImage icon = ProjectIcon::draw(snapshot);
  ASSERT_EQ(icon.size(), QSize(512, 512));
  EXPECT_EQ(qAlpha(icon.pixel(5, 5)), 0) << "the corner is clear";
  EXPECT_EQ(qRed(icon.pixel(256, 256)), 255) << "the snapshot fills the card";
  EXPECT_GT(qAlpha(icon.pixel(256, 392)), 0) << "the shadow under the card's lower edge";
  const fs::path folder = testing::makeTestFolder("project-icon");
  testing::RecordingFolderIcon icons;
  ProjectIcon::set(QImage(), folder, icons);
  EXPECT_TRUE(icons.calls.empty());
  EXPECT_FALSE(fs::exists(folder / ProjectIcon::kThumbnailFile));
  fs::remove_all(folder);
}

}  // namespace vx::editor_road_tests
