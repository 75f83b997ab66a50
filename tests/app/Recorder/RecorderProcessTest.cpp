// The application as a process on an X server of the test's own, started with launch picks: it
// picks the window in front, records it after its countdown, stops by itself, and opens the
// recording as an unsaved project; and the picking keys typed on that server (Escape, the keypad's
// Enter, a digit's lock and Return) and the start card clicked there.

#include <signal.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

#include "app/Editor/EditorChromeState.h"
#include "app/Recorder/AreaPickerState.h"
#include "app/Recorder/BarItem.h"
#include "app/Recorder/RecorderBar.h"
#include "app/Recorder/StartCard.h"
#include "appmodel/RecordingRoad.h"
#include "capture/RecoveryStore.h"
#include "core/Project/DemoProject.h"
#include "core/Project/ProjectPackage.h"
#include "platform/display/x11/XcbConnection.h"
#include "support/AppLaunchEnvironment.h"
#include "support/MovieFrames.h"
#include "support/MovieProbe.h"
#include "support/PackagesInFolder.h"
#include "support/PrivatePulseServer.h"
#include "support/PrivateXServer.h"
#include "support/RunRegardless.h"
#include "support/TestXServer.h"
#include "support/WaitUntil.h"
#include "tests/app/Recorder/RecorderFixture.h"

namespace vx::RecorderProcessTests {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::waitUntil;
using testing::packagesIn;

// The viewable top-level window titled `title` on the server; 0 when there is none.
xcb_window_t mappedWindow(testing::TestXClient& x, const std::string& title) { return x.mappedWindow(title); }

// Whether a viewable top-level window titled `title` is on the server.
bool isMapped(testing::TestXClient& x, const std::string& title) { return mappedWindow(x, title) != 0; }

// A top-level window's frame in root pixels (no window manager reparents it here).
std::optional<QRect> frameOf(testing::TestXClient& x, xcb_window_t window) {
  XcbReply<xcb_get_geometry_reply_t> g(xcb_get_geometry_reply(x.get(), xcb_get_geometry(x.get(), window), nullptr));
  if (!g) return std::nullopt;
  return QRect(g->x, g->y, g->width, g->height);
}

// Where the recording bar has its Stop item, measured on a bar of this process (the same fonts and
// layout as the application's): the item's centre from the bar's top-right corner.
class StopItemProbe : public recorder_testing::RecorderFixture {
 public:
  void TestBody() override {}
  std::optional<QPoint> stopFromTopRight() {
    SetUp();
    makeRecorder();
    controller->showBar();
    RecorderBar& bar = *controller->bar();
    model->recordingRoad().captureState.set(CaptureState::recording());
    model->recordingRoad().recordingDuration.set(1);
    if (!QTest::qWaitFor([&] { return !controller->barIsMoving(); }, 30'000) || !bar.stopItem())
      return std::nullopt;
    const QPoint centre = bar.stopItem()->mapTo(&bar, bar.stopItem()->rect().center());
    return QPoint(bar.width() - centre.x(), centre.y());
  }
};

// Runs xdotool with `arguments` on `display`; false when it failed or is not installed.
bool xdotool(const char* display, const QStringList& arguments) {
  QProcess tool;
  QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
  e.insert("DISPLAY", display);
  tool.setProcessEnvironment(e);
  tool.start(QStringLiteral("xdotool"), arguments);
  return tool.waitForFinished(30000) && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
}

class RecorderProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    VX_REQUIRE_XVFB();
    ASSERT_TRUE(server.ready()) << server.error();
    ASSERT_TRUE(home.isValid());
    fs::create_directories(path("run"));
    ::chmod(path("run").c_str(), 0700);
  }
  void TearDown() override {
    if (app.state() != QProcess::NotRunning) {
      app.kill();
      app.waitForFinished(10000);
    }
  }

