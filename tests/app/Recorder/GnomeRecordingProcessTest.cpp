// The application as a process on the tests' GNOME desktop (headless gnome-shell): its windows on
// XWayland, the screen through GNOME's portal and PipeWire, the portal's dialog answered and the
// pointer moved through mutter's RemoteDesktop interface. A display recording's pointer track
// follows the path the pointer took; the second recording skips the dialog; a window recording is
// the window's size; where the pointer rests and the window under it changes, Auto Polish zooms
// (GNOME tells no program of another's clicks), and the export draws the smoothed pointer there.

#include <signal.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/Project/DemoProject.h"
#include "core/Project/PresentationTime.h"
#include "core/Project/ProjectPackage.h"
#include "render/Compose/FrameComposer.h"
#include "render/Export/Exporter.h"
#include "render/Export/StillFrames.h"
#include "support/MovieFrames.h"
#include "support/MovieProbe.h"
#include "support/PackagesInFolder.h"
#include "support/TestGnome.h"
#include "support/TestWayland.h"
#include "support/TestXServer.h"
#include "support/WaitUntil.h"

namespace vx::GnomeRecordingProcessTests {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::GnomeRemoteInput;
using testing::packagesIn;
using testing::waitUntil;

class GnomeRecordingProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    VX_REQUIRE_TEST_GNOME();
    if (!testing::testGnomeXDisplay() || !*testing::testGnomeXDisplay())
      GTEST_SKIP() << "GNOME's XWayland is not known";
    ASSERT_TRUE(home.isValid());
    fs::create_directories(path("run"));
    ::chmod(path("run").c_str(), 0700);
    ASSERT_EQ(input.failure(), "");
  }
  void TearDown() override {
    if (app.state() != QProcess::NotRunning) {
      app.kill();
      app.waitForFinished(10000);
    }
  }

  fs::path path(const std::string& name) const { return fs::path(home.path().toStdString()) / name; }
  fs::path unsaved() const { return path("data") / "Vexmara" / "Unsaved"; }

  // Records `pick` for `seconds` or, without them, until `during` stops the recording as a person
  // would; runs `during` as it records, then waits for the project, for `afterwards`, and for the
  // end.
  template <typename During>
  std::optional<fs::path> record(const QString& pick, std::optional<int> seconds, During during,
                                 const std::function<void()>& afterwards = {}) {
    const auto before = packagesIn(unsaved());
    app.setProcessEnvironment(environment());
    app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QStringList arguments = {"--pick", pick, "--autostart"};
    if (seconds) arguments << "--autostop" << QString::number(*seconds);
    app.start(QStringLiteral(VEXMARA_APP_PATH), arguments);
    if (!app.waitForStarted(30000)) return std::nullopt;
    // `during` keeps to bounds of its own; the project comes once both it and the recording are over.
    during();
    std::optional<fs::path> made;
    waitUntil(
        [&] {
          for (const auto& package : packagesIn(unsaved())) {
            if (std::find(before.begin(), before.end(), package) == before.end()) made = package;
          }
          return made.has_value();
        },
        std::chrono::seconds(90 + seconds.value_or(0)));
    if (made && afterwards) afterwards();
    ::kill(static_cast<pid_t>(app.processId()), SIGTERM);
    app.waitForFinished(60000);
    return made;
  }

  // The application's environment as a person's GNOME session gives it.
  QProcessEnvironment environment() const {
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert("DISPLAY", testing::testGnomeXDisplay());
    e.insert("XAUTHORITY", testing::testGnomeXAuthority());
    e.insert("WAYLAND_DISPLAY", "wayland-0");
    e.insert("XDG_SESSION_TYPE", "wayland");
    // As a GNOME session has it: no platform named, so Qt would take Wayland; our windows stay on
    // XWayland all the same.
    e.remove("QT_QPA_PLATFORM");
    e.insert("XDG_CURRENT_DESKTOP", "GNOME");
    e.insert("VEXMARA_CAPTURE", "portal");
    e.insert("DBUS_SESSION_BUS_ADDRESS", testing::testGnomeBus());
    e.insert("HOME", home.path());
    e.insert("XDG_CONFIG_HOME", QString::fromStdString(path("config").string()));
    e.insert("XDG_DATA_HOME", QString::fromStdString(path("data").string()));
    e.insert("XDG_RUNTIME_DIR", QString::fromStdString(path("run").string()));
    e.remove("VEXMARA_ALLOW_CAPTURE");
    return e;
  }

  // Whether the editor's ready sheet comes to the front with the keyboard (within 20 s), or the
  // notice the recording held back over it (which holds the whole application), though the
  // person's last click went elsewhere; and no window of ours asks for attention instead, which
  // GNOME shows as a "is ready" notice.
  ::testing::AssertionResult readySheetComesToTheFront() {
    ::setenv("XAUTHORITY", testing::testGnomeXAuthority(), 1);
    testing::TestXClient x(testing::testGnomeXDisplay());
    const xcb_atom_t attention = x.atom("_NET_WM_STATE_DEMANDS_ATTENTION");
    const xcb_atom_t modal = x.atom("_NET_WM_STATE_MODAL");
    std::string inFront;
    std::vector<std::string> asking;
    waitUntil(
        [&] {
          asking.clear();
          inFront.clear();
          const auto active = x.activeWindow();
          for (const xcb_window_t window : x.clientWindows()) {
            const std::string name = x.name(window);
            const auto states = x.atomList(window, "_NET_WM_STATE");
            const bool alert = std::find(states.begin(), states.end(), modal) != states.end();
            if (active == window) inFront = name == "Your video is ready" ? "sheet" : alert ? "alert" : name;
            if (std::find(states.begin(), states.end(), attention) != states.end()) asking.push_back(name);
          }
          return (inFront == "sheet" || inFront == "alert") && asking.empty();
        },
        20s);
    if (!asking.empty())
      return ::testing::AssertionFailure() << "\"" << asking.front() << "\" asks for attention";
    if (inFront != "sheet" && inFront != "alert")
      return ::testing::AssertionFailure() << "\"" << inFront << "\" is in front, not the ready sheet";
    return ::testing::AssertionSuccess();
  }

  // Stops the recording from the desktop entry's "Stop Recording" (`vexmara --stop`), as a person
  // does on this desktop, where the bar is off the screen while a display records and the
  // shortcuts reach us only while a window of ours is in front. False when that launch failed.
  bool stopRecording() {
    QProcess stop;
    stop.setProcessEnvironment(environment());
    stop.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    stop.start(QStringLiteral(VEXMARA_APP_PATH), {"--stop"});
    return stop.waitForFinished(60000) && stop.exitStatus() == QProcess::NormalExit && stop.exitCode() == 0;
  }

  // Whether the recording's first segment has been written, as it is once pictures come.
  bool recordingRuns() const {
    std::error_code ignored;
    const fs::path recordings = path("data") / "Vexmara" / "Recordings";
    for (const auto& entry : fs::directory_iterator(recordings, ignored)) {
      if (fs::exists(entry.path() / "segment-000.mov", ignored)) return true;
    }
    return false;
  }

  testing::GnomeLock lock;
  GnomeRemoteInput input;
  QTemporaryDir home;
  QProcess app;
};

