// The export sheet's rules without a widget: settings from the choices (qualities, GIF sizes,
// custom sizes), the chips, the notes, the estimate, the proposed names, the byte counts, and the
// footer's states.

#include "app/Editor/ExportSheetState.h"

#include <gtest/gtest.h>

#include "app/Editor/ByteCount.h"
#include "app/Editor/ExportFooterState.h"
#include "core/Project/DemoProject.h"

namespace vx::export_sheet_state_tests {

DemoProject projectOf(Size2 source, Size2 canvas) {
  DemoProject p;
  p.name = "Sales/Ops: demo";
  p.sourceSize = source;
  p.canvas = canvas;
  p.timeline = Timeline("recording.mov", 10);
  return p;
}

std::vector<std::string> labels(const DemoProject* p, const std::string& preset = "youtube-1080") {
  ExportSheetState s;
  s.choosePreset(preset);
  std::vector<std::string> out;
  for (const QualityChoice& c : s.qualityChips(p)) out.push_back(c.label());
  return out;
}

TEST(ExportSheetRules, QualitiesScaleThePresetsShape) {
  const DemoProject big = projectOf({3840, 2160}, {1920, 1080});
  ExportSheetState s;
  s.chooseQuality(QualityChoice::of(CanvasQuality::qhd), &big);
  EXPECT_EQ(s.settings(&big).size, (Size2{2560, 1440}));
  s.choosePreset("linkedin-45");
  s.chooseQuality(QualityChoice::of(CanvasQuality::uhd), &big);
  EXPECT_EQ(s.settings(&big).size, (Size2{2160, 2700}));
  EXPECT_EQ(s.sizeNote(&big), "Exports at 2160 \u00d7 2700");
}

TEST(ExportSheetRules, GIFSizesFollowTheCanvas) {
  struct Case {
    Size2 canvas;
    std::int64_t longEdge;
    Size2 expected;
  };
  const Case cases[] = {
      {{1920, 1080}, 720, {720, 404}},
      {{1080, 1920}, 720, {404, 720}},
      {{1080, 1350}, 960, {768, 960}},
      // A canvas without a side falls back to the preset's 16:9 shape; no side below 2.
      {{0, 1080}, 720, {720, 404}},
      {{1920, 0}, 720, {720, 404}},
      {{1, 100000}, 480, {2, 480}},
  };
  for (const Case& c : cases) {
    const DemoProject p = projectOf({1920, 1080}, c.canvas);
    ExportSheetState s;
    s.choosePreset("gif");
    s.gifLongEdge = c.longEdge;
    s.includesAudio = true;
    const ExportSettings settings = s.settings(&p);
    EXPECT_EQ(settings.size, c.expected) << c.canvas.width << "x" << c.canvas.height;
    EXPECT_FALSE(settings.includesAudio) << "a GIF has no sound";
    EXPECT_EQ(settings.container, ExportContainer::gif);
  }
  ExportSheetState s;
  s.choosePreset("gif");
  EXPECT_EQ(s.settings(nullptr).size, (Size2{720, 404})) << "no project: the preset's shape";
  const DemoProject p = projectOf({1920, 1080}, {1920, 1080});
  EXPECT_EQ(s.gifNote(&p),
            "Exports at 720 \u00d7 404, loops forever, no sound. Size and frame rate drive the file size most.");
  EXPECT_EQ(ExportSheetState::frameRates(true), (std::vector<std::int64_t>{10, 15, 24}));
  EXPECT_EQ(s.frameRate(), 15);
  EXPECT_EQ(gifSizes(),
            (std::vector<LabeledOption<std::int64_t>>{{480, "Small"}, {720, "Medium"}, {960, "Large"}}));
  EXPECT_EQ(std::ranges::count(gifSizes(), ExportSheetState::kDefaultGIFLongEdge,
                               &LabeledOption<std::int64_t>::value),
            1)
      << "the default is one of the sizes";
}

TEST(ExportSheetRules, CustomSizesAreParsedAndCapped) {
  const DemoProject p = projectOf({1920, 1080}, {1920, 1080});
  ExportSheetState s;
  s.chooseQuality(QualityChoice::customSize(), &p);
  EXPECT_EQ(s.customWidth, "1920");
  EXPECT_EQ(s.customHeight, "1080");
  EXPECT_EQ(s.selectedQuality(&p), QualityChoice::customSize());
  s.customWidth = "4000";
  s.customHeight = "3000";
  s.applyCustomSize();
  EXPECT_EQ(s.settings(&p).size, (Size2{1546, 1160}));
  EXPECT_EQ(s.sizeNote(&p), "Exports at 1546 \u00d7 1160 \u00b7 capped by the recording's resolution");
  struct Field {
    const char* width;
    const char* height;
    std::optional<Size2> kept;
  };
  const Field fields[] = {
      {" 1280 ", "\t720", Size2{1280, 720}},
      {"15", "720", std::nullopt},
      {"12a", "720", std::nullopt},
      {"", "720", std::nullopt},
      {"1280\n", "720", std::nullopt},
      {"+640", "360", Size2{640, 360}},
      {"-640", "360", std::nullopt},
      {"+-640", "360", std::nullopt},
      {"99999999999999999999", "360", std::nullopt},
  };
  for (const Field& f : fields) {
    s.customSize = Size2{4000, 3000};
    s.customWidth = f.width;
    s.customHeight = f.height;
    s.applyCustomSize();
    EXPECT_EQ(*s.customSize, f.kept.value_or(Size2{4000, 3000})) << f.width;
  }
  s.customSize = Size2{1280, 720};
  EXPECT_EQ(s.sizeNote(&p), "Exports at 1280 \u00d7 720");
  s.chooseQuality(QualityChoice::of(CanvasQuality::hd), &p);
  EXPECT_FALSE(s.customSize);
  EXPECT_EQ(s.sizeNote(&p), "Exports at 1920 \u00d7 1080 \u00b7 higher needs a higher-resolution recording");
}

TEST(ExportSheetRules, BothSizeNotesStateTheSizeWritten) {
  // A 1074 × 604 recording: the ProRes preset writes its own 3840 × 2160 (scaled up), while the
  // same size typed under Custom is capped at the recording's.
  const DemoProject small = projectOf({1074, 604}, {1920, 1080});
  ExportSheetState s;
  s.choosePreset("prores");
  EXPECT_EQ(s.settings(&small).size, (Size2{3840, 2160}));
  EXPECT_EQ(s.sizeNote(&small),
            "Exports at 3840 \u00d7 2160 \u00b7 scaled up from the 1074 \u00d7 604 recording");
  s.customSize = Size2{3840, 2160};
  EXPECT_EQ(s.settings(&small).size, (Size2{1074, 604}));
  EXPECT_EQ(s.sizeNote(&small), "Exports at 1074 \u00d7 604 \u00b7 capped by the recording's resolution");
}

TEST(ExportSheetRules, ChipsAndTheirSelection) {
  const DemoProject hd = projectOf({1920, 1080}, {1920, 1080});
  const DemoProject small = projectOf({1280, 720}, {1280, 720});
  const DemoProject uhd = projectOf({3840, 2160}, {3840, 2160});
  EXPECT_EQ(labels(&hd), (std::vector<std::string>{"1080p", "Custom"}));
  EXPECT_EQ(labels(&uhd), (std::vector<std::string>{"1080p", "1440p", "4K", "Custom"}));
  // The preset's own size is a chip of its own where no quality offered matches it: above the
  // recording (the size note says it is scaled up) or between the qualities.
  EXPECT_EQ(labels(&small), (std::vector<std::string>{"1080p", "Custom"}));
  EXPECT_EQ(labels(&hd, "prores"), (std::vector<std::string>{"1080p", "4K", "Custom"}));
  EXPECT_EQ(labels(&hd, "web"), (std::vector<std::string>{"720p", "1080p", "Custom"}));
  EXPECT_EQ(labels(&uhd, "web"), (std::vector<std::string>{"720p", "1080p", "1440p", "4K", "Custom"}));

  // A chip is always selected, and it is one of the chips.
  const DemoProject window = projectOf({604, 394}, {1656, 1080});
  const struct {
    const DemoProject* project;
    const char* preset;
    const char* selected;
    const char* note;
  } cases[] = {
      {&uhd, "youtube-1080", "1080p", "Exports at 1920 \u00d7 1080"},
      {&hd, "prores", "4K", "Exports at 3840 \u00d7 2160 \u00b7 scaled up from the 1920 \u00d7 1080 recording"},
      {&hd, "web", "720p", "Exports at 1280 \u00d7 720 \u00b7 higher needs a higher-resolution recording"},
      {&window, "youtube-1080", "1080p",
       "Exports at 1920 \u00d7 1080 \u00b7 scaled up from the 604 \u00d7 394 recording"},
  };
  for (const auto& c : cases) {
    ExportSheetState state;
    state.choosePreset(c.preset);
    const QualityChoice selected = state.selectedQuality(c.project);
    EXPECT_EQ(selected.label(), c.selected) << c.preset;
    const auto chips = state.qualityChips(c.project);
    EXPECT_NE(std::ranges::find(chips, selected), chips.end()) << c.preset;
    EXPECT_EQ(state.sizeNote(c.project), c.note) << c.preset;
  }
  // Choosing a quality, then the preset's own size again.
  ExportSheetState s;
  s.choosePreset("web");
  s.chooseQuality(QualityChoice::of(CanvasQuality::hd), &hd);
  EXPECT_EQ(s.settings(&hd).size, (Size2{1920, 1080}));
  EXPECT_EQ(s.selectedQuality(&hd), QualityChoice::of(CanvasQuality::hd));
  s.chooseQuality(QualityChoice::presetOwn({1280, 720}), &hd);
  EXPECT_EQ(s.settings(&hd).size, (Size2{1280, 720}));
  EXPECT_EQ(s.selectedQuality(&hd), QualityChoice::presetOwn({1280, 720}));
  s.choosePreset("no-such-preset");
  EXPECT_EQ(s.preset().id, "youtube-1080");
  s.choosePreset("youtube-1080");
  s.setFrameRate(30);
  s.copied = true;
  s.choosePreset("x");
  EXPECT_EQ(s.frameRate(), 30);
  EXPECT_FALSE(s.customFPS) << "a preset resets the frame rate";
  EXPECT_FALSE(s.copied);
}

TEST(ExportSheetRules, OpeningRestoresTheProjectsChoices) {
  DemoProject p = projectOf({1920, 1080}, {1920, 1080});
  p.export_.presetID = "gif";
  p.export_.includesAudio = false;
  p.export_.includeWatermark = true;
  const ExportSheetState s = ExportSheetState::opening(&p);
  EXPECT_TRUE(s.isGIF());
  EXPECT_FALSE(s.includesAudio);
  EXPECT_TRUE(s.includeWatermark);
  // Over an export under way (or just written) the sheet shows that export's choices.
  ExportSettings running(ExportPreset::proRes(), false);
  running.includesAudio = false;
  const ExportSheetState over = ExportSheetState::opening(&p, running);
  EXPECT_EQ(over.presetID, ExportPreset::proRes().id);
  EXPECT_FALSE(over.includesAudio);
  EXPECT_FALSE(over.includeWatermark);
  EXPECT_TRUE(ExportSheetState::opening(&p, std::nullopt).isGIF());
  const ExportSheetState none = ExportSheetState::opening(nullptr);
  EXPECT_EQ(none.presetID, "youtube-1080");
  EXPECT_TRUE(none.includesAudio);
  EXPECT_FALSE(none.includeWatermark);
}

TEST(ExportSheetRules, EstimateAndNames) {
  DemoProject p = projectOf({1920, 1080}, {1920, 1080});
  ExportSheetState s;
  // 10 s at the share of 1920 × 1080 × 60 × 0.1 bits a pixel H.264 writes, audio and 128 KiB overhead.
  const std::int64_t tenSeconds = s.settings(&p).estimatedFileSize(10);
  EXPECT_EQ(s.estimatedBytes(&p), tenSeconds);
  TitleCard intro;
  intro.text = "Hello";
  intro.duration = 2;
  p.intro = intro;
  EXPECT_EQ(s.estimatedBytes(&p), s.settings(&p).estimatedFileSize(12)) << "the cards are exported too";
  EXPECT_EQ(s.estimatedBytes(nullptr), s.settings(nullptr).estimatedFileSize(0));
  EXPECT_EQ(s.proposedFileName(&p), "Sales-Ops- demo 1080p.mp4");
  s.choosePreset("prores");
  EXPECT_EQ(s.proposedFileName(&p), "Sales-Ops- demo 4K ProRes.mov");
  s.choosePreset("gif");
  EXPECT_EQ(s.proposedFileName(&p), "Sales-Ops- demo 404p.gif");
  // A long name of three bytes a character: cut to the file system's 255 bytes between
  // characters, the label and the extension kept.
  p.name.clear();
  for (int i = 0; i < 100; ++i) p.name += "録";
  const std::string cut = s.proposedFileName(&p);
  EXPECT_LE(cut.size(), 255u);
  EXPECT_GT(cut.size(), 250u);
  EXPECT_TRUE(cut.ends_with("録 404p.gif")) << cut;
}

TEST(ByteCountFormat, ThousandBasedWithOneDecimalFromMegabytes) {
  struct Case {
    std::int64_t bytes;
    const char* text;
  };
  const Case cases[] = {{0, "0 bytes"},         {1, "1 byte"},          {999, "999 bytes"},
                        {1000, "1 KB"},         {1499, "1 KB"},         {340'200, "340 KB"},
                        {999'499, "999 KB"},    {999'600, "1.0 MB"},    {12'440'000, "12.4 MB"},
                        {999'960'000, "1.0 GB"}, {1'234'000'000, "1.2 GB"}, {-5, "0 bytes"}};
  for (const Case& c : cases) EXPECT_EQ(ByteCount::fileSize(c.bytes), c.text) << c.bytes;
}

TEST(ExportFooter, States) {
  using S = ExportFooterState::Status;
  const auto idle = ExportFooterState::of({.hasProject = true});
  EXPECT_EQ(idle.status, S::empty);
  EXPECT_EQ(idle.exportTitle, "Export");
  EXPECT_TRUE(idle.exportEnabled);
  EXPECT_FALSE(ExportFooterState::of({}).exportEnabled) << "no project";
  const auto starting = ExportFooterState::of({.hasProject = true, .isExporting = true});
  EXPECT_EQ(starting.status, S::empty);
  EXPECT_EQ(starting.exportTitle, "Exporting\u2026");
  EXPECT_FALSE(starting.exportEnabled);
  struct Progress {
    std::int64_t written, total;
    double fraction;
    const char* text;
  };
  const Progress reports[] = {{0, 0, 0, "Rendering \u2014 0%"},
                              {999, 1000, 0.999, "Rendering \u2014 99%"},
                              {1500, 1000, 1, "Rendering \u2014 100%"},
                              {-5, 1000, 0, "Rendering \u2014 0%"}};
  for (const Progress& r : reports) {
    const auto f = ExportFooterState::of(
        {.hasProject = true, .isExporting = true, .progress = ExportProgress{r.written, r.total, "Rendering"}});
    EXPECT_EQ(f.status, S::progress);
    EXPECT_DOUBLE_EQ(f.fraction, r.fraction);
    EXPECT_EQ(f.progressText, r.text);
  }
  const ExportFooterInputs written{.hasProject = true,
                                   .exportedURL = "/tmp/a.mp4",
                                   .exportedPresetID = "youtube-1080",
                                   .chosenPresetID = "youtube-1080"};
  ExportFooterInputs copied = written;
  copied.copied = true;
  const auto done = ExportFooterState::of(copied);
  EXPECT_EQ(done.status, S::exported);
  EXPECT_EQ(done.copyTitle, "Copied");
  EXPECT_EQ(done.closeTitle, "Done");
  EXPECT_EQ(done.exportTitle, "Export Again");
  EXPECT_EQ(ExportFooterState::of(written).copyTitle, "Copy");
  // A file deleted since the export is neither revealed nor copied.
  ExportFooterInputs deleted = written;
  deleted.exportedFileExists = false;
  const auto gone = ExportFooterState::of(deleted);
  EXPECT_EQ(gone.status, S::missing);
  EXPECT_EQ(gone.exportedURL, std::nullopt);
  EXPECT_TRUE(gone.exportEnabled);
}

// What a running, stopped or finished export leaves the footer offering.
TEST(ExportFooter, StopAndTheExportedFileFollowWhatRanAndWhatIsChosen) {
  using S = ExportFooterState::Status;
  struct Case {
    const char* name;
    ExportFooterInputs in;
    S status;
    bool stop;
    bool choices;
    const char* close;
    const char* exportTitle;
  };
  const ExportProgress half{50, 100, "Rendering"};
  const Case cases[] = {
      {"running, started here", {.hasProject = true, .isExporting = true, .canStop = true, .progress = half},
       S::progress, true, false, "Close", "Exporting…"},
      {"running, before its first report", {.hasProject = true, .isExporting = true, .canStop = true},
       S::empty, true, false, "Close", "Exporting…"},
      {"an agent's export, which only the agent stops", {.hasProject = true, .isExporting = true, .progress = half},
       S::progress, false, false, "Close", "Exporting…"},
      {"stopped", {.hasProject = true, .cancelled = true}, S::cancelled, false, true, "Cancel", "Export"},
      {"written with the preset shown",
       {.hasProject = true, .exportedURL = "/tmp/a.mp4", .exportedPresetID = "youtube-1080",
        .chosenPresetID = "youtube-1080"},
       S::exported, false, true, "Done", "Export Again"},
      {"written, then another preset chosen",
       {.hasProject = true, .exportedURL = "/tmp/a.mp4", .exportedPresetID = "youtube-1080",
        .chosenPresetID = "gif"},
       S::empty, false, true, "Cancel", "Export"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto f = ExportFooterState::of(c.in);
    EXPECT_EQ(f.status, c.status);
    EXPECT_EQ(f.stopVisible, c.stop);
    EXPECT_EQ(f.choicesEnabled, c.choices);
    EXPECT_EQ(f.closeTitle, c.close);
    EXPECT_EQ(f.exportTitle, c.exportTitle);
  }
  EXPECT_EQ(ExportFooterState::of({.hasProject = true, .cancelled = true}).progressText, "Export cancelled.");
}

TEST(ExportFooter, TheToolbarBadgeShowsOnlyARunningExport) {
  EXPECT_FALSE(ExportBadge::of(false, ExportProgress{1, 2, "Rendering"}, "ProRes 422"));
  const auto started = ExportBadge::of(true, std::nullopt, "ProRes 422");
  ASSERT_TRUE(started);
  EXPECT_DOUBLE_EQ(started->fraction, 0);
  const auto running = ExportBadge::of(true, ExportProgress{479, 1000, "Rendering"}, "ProRes 422");
  ASSERT_TRUE(running);
  EXPECT_EQ(running->text, "47%");
  EXPECT_EQ(running->tip, "ProRes 422 \u00b7 Rendering \u2014 47%. Click to show the export.");
}

TEST(ExportFooter, SensitiveInfoNote) {
  DemoProject p = projectOf({1920, 1080}, {1920, 1080});
  EXPECT_FALSE(SensitiveInfoNote::of(nullptr, std::nullopt));
  const auto never = SensitiveInfoNote::of(&p, std::nullopt);
  ASSERT_TRUE(never);
  EXPECT_EQ(never->message, "Not scanned for API keys, emails or other sensitive info.");
  EXPECT_FALSE(never->scanProgress);
  p.redactionScan = RedactionScanInfo{};
  p.redactionSettings.customWords = {"changed"};
  const auto stale = SensitiveInfoNote::of(&p, 0.4);
  ASSERT_TRUE(stale);
  EXPECT_EQ(stale->message, "The scan for sensitive info is out of date.");
  EXPECT_EQ(stale->scanProgress, 0.4);
}

}  // namespace vx::export_sheet_state_tests