  // Waits for the countdown to come up and go again: the recording, and its shortcuts, run then.
  bool throughCountdown() {
    return waitUntil([&] { return isMapped(x, "Vexmara Countdown"); }, 30s) &&
           waitUntil([&] { return !isMapped(x, "Vexmara Countdown"); });
  }

  fs::path path(const std::string& name) const { return fs::path(home.path().toStdString()) / name; }

  void launch(const QStringList& arguments, const std::vector<std::pair<QString, QString>>& extra = {}) {
    QProcessEnvironment e = testing::appLaunchEnvironment(server.display(), home.path().toStdString());
    for (const auto& [name, value] : extra) e.insert(name, value);
    app.setProcessEnvironment(e);
    app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    app.start(QStringLiteral(VEXMARA_APP_PATH), arguments);
    ASSERT_TRUE(app.waitForStarted(30000));
  }

  testing::PrivateXServer server{1280, 720};
  testing::TestXClient x{server.display()};
  QTemporaryDir home;
  QProcess app;
};

TEST_F(RecorderProcess, WindowFrontWithAutostartAndAutostopRecordsTheWindowAndStops) {
  // A window in front, as a window manager would list it (none runs on this server).
  const xcb_window_t window = x.createWindow(
      {.netTitle = "Recorded notes", .wmClass = "Notes", .x = 100, .y = 80, .width = 640, .height = 360});
  x.setRootWindows("_NET_CLIENT_LIST_STACKING", {window});
  x.setRootWindows("_NET_ACTIVE_WINDOW", {window});

  launch({"--pick", "window:front", "--autostart", "--autostop", "2"});
  const fs::path unsaved = path("data") / "Vexmara" / "Unsaved";
  // 0.8 s, the countdown of 3 s, 2 s of recording, then the project is built.
  ASSERT_TRUE(waitUntil([&] { return !packagesIn(unsaved).empty(); }))
      << "no project was made from the launch's recording";
  EXPECT_EQ(app.state(), QProcess::Running);
  const auto packages = packagesIn(unsaved);
  ASSERT_EQ(packages.size(), 1u);
  // The window's own pixels were recorded, about two seconds of them.
  const auto project = ProjectPackage{packages.front()}.load();
  ASSERT_TRUE(project) << project.error().message();
  EXPECT_EQ(project->sourceSize, (Size2{640, 360}));
  EXPECT_NEAR(project->timeline.duration(), 2, 1);
  ::kill(static_cast<pid_t>(app.processId()), SIGTERM);
  ASSERT_TRUE(app.waitForFinished(60000));
}

TEST_F(RecorderProcess, AnAreaDrawnAndStartedFromTheStartCardBecomesAProjectOfThatPixelSize) {
  launch({"--pick", "area"});
  ASSERT_TRUE(waitUntil([&] { return isMapped(x, "Vexmara Picker"); })) << "no overlay";
  if (!xdotool(server.display(), {"mousemove", "200", "150"})) GTEST_SKIP() << "xdotool is not installed";
  // The server hands the overlay these events in order, so the card is up before the click.
  ASSERT_TRUE(xdotool(server.display(), {"mousedown", "1", "mousemove", "400", "300", "mousemove", "600",
                                         "450", "mouseup", "1"}));
  // Where the overlay puts the start card for that area, and its button on it.
  const RectF area{200, 150, 400, 300};
  const ScreenInfo screen{0, "screen", RectF{0, 0, 1280, 720}, RectF{0, 0, 1280, 720}, 1};
  PickingState state;
  state.pickMode = PickMode::area;
  state.selection = Selection::area(0, area);
  // The aspect bar, and the card with it, keep clear of the recorder bar.
  const auto bar = frameOf(x, mappedWindow(x, "Vexmara Recorder"));
  ASSERT_TRUE(bar);
  state.barFrame = RectF{double(bar->x()), double(bar->y()), double(bar->width()), double(bar->height())};
  const AreaPickerView view = AreaPicking::view(state, screen, false);
  ASSERT_TRUE(view.card && view.cardCentre);
  StartCard card;
  card.setContent(*view.card);
  const QSize size = card.sizeHint();
  const QPointF button = card.startButtonRect().center();
  const int bx = static_cast<int>(std::lround(view.cardCentre->x - size.width() / 2.0 + button.x()));
  const int by = static_cast<int>(std::lround(view.cardCentre->y - size.height() / 2.0 + button.y()));
  ASSERT_TRUE(
      xdotool(server.display(), {"mousemove", QString::number(bx), QString::number(by), "click", "1"}));
  // The outline goes up with the start; the countdown goes once the recording runs.
  ASSERT_TRUE(waitUntil([&] { return isMapped(x, "Vexmara Outline"); })) << "the start card started nothing";
  EXPECT_FALSE(isMapped(x, "Vexmara Picker"));
  ASSERT_TRUE(throughCountdown());
  // A second and a half of recording, then the stop shortcut.
  std::this_thread::sleep_for(1500ms);
  ASSERT_TRUE(xdotool(server.display(), {"key", "ctrl+shift+2"}));
  const fs::path unsaved = path("data") / "Vexmara" / "Unsaved";
  ASSERT_TRUE(waitUntil([&] { return !packagesIn(unsaved).empty(); }))
      << "Ctrl+Shift+2 did not stop the recording";
  const auto project = ProjectPackage{packagesIn(unsaved).front()}.load();
  ASSERT_TRUE(project) << project.error().message();
  EXPECT_EQ(project->sourceSize, (Size2{400, 300}));
  ::kill(static_cast<pid_t>(app.processId()), SIGTERM);
  ASSERT_TRUE(app.waitForFinished(60000));
}

TEST_F(RecorderProcess, EscapeOnAPickingEndsIt) {
  launch({"--pick", "display"});
  ASSERT_TRUE(waitUntil([&] { return isMapped(x, "Vexmara Picker"); })) << "no overlay";
  if (!xdotool(server.display(), {"key", "Escape"})) GTEST_SKIP() << "xdotool is not installed";
  ASSERT_TRUE(waitUntil([&] { return !isMapped(x, "Vexmara Picker"); }, 30s)) << "Escape left the picking up";
  EXPECT_FALSE(isMapped(x, "Vexmara Outline"));
  EXPECT_EQ(app.state(), QProcess::Running);
  ::kill(static_cast<pid_t>(app.processId()), SIGTERM);
  ASSERT_TRUE(app.waitForFinished(60000));
}

TEST_F(RecorderProcess, KeypadEnterOnADisplayPickingRecordsThatDisplay) {
  launch({"--pick", "display"});
  ASSERT_TRUE(waitUntil([&] { return isMapped(x, "Vexmara Picker"); })) << "no overlay";
  // The pointer over the display picks it; the keypad's Enter starts as Return does.
  if (!xdotool(server.display(), {"mousemove", "640", "360"})) GTEST_SKIP() << "xdotool is not installed";
  ASSERT_TRUE(xdotool(server.display(), {"key", "KP_Enter"}));
  ASSERT_TRUE(waitUntil([&] { return !isMapped(x, "Vexmara Picker"); }, 30s)) << "KP_Enter started nothing";
  ASSERT_TRUE(throughCountdown());
  // The bar is up through the recording; a whole display has no outline.
  EXPECT_TRUE(isMapped(x, "Vexmara Recorder"));
  EXPECT_FALSE(isMapped(x, "Vexmara Outline"));
  std::this_thread::sleep_for(1500ms);
  ASSERT_TRUE(xdotool(server.display(), {"key", "ctrl+shift+2"}));
  const fs::path unsaved = path("data") / "Vexmara" / "Unsaved";
  ASSERT_TRUE(waitUntil([&] { return !packagesIn(unsaved).empty(); }))
      << "Ctrl+Shift+2 did not stop the recording";
  const auto project = ProjectPackage{packagesIn(unsaved).front()}.load();
  ASSERT_TRUE(project) << project.error().message();
  EXPECT_EQ(project->sourceSize, (Size2{1280, 720}));
  ::kill(static_cast<pid_t>(app.processId()), SIGTERM);
  ASSERT_TRUE(app.waitForFinished(60000));
}

// With our own windows left in the recording (VEXMARA_ALLOW_CAPTURE), its first frames show them as
// they stand while recording: the countdown's disc gone from the middle of the display and the
// bar, near its bottom, on its recording row rather than counting down.
TEST_F(RecorderProcess, OurWindowsLeftInTheRecordingShowNoCountdownInItsFirstFrames) {
  // A light desktop, on which the bar's dark background stands out.
  testing::runCommand(std::string("xsetroot -display ") + server.display() + " -solid '#d8d8d8' 2>&1");
  launch({"--pick", "display", "--autostart", "--autostop", "2"}, {{"VEXMARA_ALLOW_CAPTURE", "1"}});
  const fs::path unsaved = path("data") / "Vexmara" / "Unsaved";
  ASSERT_TRUE(waitUntil([&] { return !packagesIn(unsaved).empty(); })) << "no project was made";
  const fs::path movie = packagesIn(unsaved).front() / "assets" / "recording.mov";
  for (const int frame : {0, 2, 5}) {
    const auto picture = testing::movieFrame(movie, frame);
    ASSERT_TRUE(picture) << "frame " << frame;
    const auto bar = testing::darkBox(*picture, 360);
    ASSERT_TRUE(bar) << "frame " << frame << " shows no recorder bar";
    const std::string text = testing::textInMovieFrame(movie, frame, *bar);
    EXPECT_NE(text.find("Pause"), std::string::npos) << "frame " << frame << " reads \"" << text << "\"";
    EXPECT_EQ(text.find("Starting"), std::string::npos) << "frame " << frame << " reads \"" << text << "\"";
    EXPECT_EQ(text.find("Cancel"), std::string::npos) << "frame " << frame << " reads \"" << text << "\"";
    // The disc would reach up to 100 pixels above the display's middle.
    EXPECT_GE(testing::darkBox(*picture)->y, 360) << "frame " << frame << " shows the countdown's disc";
  }
  ::kill(static_cast<pid_t>(app.processId()), SIGTERM);
  ASSERT_TRUE(app.waitForFinished(60000));
}

TEST_F(RecorderProcess, StopClickedOnTheBarEndsTheRecordingAndOpensTheProject) {
  const auto stopOffset = StopItemProbe().stopFromTopRight();
  ASSERT_TRUE(stopOffset) << "no Stop item on the recording bar";
  launch({"--pick", "display"});
  ASSERT_TRUE(waitUntil([&] { return isMapped(x, "Vexmara Picker"); })) << "no overlay";
  if (!xdotool(server.display(), {"mousemove", "640", "360"})) GTEST_SKIP() << "xdotool is not installed";
  ASSERT_TRUE(xdotool(server.display(), {"key", "Return"}));
  ASSERT_TRUE(throughCountdown());
  // The bar fits itself to the recording row on its spring: its frame is read once it holds still.
  std::optional<QRect> frame;
  ASSERT_TRUE(waitUntil([&] {
    const xcb_window_t bar = mappedWindow(x, "Vexmara Recorder");
    if (!bar) return false;
    const auto first = frameOf(x, bar);
    std::this_thread::sleep_for(500ms);
    const auto second = frameOf(x, bar);
    if (!first || first != second) return false;
    frame = second;
    return true;
  })) << "the bar did not settle";
  const fs::path unsaved = path("data") / "Vexmara" / "Unsaved";
  EXPECT_TRUE(packagesIn(unsaved).empty());
  EXPECT_FALSE(isMapped(x, "Vexmara")) << "the main window is up while recording";
  const int sx = frame->x() + frame->width() - stopOffset->x();
  const int sy = frame->y() + stopOffset->y();
  ASSERT_TRUE(xdotool(server.display(), {"mousemove", QString::number(sx), QString::number(sy), "click", "1"}));
  ASSERT_TRUE(waitUntil([&] { return !packagesIn(unsaved).empty(); })) << "the bar's Stop did not stop";
  const auto project = ProjectPackage{packagesIn(unsaved).front()}.load();
  ASSERT_TRUE(project) << project.error().message();
  EXPECT_EQ(project->sourceSize, (Size2{1280, 720}));
  // The project opens in the main window.
  EXPECT_TRUE(waitUntil([&] { return isMapped(x, "Vexmara"); }, 60s)) << "no project window";
  ::kill(static_cast<pid_t>(app.processId()), SIGTERM);
  ASSERT_TRUE(app.waitForFinished(60000));
}

TEST_F(RecorderProcess, ADigitLocksTheAreaAndReturnStartsIt) {
  launch({"--pick", "area"});
  ASSERT_TRUE(waitUntil([&] { return isMapped(x, "Vexmara Picker"); })) << "no overlay";
  // 4 is the fourth lock, 1:1, kept among the user's defaults.
  if (!xdotool(server.display(), {"key", "4"})) GTEST_SKIP() << "xdotool is not installed";
  const fs::path defaults = path("config") / "Vexmara" / "Vexmara.ini";
  const auto stored = [&] {
    std::ifstream in(defaults);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return text.find("recorder.aspectLock=square") != std::string::npos;
  };
  ASSERT_TRUE(waitUntil(stored, 30s)) << "the 4 key did not choose the square lock";
  ASSERT_TRUE(xdotool(server.display(), {"mousemove", "200", "150", "mousedown", "1", "mousemove", "400",
                                         "300", "mousemove", "600", "400", "mouseup", "1"}));
  ASSERT_TRUE(xdotool(server.display(), {"key", "Return"}));
  ASSERT_TRUE(waitUntil([&] { return isMapped(x, "Vexmara Outline"); }, 30s)) << "Return started nothing";
  ASSERT_TRUE(throughCountdown());
  std::this_thread::sleep_for(1500ms);
  ASSERT_TRUE(xdotool(server.display(), {"key", "ctrl+shift+2"}));
  const fs::path unsaved = path("data") / "Vexmara" / "Unsaved";
  ASSERT_TRUE(waitUntil([&] { return !packagesIn(unsaved).empty(); }))
      << "Ctrl+Shift+2 did not stop the recording";
  const auto project = ProjectPackage{packagesIn(unsaved).front()}.load();
  ASSERT_TRUE(project) << project.error().message();
  EXPECT_EQ(project->sourceSize.width, project->sourceSize.height);
  EXPECT_GT(project->sourceSize.width, 100);
  ::kill(static_cast<pid_t>(app.processId()), SIGTERM);
  ASSERT_TRUE(app.waitForFinished(60000));
}

// The files named like `prefix…` that the application holds open, read from its descriptors.
std::vector<fs::path> openFiles(qint64 pid, const std::string& prefix) {
  std::vector<fs::path> found;
  std::error_code ignored;
  for (const auto& fd : fs::directory_iterator(fs::path("/proc") / std::to_string(pid) / "fd", ignored)) {
    const fs::path target = fs::read_symlink(fd.path(), ignored);
    if (target.filename().string().rfind(prefix, 0) == 0) found.push_back(target);
  }
  return found;
}

// The working folders of recordings under the application's data folder.
std::vector<fs::path> recordingFolders(const fs::path& data) {
  std::vector<fs::path> found;
  std::error_code ignored;
  for (const auto& entry : fs::directory_iterator(data / "Vexmara" / "Recordings", ignored)) {
    if (entry.is_directory()) found.push_back(entry.path());
  }
  return found;
}

TEST_F(RecorderProcess, AKilledSoundServerIsToldWhileRecordingAndTheProjectSaysTheMicrophoneWasLost) {
  testing::PrivatePulseServer pulse("recorder-pulse-killed");
  if (!pulse.ready()) GTEST_SKIP() << "no PulseAudio to start a sound server of the test's own";
  launch({"--pick", "area:100,100,800,600", "--autostart", "--autostop", "8"},
         {{"PULSE_SERVER", QString::fromStdString(pulse.server())}});
  ASSERT_TRUE(throughCountdown());
  std::this_thread::sleep_for(2500ms);
  pulse.kill();
  // The notice comes up while the recording goes on: the bar still records, nothing is built yet.
  const fs::path unsaved = path("data") / "Vexmara" / "Unsaved";
  ASSERT_TRUE(waitUntil([&] { return isMapped(x, "Vexmara"); }, 20s)) << "no notice while recording";
  EXPECT_TRUE(isMapped(x, "Vexmara Recorder"));
  EXPECT_TRUE(packagesIn(unsaved).empty()) << "the recording ended with the sound server";
  ASSERT_TRUE(waitUntil([&] { return !packagesIn(unsaved).empty(); })) << "no project after the autostop";
  const auto project = ProjectPackage{packagesIn(unsaved).front()}.load();
  ASSERT_TRUE(project) << project.error().message();
  const CaptureHealth& health = project->metadata.health;
  EXPECT_EQ(health.microphoneLost, true);
  EXPECT_GE(health.interruptions, 1);
  ASSERT_TRUE(health.microphoneLostAt) << "the microphone recorded nothing before the server went";
  EXPECT_NEAR(*health.microphoneLostAt, 2.5, 2);
  // The picture went on to the autostop.
  EXPECT_NEAR(project->timeline.duration(), 8, 1.5);
  // Both tracks the server carried are named on the ready sheet, as on the bar.
  ASSERT_TRUE(health.systemAudioLostAt) << "the system audio's loss was not kept";
  EXPECT_NEAR(*health.systemAudioLostAt, 2.5, 2);
  const auto ready = EditorChrome::readyLines(std::nullopt, &*project);
  ASSERT_TRUE(ready.warning);
  EXPECT_NE(ready.warning->find("The microphone stopped at"), std::string::npos) << *ready.warning;
  EXPECT_NE(ready.warning->find("The system audio stopped at"), std::string::npos) << *ready.warning;
  ::kill(static_cast<pid_t>(app.processId()), SIGTERM);
  ASSERT_TRUE(app.waitForFinished(60000));
}

// The microphone's file in a project package; nothing when it has none.
std::optional<fs::path> microphoneAsset(const fs::path& package) {
  std::error_code ignored;
  for (const auto& entry : fs::recursive_directory_iterator(package, ignored)) {
    if (entry.path().filename().string().rfind("microphone", 0) == 0) return entry.path();
  }
  return std::nullopt;
}

TEST_F(RecorderProcess, AnUnpluggedMicrophoneIsToldWhileRecordingAndItsTrackEndsThere) {
  testing::PrivatePulseServer pulse("recorder-microphone-unplugged");
  if (!pulse.ready()) GTEST_SKIP() << "no PulseAudio to start a sound server of the test's own";
  launch({"--pick", "area:100,100,800,600", "--autostart", "--autostop", "8"},
         {{"PULSE_SERVER", QString::fromStdString(pulse.server())}});
  ASSERT_TRUE(throughCountdown());
  std::this_thread::sleep_for(3000ms);
  ASSERT_TRUE(pulse.unplugMicrophone());
  // The server moves a stream whose device went to another source (the system audio's monitor)
  // unless it is told not to: then nothing would be said, and the track would go on.
  const fs::path unsaved = path("data") / "Vexmara" / "Unsaved";
  ASSERT_TRUE(waitUntil([&] { return isMapped(x, "Vexmara"); }, 20s)) << "no notice while recording";
  EXPECT_TRUE(packagesIn(unsaved).empty()) << "the recording ended with the microphone";
  ASSERT_TRUE(waitUntil([&] { return !packagesIn(unsaved).empty(); })) << "no project after the autostop";
  const fs::path package = packagesIn(unsaved).front();
  const auto project = ProjectPackage{package}.load();
  ASSERT_TRUE(project) << project.error().message();
  const CaptureHealth& health = project->metadata.health;
  EXPECT_EQ(health.microphoneLost, true);
  ASSERT_TRUE(health.microphoneLostAt);
  EXPECT_NEAR(*health.microphoneLostAt, 3, 1.5);
  EXPECT_FALSE(health.systemAudioLostAt) << "the system audio went on";
  // What the microphone recorded until then is kept, and nothing after.
  const auto microphone = microphoneAsset(package);
  ASSERT_TRUE(microphone) << "the microphone's track was lost whole";
  const auto probed = testing::probeMovie(*microphone);
  ASSERT_TRUE(probed);
  EXPECT_GT(probed->duration, 0.5);
  // The test's microphone hands out its sound in blocks of two seconds: the last may end that much
  // after the loss, and no more.
  EXPECT_LT(probed->duration, *health.microphoneLostAt + 2.5) << "the track went on after the unplugging";
  EXPECT_NEAR(project->timeline.duration(), 8, 1.5);
  const auto ready = EditorChrome::readyLines(std::nullopt, &*project);
  ASSERT_TRUE(ready.warning);
  EXPECT_NE(ready.warning->find("The microphone stopped at"), std::string::npos) << *ready.warning;
  ::kill(static_cast<pid_t>(app.processId()), SIGTERM);
  ASSERT_TRUE(app.waitForFinished(60000));
}

TEST_F(RecorderProcess, AFullDiskIsToldWhileRecordingAndStopsItKeepingWhatWasWritten) {
  if (::geteuid() != 0) GTEST_SKIP() << "mounting a small disk for the recording needs root";
  // The application's data folder on a disk of its own, small enough to fill at once.
  const fs::path data = path("data");
  fs::create_directories(data);
  if (std::system(("mount -t tmpfs -o size=24m tmpfs '" + data.string() + "'").c_str()) != 0)
    GTEST_SKIP() << "no tmpfs could be mounted";
  struct Unmount {
    fs::path at;
    ~Unmount() { vx::testing::runRegardless("umount -l '" + at.string() + "'"); }
  } unmount{data};
  launch({"--pick", "area:100,100,800,600", "--autostart", "--autostop", "60"});
  ASSERT_TRUE(throughCountdown());
  std::this_thread::sleep_for(1500ms);
  ASSERT_FALSE(openFiles(app.processId(), "segment-").empty()) << "no segment being written";
  // Whatever room is left goes to a file of the test's.
  vx::testing::runRegardless("dd if=/dev/zero of='" + (data / "filler").string() + "' bs=1M 2>/dev/null");
  ASSERT_TRUE(waitUntil([&] { return isMapped(x, "Vexmara"); }, 30s)) << "no notice of the full disk";
  // The recording stopped by itself, long before its autostop: its files are closed.
  EXPECT_TRUE(waitUntil([&] { return openFiles(app.processId(), "segment-").empty(); }, 30s))
      << "the recording went on writing";
  // What was written stays in the working folder with its marker, for the recovery; no movie
  // half-joined beside it.
  const auto folders = recordingFolders(data);
  ASSERT_EQ(folders.size(), 1u);
  EXPECT_TRUE(fs::exists(folders.front() / RecoveryStore::kMarkerFileName));
  std::error_code ignored;
  EXPECT_GT(fs::file_size(folders.front() / "segment-000.mov", ignored), 0u);
  EXPECT_FALSE(fs::exists(folders.front() / RecoveryStore::kJoinedMovieFileName));
  EXPECT_EQ(app.state(), QProcess::Running);
  ::kill(static_cast<pid_t>(app.processId()), SIGTERM);
  ASSERT_TRUE(app.waitForFinished(60000));
}

}  // namespace
}  // namespace vx::RecorderProcessTests