// The demonstration's application: a light grey window over the whole monitor on GNOME's XWayland,
// placed by itself so that it lies exactly over the monitor, above everything, where the test fills
// rectangles as an application would press a button or open a menu.
class DemoScreen {
 public:
  DemoScreen()
      : window_(kBackground, kBackground, displayWithCookie(), testing::testGnomeWidth,
                testing::testGnomeHeight, true) {
    window_.draw(0);
  }

  bool isOpen() const { return window_.isOpen(); }
  // A rectangle of `width` × `height` centred on `at`, on the server when this returns.
  void fill(std::uint32_t colour, PointF at, int width, int height) {
    std::lock_guard hold(lock_);
    window_.paint(colour, static_cast<int>(at.x) - width / 2, static_cast<int>(at.y) - height / 2, width,
                  height);
  }
  // An animation at `at` until `running` is false: its picture drawn anew every 40 ms, through five
  // colours in turn, as a spinner or a video plays by itself.
  void animate(PointF at, const std::atomic<bool>& running) {
    constexpr std::uint32_t kColours[] = {0xffe07020, 0xff2070e0, 0xff20c0a0, 0xffc020c0, 0xff606060};
    for (std::size_t frame = 0; running; ++frame) {
      fill(kColours[frame % std::size(kColours)], at, 120, 60);
      std::this_thread::sleep_for(std::chrono::milliseconds(40));
    }
  }

