#include "app/Editor/EditorCommands.h"

#include <algorithm>

#include "app/Model/PlayheadTime.h"
#include "appmodel/AppModel.h"
#include "appmodel/CameraDirectorJob.h"
#include "appmodel/FaceTrackingJob.h"
#include "appmodel/OpenDocument.h"
#include "appmodel/ProjectFiles.h"
#include "appmodel/SensitiveScanJob.h"
#include "appmodel/TranscriptionJob.h"
#include "core/Director/CameraDirector/CameraDirector.h"
#include "core/Privacy/ProjectRedactions.h"
#include "core/Project/DemoProject.h"
#include "core/Project/SceneLayout.h"
#include "core/Project/Timeline.h"
#include "core/Project/TranscriptEditing.h"
#include "core/Project/TypingSpeedUp.h"
#include "core/Project/ZoomKind.h"
#include "core/Util/FileNameLength.h"
#include "core/Util/Timecode.h"

namespace vx::EditorCommands {

namespace {

constexpr double kMotionBlurOff = 0.01;
constexpr double kMotionBlurOn = 0.5;
constexpr double kPauseThreshold = 0.8;
constexpr double kPauseKeep = 0.35;
constexpr double kTypingMinDuration = 2;
constexpr double kTypingMaxGap = 1;
constexpr double kTypingFactor = 3;

std::string str(std::string_view text) { return std::string(text); }

EditorCommand command(std::string id, std::string title, std::string group, std::string symbol,
                      std::string keywords, bool enabled, std::function<void()> run) {
  return EditorCommand{std::move(id),       std::move(title), std::move(group), std::move(symbol),
                       std::move(keywords), enabled,          std::move(run)};
}

std::string toggleTitle(bool on, std::string_view phrase) {
  return std::string(on ? "Turn off " : "Turn on ") + std::string(phrase);
}

}  // namespace

std::string shareFileName(const std::optional<std::string>& projectName) {
  std::string name = projectName.value_or("Project");
  std::ranges::replace(name, '/', '-');
  std::ranges::replace(name, '\0', '-');
  return FileNameLength::fitted(name, ".recproj.zip");
}

std::vector<EditorCommand> table(const CommandTableInputs& in) {
  AppModel& model = *in.model;
  const std::optional<DemoProject>& project = *model.document().project;
  const DemoProject* p = project ? &*project : nullptr;
  // The one conversion of the playhead for every row that acts on the timeline.
  const double time = p ? PlayheadTime::timelineTime(*p, in.playhead) : 0;
  const bool camera = p && p->cameraAsset.has_value();
  auto edit = [&model](std::function<void(DemoProject&)> body) {
    return [&model, body = std::move(body)] { model.document().edit("Command", body); };
  };
  auto selectTool = in.selectTool;

  std::vector<EditorCommand> rows;
  rows.reserve(kCount);

  for (EditorTool tool : EditorTools::allTools) {
    rows.push_back(command("tool." + str(EditorTools::rawValue(tool)), "Show " + str(EditorTools::railTitle(tool)),
                           "Go to", str(EditorTools::railSymbol(tool)), "", true,
                           [selectTool, tool] { selectTool(tool); }));
  }

  struct Step {
    const char* id;
    const char* title;
    const char* symbol;
    int frames;
  };
  for (const Step& s : {Step{"step.back", "Previous frame", "backward.frame", -1},
                        Step{"step.forward", "Next frame", "forward.frame", 1}}) {
    const std::string arrow = s.frames < 0 ? "\u2190" : "\u2192";
    rows.push_back(command(s.id, std::string(s.title) + "  (" + arrow + ")", "Playhead", s.symbol,
                           "step frame by frame nudge", true, [&model, step = in.step, frames = s.frames] {
                             model.document().isPlaying.set(false);
                             step(frames);
                           }));
  }

  for (ZoomKind kind : pickableZoomKinds) {
    std::string title = kind == ZoomKind::loupe ? std::string("Add Glass Loupe") : [kind] {
      std::string name(displayName(kind));
      std::ranges::transform(name, name.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
      return "Add " + name + " zoom";
    }();
    rows.push_back(command("zoom." + str(rawValue(kind)), std::move(title), "Zoom", str(symbol(kind)),
                           "magnify zoom lens", true, [&model, selectTool, kind, time] {
                             selectTool(EditorTool::zoom);
                             model.addZoom(kind, time);
                           }));
  }
  rows.push_back(command("zoom.auto", "Auto zoom from clicks", "Zoom", "wand.and.stars", "automatic smart", true,
                         [&model, selectTool] {
                           selectTool(EditorTool::zoom);
                           model.runAutoZoom();
                         }));

  const std::string at = Timecode::format(time, false, 60, false);
  for (const auto& entry : EnumTable<SceneLayout>::cases) {
    const SceneLayout scene = entry.value;
    const std::string name(displayName(scene));
    rows.push_back(command("layout." + str(rawValue(scene)), "Layout: " + name, "Camera", str(symbol(scene)),
                           "webcam split overlay", camera,
                           edit([scene](DemoProject& d) { d.setBaseScene(scene); })));
    rows.push_back(command("cue." + str(rawValue(scene)), "Switch to " + name + " at " + at, "Camera",
                           "arrow.triangle.swap", "layout change", camera,
                           [&model, scene, time] { model.addLayoutCue(scene, time); }));
  }

  rows.push_back(command("cam.cutout", toggleTitle(p && p->camera.cutout, "camera cutout"), "Camera",
                         "person.crop.circle.badge.minus", "background remove", camera,
                         edit([](DemoProject& d) { d.camera.cutout = !d.camera.cutout; })));
  rows.push_back(command("cam.silence", toggleTitle(p && p->camera.hidesWhenSilent, "hide camera during silence"),
                         "Camera", "speaker.slash", "", camera,
                         edit([](DemoProject& d) { d.camera.hidesWhenSilent = !d.camera.hidesWhenSilent; })));
  rows.push_back(command("cam.frame", toggleTitle(p && p->camera.avoidsContent, "smart framing"), "Camera",
                         "rectangle.dashed", "avoid dodge", camera,
                         edit([](DemoProject& d) { d.camera.avoidsContent = !d.camera.avoidsContent; })));
  rows.push_back(command("cam.direct", "Direct camera with AI", "Camera", "sparkles",
                         "director auto layout shots hook",
                         camera && !*model.cameraDirector().cameraDirectorTask,
                         [&model] { model.cameraDirector().directCamera(); }));
  const bool hasDirectorCues = p && std::ranges::any_of(p->layoutCues, [](const LayoutCue& c) { return c.isAutomatic; });
  rows.push_back(command("cam.direct.clear", "Clear director shots", "Camera", "eraser", "director remove layout",
                         hasDirectorCues, edit([](DemoProject& d) { clearDirectorShots(d); })));
  rows.push_back(command("cam.face", "Turn on face tracking", "Camera", "face.smiling", "",
                         camera && !p->camera.tracksFace,
                         [&model] { model.faceTracking().enableFaceTracking(); }));

  rows.push_back(command("cursor.loop", toggleTitle(p && p->cursor.loops, "loop the cursor"), "Cursor", "infinity", "",
                         true, edit([](DemoProject& d) { d.cursor.loops = !d.cursor.loops; })));
  rows.push_back(command("cursor.sound", toggleTitle(p && p->cursor.clickSound, "click sounds"), "Cursor",
                         "speaker.wave.2", "", true,
                         edit([](DemoProject& d) { d.cursor.clickSound = !d.cursor.clickSound; })));
  const bool blurOn = p && p->cursor.motionBlur > kMotionBlurOff;
  rows.push_back(command("cursor.blur", blurOn ? "Turn off cursor motion blur" : "Turn on cursor motion blur", "Cursor",
                         "wind", "", true, edit([](DemoProject& d) {
                           d.cursor.motionBlur = d.cursor.motionBlur > kMotionBlurOff ? 0 : kMotionBlurOn;
                         })));
  rows.push_back(command("cursor.ripple", "Use the colour ripple", "Cursor", "circle.dotted", "click effect", true,
                         edit([](DemoProject& d) { d.cursor.clickEffect = ClickEffect::prism; })));

  const bool transcribable = model.transcription().transcribableAsset().has_value();
  rows.push_back(command("tx.run", "Transcribe on this computer", "Transcript", "text.word.spacing",
                         "speech words captions", (!p || !p->transcript) && transcribable, [&model, selectTool] {
                           selectTool(EditorTool::transcript);
                           model.transcription().transcribe();
                         }));
  rows.push_back(command("tx.fillers", "Remove filler words", "Transcript", "mouth", "um uh",
                         p && !TranscriptEditing::fillerWordRanges(*p).empty(), edit([](DemoProject& d) {
                           const auto ranges = TranscriptEditing::fillerWordRanges(d);
                           TranscriptEditing::removeRanges(d, ranges);
                         })));
  rows.push_back(command("tx.pauses", "Tighten pauses", "Transcript", "pause", "silence gaps",
                         p && !TranscriptEditing::longPauses(*p, kPauseThreshold).empty(), edit([](DemoProject& d) {
                           TranscriptEditing::tightenPauses(d, kPauseThreshold, kPauseKeep);
                         })));
  rows.push_back(command("tx.captions", "Make captions from my voice", "Captions", "captions.bubble", "subtitles",
                         p && p->transcript.has_value(), [&model, selectTool] {
                           selectTool(EditorTool::transcript);
                           model.captionsFromTranscript();
                         }));

  rows.push_back(command("edit.split", "Split at playhead", "Edit", "scissors", "cut", true,
                         edit([time](DemoProject& d) { d.timeline.split(time); })));
  rows.push_back(command("edit.typing", "Speed up typing 3\u00d7", "Edit", "forward", "fast keyboard",
                         p && !TypingSpeedUp::typingStretches(*p, kTypingMinDuration, kTypingMaxGap).empty(),
                         edit([](DemoProject& d) { TypingSpeedUp::speedUpTyping(d, kTypingFactor); })));
  rows.push_back(command("edit.crop", "Crop the recording\u2026", "Edit", "crop", "", true,
                         [selectTool, crop = in.editCrop] {
                           selectTool(EditorTool::background);
                           crop();
                         }));
  rows.push_back(command("edit.blur", "Add a blur mask", "Edit", "drop.fill", "privacy hide sensitive", true,
                         [&model, selectTool, time] {
                           selectTool(EditorTool::privacy);
                           model.addPrivacyRegion(true, time);
                         }));
  rows.push_back(command("edit.redact", "Find and cover sensitive info", "Edit", "eye.slash",
                         "privacy hide api key email password token secret redact auto",
                         !*model.sensitiveScan().redactionTask, [&model, selectTool] {
                           selectTool(EditorTool::privacy);
                           model.sensitiveScan().scanForSensitiveInfo();
                         }));
  rows.push_back(command("edit.undo", "Undo", "Edit", "arrow.uturn.backward", "",
                         !model.document().undoStack->empty(), [&model] { model.document().undo(); }));
  rows.push_back(command("edit.redo", "Redo", "Edit", "arrow.uturn.forward", "",
                         !model.document().redoStack->empty(), [&model] { model.document().redo(); }));

  const std::string shareName = shareFileName(p ? std::optional<std::string>(p->name) : std::nullopt);
  rows.push_back(command("file.share", "Share project as a file\u2026", "File", "shippingbox", "send teammate zip", true,
                         [&model, choose = in.chooseShareFile, shareName] {
                           if (!choose) return;
                           if (const auto url = choose(shareName)) model.projectFiles().shareProject(*url);
                         }));
  rows.push_back(command("file.restore", "Restore the previous save", "File", "clock.arrow.circlepath",
                         "backup revert version", true,
                         [&model] { model.projectFiles().restorePreviousSave(); }));
  rows.push_back(command("file.export", "Export\u2026", "File", "square.and.arrow.up", "render save mp4", true,
                         [open = in.openExport] { open(); }));
  return rows;
}

}  // namespace vx::EditorCommands