 private:
  static constexpr std::uint32_t kBackground = 0xffd8d8d8;
  // GNOME's XWayland, whose cookie the connection is to take.
  static const char* displayWithCookie() {
    ::setenv("XAUTHORITY", testing::testGnomeXAuthority(), 1);
    return testing::testGnomeXDisplay();
  }

  std::mutex lock_;
  testing::TestWaylandWindow window_;
};

// A frame of a movie as a PNG, to look at.
void saveFrame(const PixelBuffer& picture, const fs::path& file) {
  fs::create_directories(file.parent_path());
  QImage(picture.bytes.data(), picture.width, picture.height, static_cast<qsizetype>(picture.bytesPerRow),
         QImage::Format_RGB32)
      .save(QString::fromStdString(file.string()));
}

// The samples' position in monitor pixels.
PointF pixels(const CursorSample& sample) {
  return {sample.position.x * testing::testGnomeWidth, sample.position.y * testing::testGnomeHeight};
}

TEST_F(GnomeRecordingProcess, ADisplaysPointerTrackFollowsThePathAndTheSecondRecordingSkipsTheDialog) {
  // Four places in turn, the pointer resting at each for 600 ms, from the dialog's answer until the
  // recording (after its countdown) has ended.
  const std::vector<PointF> path = {{400, 300}, {1500, 300}, {1500, 800}, {400, 800}};
  std::atomic<bool> answered = false;
  std::vector<std::pair<std::size_t, std::chrono::steady_clock::time_point>> moves;
  const auto made = record(
      QStringLiteral("display"), 4,
      [&] {
        answered = input.answerDialog(40s);
        for (std::size_t i = 0; i < 20; ++i) {
          moves.emplace_back(i % path.size(), std::chrono::steady_clock::now());
          input.moveTo(path[i % path.size()].x, path[i % path.size()].y);
          std::this_thread::sleep_for(600ms);
        }
      },
      [&] { EXPECT_TRUE(readySheetComesToTheFront()); });
  ASSERT_TRUE(made) << "no project was made from the recording through GNOME's portal";
  EXPECT_TRUE(answered) << "the portal's dialog was not shown or not answered";
  const auto project = ProjectPackage{*made}.load();
  ASSERT_TRUE(project) << project.error().message();
  EXPECT_EQ(project->sourceSize, (Size2{1920, 1080}));
  EXPECT_FALSE(project->metadata.cursorEmbedded) << "the pointer was drawn into the pictures, with no track";
  // GNOME cannot leave our windows out of its stream, so none of them is in it: the bar left the
  // screen as the countdown ended (neither counting down nor on its recording row where it stood,
  // its warnings with it), and there is no disc in the middle of the monitor (where the desktop's
  // plain background shows, the pointer being no part of the pictures).
  const fs::path movie = *made / "assets" / "recording.mov";
  const RectF barPlace{testing::testGnomeWidth / 2.0 - 480, testing::testGnomeHeight - 180.0, 960, 170};
  for (const int frame : {0, 2, 5, 20, 40}) {
    const auto picture = testing::movieFrame(movie, frame);
    ASSERT_TRUE(picture);
    if (frame == 0 && std::getenv("VEXMARA_SHOTS_DIR"))
      saveFrame(*picture, fs::path(std::getenv("VEXMARA_SHOTS_DIR")) / "gnome-display-take-frame-0.png");
    // Tesseract reads the row's white labels (Pause, Delete) more surely than its red Stop.
    const std::string text = testing::textInMovieFrame(movie, frame, barPlace);
    for (const char* word : {"Pause", "Delete", "Starting", "Cancel", "audio"})
      EXPECT_EQ(text.find(word), std::string::npos) << "frame " << frame << " reads \"" << text << "\"";
    const auto luma = [&](int x, int y) {
      const std::uint8_t* p =
          picture->bytes.data() + static_cast<std::ptrdiff_t>(y) * picture->bytesPerRow + x * 4;
      return (p[0] * 114 + p[1] * 587 + p[2] * 299) / 1000;
    };
    const int ground = luma(testing::testGnomeWidth / 2 - 300, testing::testGnomeHeight / 2);
    int disc = 0;
    for (int y = testing::testGnomeHeight / 2 - 70; y <= testing::testGnomeHeight / 2 + 70; y += 10)
      for (int x = testing::testGnomeWidth / 2 - 70; x <= testing::testGnomeWidth / 2 + 70; x += 10)
        disc += std::abs(luma(x, y) - ground) > 12;
    EXPECT_EQ(disc, 0) << "frame " << frame << " shows the countdown's disc";
  }
  // The track as recorded (the project's own is smoothed for the picture).
  const auto& samples = project->metadata.rawCursorSamples.value_or(project->metadata.cursorSamples);
  ASSERT_FALSE(samples.empty()) << "the recording has no pointer track";

  // The track's arrivals at the places: where a sample first lies within a few pixels of another
  // place than the last.
  std::vector<std::pair<std::size_t, double>> arrivals;
  for (const CursorSample& sample : samples) {
    const PointF p = pixels(sample);
    for (std::size_t place = 0; place < path.size(); ++place) {
      if (std::abs(p.x - path[place].x) > 3 || std::abs(p.y - path[place].y) > 3) continue;
      if (arrivals.empty() || arrivals.back().first != place) arrivals.emplace_back(place, sample.t);
    }
  }
  ASSERT_GE(arrivals.size(), 5u) << "the track did not follow the places the pointer was moved to";
  // Which move the second arrival was (the first may be a place the pointer rested at before the
  // recording): the one after which the arrivals name the places in the order they were driven,
  // each interval between them that of the moves within 250 ms. mutter's own delay in passing a
  // move on varied by up to 200 ms here with other tests beside it; our stamping of what it sends
  // is exact (PortalPointerTrack's tests).
  double closest = 1e9;
  for (std::size_t first = 0; first + arrivals.size() - 1 <= moves.size(); ++first) {
    bool placesAgree = true;
    double worst = 0;
    for (std::size_t i = 1; i < arrivals.size(); ++i) {
      placesAgree = placesAgree && moves[first + i - 1].first == arrivals[i].first;
      if (i > 1) {
        const double driven =
            std::chrono::duration<double>(moves[first + i - 1].second - moves[first + i - 2].second).count();
        worst = std::max(worst, std::abs(arrivals[i].second - arrivals[i - 1].second - driven));
      }
    }
    if (placesAgree) closest = std::min(closest, worst);
  }
  EXPECT_LE(closest, 0.25) << "the track's arrivals are not the places and times the pointer was moved at";

  // The kept choice: no dialog the second time. The person works in a window of their own while it
  // runs, clicking into it.
  std::atomic<bool> shown = false;
  ::setenv("XAUTHORITY", testing::testGnomeXAuthority(), 1);
  testing::TestWaylandWindow theirs(0xff20a040, 0xffe0e020, testing::testGnomeXDisplay(),
                                    testing::testGnomeWidth, testing::testGnomeHeight);
  theirs.draw(20);
  const auto second = record(
      QStringLiteral("display"), 2,
      [&] {
        for (auto end = std::chrono::steady_clock::now() + 6s;
             std::chrono::steady_clock::now() < end && !shown; std::this_thread::sleep_for(50ms)) {
          shown = input.dialogIsShown();
        }
        input.clickAt(testing::testGnomeWidth / 2.0, testing::testGnomeHeight / 3.0);
        input.pressKey(0x61);  // a
      },
      [&] { EXPECT_TRUE(readySheetComesToTheFront()); });
  ASSERT_TRUE(second) << "no project was made from the second recording";
  EXPECT_FALSE(shown) << "the portal's dialog was shown again";
}

// GNOME's own Stop: its screen-sharing indicator in the top bar ends the portal's session, which
// the recording takes as the person's Stop (the bar being off the screen), not as a lost display:
// a project of what was recorded, its capture not lost, and the ready sheet in front.
TEST_F(GnomeRecordingProcess, ARecordingStoppedFromGnomesScreenSharingIndicatorIsAStoppedRecording) {
  std::atomic<bool> answered = false, began = false, pressed = false;
  const auto made = record(
      QStringLiteral("display"), std::nullopt,
      [&] {
        answered = input.answerDialog(40s);
        began = waitUntil([&] { return recordingRuns(); }, 40s);
        std::this_thread::sleep_for(2s);
        pressed = input.pressSharingIndicator();
        if (!pressed) stopRecording();
      },
      [&] { EXPECT_TRUE(readySheetComesToTheFront()); });
  ASSERT_TRUE(answered) << "the portal's dialog was not shown or not answered";
  ASSERT_TRUE(began) << "the recording's first segment was never written";
  ASSERT_TRUE(pressed) << "GNOME's top bar shows no screen-sharing indicator";
  ASSERT_TRUE(made) << "no project was made from the recording GNOME's indicator stopped";
  const auto project = ProjectPackage{*made}.load();
  ASSERT_TRUE(project) << project.error().message();
  EXPECT_FALSE(project->metadata.health.captureLost) << "the indicator's Stop was taken for a lost display";
  EXPECT_EQ(project->metadata.health.interruptions, 0);
  EXPECT_GT(project->metadata.duration, 1.0);
}

TEST_F(GnomeRecordingProcess, AWindowChosenInTheDialogIsRecordedAtTheWindowsSize) {
  ::setenv("XAUTHORITY", testing::testGnomeXAuthority(), 1);
  std::atomic<bool> drawing = true;
  std::jthread painter([&] {
    testing::TestWaylandWindow window(0xff20a040, 0xffe0e020, testing::testGnomeXDisplay(), 480, 320);
    for (int step = 0; drawing; ++step) {
      window.draw(20 + (step * 6) % 360);
      std::this_thread::sleep_for(16ms);
    }
  });
  std::this_thread::sleep_for(1s);
  std::atomic<bool> answered = false;
  const auto made = record(QStringLiteral("window"), 2, [&] { answered = input.answerDialog(40s); });
  drawing = false;
  ASSERT_TRUE(made) << "no project was made from the window recording";
  EXPECT_TRUE(answered);
  const auto project = ProjectPackage{*made}.load();
  ASSERT_TRUE(project) << project.error().message();
  // The window with the title bar mutter draws above it, not the monitor the portal names for it,
  // nor the frame's shadow around it (see-through, which came out as a black frame).
  EXPECT_GE(project->sourceSize.width, 480);
  EXPECT_LE(project->sourceSize.width, 484);
  EXPECT_GE(project->sourceSize.height, 320);
  EXPECT_LE(project->sourceSize.height, 365);
  const fs::path movie = *made / "assets" / "recording.mov";
  const auto picture = testing::movieFrame(movie, 2);
  ASSERT_TRUE(picture);
  if (std::getenv("VEXMARA_SHOTS_DIR"))
    saveFrame(*picture, fs::path(std::getenv("VEXMARA_SHOTS_DIR")) / "gnome-window-take-frame-2.png");
  const int w = picture->width, h = picture->height;
  const auto luma = [&](int x, int y) {
    const std::uint8_t* p =
        picture->bytes.data() + static_cast<std::ptrdiff_t>(y) * picture->bytesPerRow + x * 4;
    return (p[0] * 114 + p[1] * 587 + p[2] * 299) / 1000;
  };
  // Every side and corner: the window's own edge, never black.
  for (const auto& [x, y] :
       {std::pair{0, h / 2}, std::pair{w - 1, h / 2}, std::pair{w / 2, 0}, std::pair{w / 2, h - 1},
        std::pair{0, 0}, std::pair{w - 1, 0}, std::pair{0, h - 1}, std::pair{w - 1, h - 1}})
    EXPECT_GT(luma(x, y), 24) << "black at " << x << ", " << y << " of " << w << " × " << h;
}

// GNOME tells no program of another's clicks, so the application gets none; Auto Polish takes the
// moments of work from the pictures. The pointer glides to five places in turn, rests, and the
// window under it changes there (a button pressed); between them it rests in the middle, where
// nothing changes, once while a far corner does, and once on an animation that plays by itself.
// Auto Polish zooms at the five places and nowhere else, and the export draws the smoothed pointer
// at each.
TEST_F(GnomeRecordingProcess,
       AutoPolishZoomsWhereThePointerRestedAndTheWindowChangedAndTheExportDrawsThePointer) {
  const std::vector<PointF> places = {{480, 300}, {1440, 300}, {1440, 780}, {480, 780}, {960, 860}};
  const PointF middle{960, 540}, farCorner{1760, 110}, animation{960, 220};
  const std::uint32_t pressed[] = {0xff2050a0, 0xff20a050, 0xffa05020, 0xff8020a0, 0xff606020};
  std::atomic<bool> answered = false, began = false, opened = false, stopped = false, animating = true;
  std::optional<DemoScreen> demo;
  std::jthread animator;
  // The person stops the recording once the script is over, however long it took: mutter passed a
  // move on in 15 ms here on a quiet machine, in 300 ms on two cores starved while it recorded.
  const auto made = record(QStringLiteral("display"), std::nullopt, [&] {
    answered = input.answerDialog(40s);
    // Over the monitor before the recording begins, so that its coming is no change in it.
    demo.emplace();
    opened = demo->isOpen();
    animator = std::jthread([&] { demo->animate(animation, animating); });
    began = waitUntil([&] { return recordingRuns(); }, 40s);
    if (!answered || !opened || !began) {
      stopRecording();
      return;
    }
    std::this_thread::sleep_for(1s);
    PointF at{1800, 1000};
    const auto glide = [&](PointF to) {
      for (int step = 1; step <= 6; ++step) {
        input.moveTo(at.x + (to.x - at.x) * step / 6, at.y + (to.y - at.y) * step / 6);
        std::this_thread::sleep_for(40ms);
      }
      at = to;
    };
    for (std::size_t i = 0; i < places.size(); ++i) {
      glide(places[i]);
      std::this_thread::sleep_for(700ms);
      demo->fill(pressed[i], places[i], 120, 60);
      std::this_thread::sleep_for(1300ms);
      glide(middle);
      if (i == 1) {
        std::this_thread::sleep_for(600ms);
        demo->fill(pressed[0], farCorner, 160, 100);
        std::this_thread::sleep_for(1900ms);
      } else {
        std::this_thread::sleep_for(2500ms);
      }
      if (i == 2) {
        // Resting on the animation, which changes beneath the pointer all along.
        glide(animation);
        std::this_thread::sleep_for(2500ms);
        glide(middle);
        std::this_thread::sleep_for(2500ms);
      }
    }
    stopped = stopRecording();
    animating = false;
  });
  animating = false;
  ASSERT_TRUE(made) << "no project was made from the recording through GNOME's portal"
                    << (stopped ? "" : " (vexmara --stop failed)");
  ASSERT_TRUE(answered) << "the portal's dialog was not shown or not answered";
  ASSERT_TRUE(opened) << "the demonstration's window did not open on GNOME's XWayland";
  ASSERT_TRUE(began) << "the recording's first segment was never written";
  const auto project = ProjectPackage{*made}.load();
  ASSERT_TRUE(project) << project.error().message();
  const RecordingMetadata& metadata = project->metadata;
  if (metadata.health.keyboardCaptured != false)
    GTEST_SKIP()
        << "this machine lets the application read its input devices, so GNOME's clicks are not withheld";
  ASSERT_FALSE(metadata.cursorEmbedded);
  // The recording holds the script to its end: the pointer's last rest, 2.5 s in the middle, is in
  // it whole (mutter passed a move on up to 200 ms late).
  const auto& track = metadata.rawCursorSamples.value_or(metadata.cursorSamples);
  const auto inMiddle = [&](const CursorSample& sample) {
    return std::abs(pixels(sample).x - middle.x) <= 3 && std::abs(pixels(sample).y - middle.y) <= 3;
  };
  std::size_t arrived = track.size();
  while (arrived > 0 && inMiddle(track[arrived - 1])) --arrived;
  ASSERT_TRUE(arrived > 0 && arrived < track.size()) << "the track does not end in the middle";
  const double lastRest = metadata.duration - track[arrived].t;
  EXPECT_GT(lastRest, 2.0) << "the recording ended " << lastRest << " s into the script's last rest";

  const auto unitPlace = [&](std::size_t i) {
    return UnitPoint2{places[i].x / testing::testGnomeWidth, places[i].y / testing::testGnomeHeight};
  };
  const auto placeOf = [&](UnitPoint2 p, double reach) {
    for (std::size_t i = 0; i < places.size(); ++i) {
      if (p.distance(unitPlace(i)) <= reach) return static_cast<int>(i);
    }
    return -1;
  };
  // One moment of work at each place, in turn, marked as inferred; none in the middle, the corner or
  // on the animation.
  std::vector<int> momentPlaces;
  std::string moments;
  for (const ClickEvent& click : metadata.clicks) {
    EXPECT_TRUE(click.isInferred);
    momentPlaces.push_back(placeOf(click.position, 0.02));
    moments += fmt::format(" ({:.3f}, {:.3f}) at {:.2f} s", click.position.x, click.position.y, click.t);
  }
  ASSERT_EQ(momentPlaces, (std::vector<int>{0, 1, 2, 3, 4})) << "moments:" << moments;
  // A zoom at each, over its moment, and no other. A zoom's view keeps inside the picture, so its
  // centre lies off a place near the edge: its place is the one its view shows, nearest its centre.
  std::vector<int> zoomPlaces;
  std::string zooms;
  for (const ZoomEvent& zoom : project->zoomEvents) {
    EXPECT_TRUE(zoom.isAutomatic);
    const double reach = 0.5 / zoom.scale;
    int place = -1;
    for (std::size_t i = 0; i < places.size(); ++i) {
      const UnitPoint2 p = unitPlace(i);
      if (std::abs(p.x - zoom.center.x) >= reach || std::abs(p.y - zoom.center.y) >= reach) continue;
      if (place < 0 ||
          p.distance(zoom.center) < unitPlace(static_cast<std::size_t>(place)).distance(zoom.center))
        place = static_cast<int>(i);
    }
    zooms += fmt::format(" ({:.3f}, {:.3f}) ×{:.2f} from {:.2f} s", zoom.center.x, zoom.center.y, zoom.scale,
                         zoom.start);
    zoomPlaces.push_back(place);
    if (place < 0) continue;
    const auto moment = project->timeline.timelineTime(metadata.clicks[static_cast<std::size_t>(place)].t);
    ASSERT_TRUE(moment);
    EXPECT_LT(zoom.start, *moment);
    EXPECT_GT(zoom.end(), *moment);
  }
  EXPECT_EQ(zoomPlaces, (std::vector<int>{0, 1, 2, 3, 4})) << "zooms:" << zooms;

  // The export draws the pointer, which mutter left out of the pictures, from the smoothed track.
  ASSERT_TRUE(metadata.rawCursorSamples);
  EXPECT_NE(*metadata.rawCursorSamples, metadata.cursorSamples) << "the pointer's path was not smoothed";
  const ProjectPackage package{*made};
  DemoProject hidden = *project;
  hidden.cursor.isVisible = false;
  auto withPointer = Exporter::make(*project, package);
  auto withoutPointer = Exporter::make(hidden, package);
  ASSERT_TRUE(withPointer && withoutPointer);
  constexpr int kStillWidth = 960;
  const Size2 size = StillFrames::size((*withPointer)->settings().size, kStillWidth);
  const FrameComposer composer((*withPointer)->project(), size, (*withPointer)->settings().fit);
  for (std::size_t i = 0; i < places.size(); ++i) {
    // Resting at the place, the zoom on it.
    const auto resting = project->timeline.timelineTime(metadata.clicks[i].t + 0.4);
    ASSERT_TRUE(resting);
    const double at = PresentationTime::introDuration(*project) + *resting;
    const FrameState state = composer.state(at, 1.0 / 60);
    ASSERT_TRUE(state.cursorPosition && state.cursorCanvasPoint) << "place " << i;
    EXPECT_EQ(placeOf(*state.cursorPosition, 0.02), static_cast<int>(i));
    auto shown = (*withPointer)->still(at, kStillWidth);
    auto bare = (*withoutPointer)->still(at, kStillWidth);
    ASSERT_TRUE(shown && bare) << "place " << i;
    ASSERT_EQ(shown->width, bare->width);
    // Where the two stills differ is the pointer's picture: small, at the point the composer gives.
    int left = shown->width, top = shown->height, right = -1, bottom = -1;
    for (int y = 0; y < shown->height; ++y) {
      for (int x = 0; x < shown->width; ++x) {
        const auto offset =
            static_cast<std::size_t>(y) * shown->bytesPerRow + static_cast<std::size_t>(x) * 4;
        int difference = 0;
        for (int c = 0; c < 3; ++c)
          difference += std::abs(shown->bytes[offset + c] - bare->bytes[offset + c]);
        if (difference <= 48) continue;
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
      }
    }
    ASSERT_GE(right, 0) << "no pointer drawn at place " << i;
    const PointF point = *state.cursorCanvasPoint;
    EXPECT_GE(point.x, left - 4);
    EXPECT_LE(point.x, right + 4);
    EXPECT_GE(point.y, top - 4);
    EXPECT_LE(point.y, bottom + 4);
    EXPECT_LT(right - left, 120) << "place " << i;
    EXPECT_LT(bottom - top, 120) << "place " << i;
  }
}

}  // namespace
}  // namespace vx::GnomeRecordingProcessTests
