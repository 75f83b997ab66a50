// The application as a process on the tests' Wayland desktop (headless sway): its windows on
// XWayland, the screen through the desktop portal and PipeWire. It records an area of the output
// where a window of the test's own shows its colours and a moving bar, and the second recording
// skips the portal's chooser with the restore token the first one kept. The recorder's own bar,
// which the portal's stream cannot leave out, keeps out of the picture.

#include <signal.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

#include "app/Shell/MainWindow.h"
#include "core/Project/DemoProject.h"
#include "core/Project/ProjectPackage.h"
#include "support/MovieFrames.h"
#include "support/MovieProbe.h"
#include "support/PackagesInFolder.h"
#include "support/TestWayland.h"
#include "support/TestXServer.h"
#include "support/WaitUntil.h"

namespace vx::WaylandRecordingProcessTests {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::waitUntil;
using testing::packagesIn;
using testing::TestChooser;

constexpr std::uint32_t kBackground = 0xffcc2020;
constexpr std::uint32_t kBar = 0xff2040e0;

// Row `y` of the movie's picture at `at` seconds (and the one below: a crop of a 4:2:0 picture is two
// rows high), as RGB bytes; empty when ffmpeg cannot read it.
std::string rowAt(const fs::path& movie, double at, int y) {
  const fs::path row = movie.parent_path() / "row.rgb";
  testing::runCommand("ffmpeg -v error -y -ss " + std::to_string(at) + " -i " + testing::quoted(movie) +
                      " -frames:v 1 -vf crop=iw:2:0:" + std::to_string(y) + " -f rawvideo -pix_fmt rgb24 " +
                      testing::quoted(row) + " 2>/dev/null");
  std::ifstream in(row, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

bool near(const std::string& row, int x, std::uint32_t colour) {
  if (static_cast<std::size_t>(x) * 3 + 2 >= row.size()) return false;
  const auto channel = [&](int i) { return static_cast<int>(static_cast<unsigned char>(row[x * 3 + i])); };
  return std::abs(channel(0) - int((colour >> 16) & 0xff)) < 24 && std::abs(channel(1) - int((colour >> 8) & 0xff)) < 24 &&
         std::abs(channel(2) - int(colour & 0xff)) < 24;
}

// Whether the pixel at (x, y) of a BGRA picture is near `colour` (0xAARRGGBB).
bool nearPixel(const PixelBuffer& picture, int x, int y, std::uint32_t colour) {
  const std::uint8_t* p = picture.bytes.data() + static_cast<std::ptrdiff_t>(y) * picture.bytesPerRow + x * 4;
  return std::abs(p[2] - int((colour >> 16) & 0xff)) < 24 &&
         std::abs(p[1] - int((colour >> 8) & 0xff)) < 24 && std::abs(p[0] - int(colour & 0xff)) < 24;
}

// The bar's left edge in a row of the movie; absent when the row shows no bar over the background.
std::optional<int> barIn(const std::string& row) {
  for (int x = 8; x + 8 < testing::testWaylandWidth; ++x) {
    if (near(row, x, kBar) && near(row, x - 6, kBackground)) return x;
  }
  return std::nullopt;
}

// Whether a row across the output's middle shows nothing but the window's own colours: the recorder
// bar, centred near the bottom, would stand there.
bool onlyTheWindowIn(const std::string& row) {
  if (row.empty()) return false;
  for (int x = testing::testWaylandWidth / 4; x < testing::testWaylandWidth * 3 / 4; x += 4) {
    if (!near(row, x, kBackground) && !near(row, x, kBar)) return false;
  }
  return true;
}

class WaylandRecordingProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    VX_REQUIRE_TEST_WAYLAND();
    ASSERT_TRUE(home.isValid());
    fs::create_directories(path("run"));
    ::chmod(path("run").c_str(), 0700);
  }
  void paintMovingBar(std::uint32_t background = kBackground) {
    // The window fills the output (sway tiles it so); its bar crosses it while the recording runs.
    painter = std::thread([this, background] {
      testing::TestWaylandWindow window(background, kBar);
      for (int step = 0; drawing; ++step) {
        window.draw(40 + (step * 8) % 1100);
        std::this_thread::sleep_for(16ms);
      }
    });
  }
  void TearDown() override {
    drawing = false;
    if (painter.joinable()) painter.join();
    if (app.state() != QProcess::NotRunning) {
      app.kill();
      app.waitForFinished(10000);
    }
  }

  fs::path path(const std::string& name) const { return fs::path(home.path().toStdString()) / name; }

  // Records `pick` (the output's whole area) for two seconds and waits for the project, then for
  // `afterwards`, and for the end.
  std::optional<fs::path> record(const QString& pick = QStringLiteral("area:0,0,1280,720"),
                                 const std::function<void()>& afterwards = {}) {
    const auto before = packagesIn(unsaved());
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert("DISPLAY", testing::testWaylandXDisplay());
    // As a sway session often has it: Vexmara's windows stay on XWayland all the same.
    e.insert("QT_QPA_PLATFORM", "wayland");
    e.insert("VEXMARA_CAPTURE", "portal");
    e.insert("DBUS_SESSION_BUS_ADDRESS", testing::testWaylandBus());
    e.insert("HOME", home.path());
    e.insert("XDG_CONFIG_HOME", QString::fromStdString(path("config").string()));
    e.insert("XDG_DATA_HOME", QString::fromStdString(path("data").string()));
    e.insert("XDG_RUNTIME_DIR", QString::fromStdString(path("run").string()));
    e.remove("VEXMARA_ALLOW_CAPTURE");
    app.setProcessEnvironment(e);
    app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    app.start(QStringLiteral(VEXMARA_APP_PATH),
              {"--pick", pick, "--autostart", "--autostop", "2"});
    if (!app.waitForStarted(30000)) return std::nullopt;
    std::optional<fs::path> made;
    waitUntil([&] {
      for (const auto& package : packagesIn(unsaved())) {
        if (std::find(before.begin(), before.end(), package) == before.end()) made = package;
      }
      return made.has_value();
    });
    if (made && afterwards) afterwards();
    ::kill(static_cast<pid_t>(app.processId()), SIGTERM);
    app.waitForFinished(60000);
    return made;
  }
  fs::path unsaved() const { return path("data") / "Vexmara" / "Unsaved"; }

  testing::WaylandLock lock;
  QTemporaryDir home;
  QProcess app;
  std::atomic<bool> drawing = true;
  std::thread painter;
};

TEST_F(WaylandRecordingProcess, AnAreaRecordedThroughThePortalKeepsColoursMotionAndRateAndTheChoice) {
  paintMovingBar();
  const int askedBefore = TestChooser::timesAsked();
  const auto first = record();
  ASSERT_TRUE(first) << "no project was made from the recording through the portal";
  EXPECT_EQ(TestChooser::timesAsked(), askedBefore + 1);

  const auto project = ProjectPackage{*first}.load();
  ASSERT_TRUE(project) << project.error().message();
  EXPECT_EQ(project->sourceSize, (Size2{1280, 720}));
  // The wlroots portal draws the pointer into the pictures: the project says it has no track.
  EXPECT_TRUE(project->metadata.cursorEmbedded);
  EXPECT_TRUE(project->metadata.cursorSamples.empty());
  const fs::path movie = *first / "assets" / "recording.mov";
  const auto probed = testing::probeMovie(movie);
  ASSERT_TRUE(probed && probed->video());
  EXPECT_EQ(probed->video()->width, 1280);
  // Sixty frames a second, as on X11: a still slot repeats the last picture, and only a machine too
  // busy for a slot (two cores, beside the compositor and the encoder) leaves one out, which the
  // recording's health then counts as lost. So every slot of the movie's time is in it or among
  // those lost, however busy the machine was, and the health says what the movie holds.
  const double slotCount = 60 * probed->video()->duration;
  const CaptureHealth& health = project->metadata.health;
  EXPECT_LE(probed->video()->packets, slotCount + 2);
  EXPECT_EQ(health.framesWritten, probed->video()->packets);
  EXPECT_GE(probed->video()->packets + health.droppedFrames + health.writerRejectedFrames, slotCount - 2)
      << health.summary();
  EXPECT_NEAR(probed->video()->duration, 2, 0.5);

  // Above the recorder's own bar (our windows cannot be left out of a portal's stream).
  const auto early = barIn(rowAt(movie, 0.4, 100));
  const auto late = barIn(rowAt(movie, 1.6, 100));
  ASSERT_TRUE(early) << "the window's colours and bar did not come through";
  ASSERT_TRUE(late);
  EXPECT_NE(*early, *late) << "the bar did not move in the recording";
  // This desktop has no tray, whose menu could stop the recording while the bar is out of the way:
  // the bar stays where the person can stop it (our windows cannot be left out of a portal's
  // stream), in one of the rows where it stands (sway centres a floating window; elsewhere the bar
  // is near the bottom). With a tray it stands aside, as the controller's tests show.
  bool barShown = false;
  for (const int y : {testing::testWaylandHeight / 2, testing::testWaylandHeight - 58})
    for (const double at : {0.4, 1.6}) barShown = barShown || !onlyTheWindowIn(rowAt(movie, at, y));
  EXPECT_TRUE(barShown) << "without a tray the recorder bar left the screen, and nothing could stop the recording";

  // The restore token the first recording kept skips the chooser.
  const auto second = record();
  ASSERT_TRUE(second) << "no project was made from the second recording";
  EXPECT_EQ(TestChooser::timesAsked(), askedBefore + 1) << "the portal's chooser was asked again";
}

// A still screen costs no new pictures: the recording is its repeats, but for the few pictures of
// the start (the bar telling a fault) and the bar's clock. Nothing of ours animates in the portal's
// stream, whose every change would come as a whole new picture. The first frames show the screen
// as the recording began, our countdown gone: its disc in the middle of the output, and the bar
// (which sway centres over it) on its recording row, not counting down.
TEST_F(WaylandRecordingProcess, AStillScreenIsRecordedAsRepeatsFromAFirstFrameWithoutTheCountdown) {
  painter = std::thread([this] {
    testing::TestWaylandWindow window(kBackground, kBar);
    window.draw(400);
    while (drawing) std::this_thread::sleep_for(16ms);
  });
  const auto made = record();
  ASSERT_TRUE(made) << "no project was made from the recording through the portal";
  const auto project = ProjectPackage{*made}.load();
  ASSERT_TRUE(project) << project.error().message();
  const CaptureHealth& health = project->metadata.health;
  ASSERT_GT(health.framesWritten, 60) << health.summary();
  EXPECT_GE(static_cast<double>(health.repeatedFrames), 0.7 * static_cast<double>(health.framesWritten))
      << health.summary() << ": " << health.repeatedFrames << " of " << health.framesWritten << " were repeats";

  const fs::path movie = *made / "assets" / "recording.mov";
  for (const int frame : {0, 2, 5}) {
    const auto picture = testing::movieFrame(movie, frame);
    ASSERT_TRUE(picture);
    const auto bar = testing::darkBox(*picture, 0);
    ASSERT_TRUE(bar) << "frame " << frame << " shows no recorder bar";
    // Tesseract reads the row's white labels (Pause, Delete) more surely than its red Stop.
    const std::string text = testing::textInMovieFrame(movie, frame, *bar);
    EXPECT_NE(text.find("Pause"), std::string::npos) << "frame " << frame << " reads \"" << text << "\"";
    EXPECT_EQ(text.find("Starting"), std::string::npos) << "frame " << frame << " reads \"" << text << "\"";
    EXPECT_EQ(text.find("Cancel"), std::string::npos) << "frame " << frame << " reads \"" << text << "\"";
    int disc = 0;
    for (const int y : {testing::testWaylandHeight / 2 - 70, testing::testWaylandHeight / 2 + 70})
      for (int x = testing::testWaylandWidth / 2 - 80; x <= testing::testWaylandWidth / 2 + 80; x += 4)
        disc += !nearPixel(*picture, x, y, kBackground);
    EXPECT_EQ(disc, 0) << "frame " << frame << " shows the countdown's disc";
  }
}

// Beside a window that fills the output, which sway tiles, the editor that opens after the
// recording comes out whole: sway would give it half the output, less than it can be drawn in, so
// it floats there at a size it can have. The notice the recording held back comes first, in front
// with the keyboard (it holds the whole application); once the person has answered it with Return,
// the ready sheet opens over the editor and takes the keyboard.
TEST_F(WaylandRecordingProcess, TheEditorBesideATiledWindowIsWholeWithItsReadySheetOverIt) {
  paintMovingBar();
  std::pair<int, int> editor;
  std::vector<std::string> stacked;
  std::string inFront;
  const auto made = record(QStringLiteral("area:0,0,1280,720"), [&] {
    testing::TestXClient x(testing::testWaylandXDisplay());
    const xcb_atom_t modal = x.atom("_NET_WM_STATE_MODAL");
    bool answered = false;
    // Each reading of the windows, bottom to top; it holds once it has stayed for a second.
    const auto read = [&] {
      editor = {0, 0};
      stacked.clear();
      inFront.clear();
      const auto active = x.activeWindow();
      for (const xcb_window_t window : x.atomList(x.root(), "_NET_CLIENT_LIST_STACKING")) {
        const std::string name = x.name(window);
        const auto states = x.atomList(window, "_NET_WM_STATE");
        const bool alert = std::find(states.begin(), states.end(), modal) != states.end();
        if (name == "Vexmara" && !alert) {
          editor = x.size(window);
          stacked.push_back("editor");
        } else if (name == "Your video is ready") {
          stacked.push_back("sheet");
        }
        if (active == window) inFront = name == "Your video is ready" ? "sheet" : alert ? "alert" : name;
      }
      if (inFront == "alert" && !answered) {
        answered = true;
        const xcb_keycode_t enter = x.keycodeOf(0xff0d);  // Return
        x.key(enter, true);
        x.key(enter, false);
        x.sync();
        return false;
      }
      return editor.first >= MainWindow::kMinimumWidth && editor.second >= MainWindow::kMinimumHeight &&
             stacked == std::vector<std::string>{"editor", "sheet"} && inFront == "sheet";
    };
    waitUntil(
        [&] {
          if (!read()) return false;
          std::this_thread::sleep_for(1s);
          return read();
        },
        30s);
  });
  ASSERT_TRUE(made) << "no project was made from the recording through the portal";
  EXPECT_GE(editor.first, MainWindow::kMinimumWidth) << "the editor is cut to its tile";
  EXPECT_GE(editor.second, MainWindow::kMinimumHeight);
  EXPECT_EQ(stacked, (std::vector<std::string>{"editor", "sheet"}))
      << "the ready sheet is not over the editor";
  EXPECT_EQ(inFront, "sheet") << "the ready sheet has not the keyboard";
}

// Wlroots' portal offers whole monitors only: the Window item records the monitor its dialog gives,
// with the window on it, as its tooltip says.
TEST_F(WaylandRecordingProcess, TheWindowItemWhereThePortalOffersOnlyMonitorsRecordsTheMonitor) {
  paintMovingBar();
  const int askedBefore = TestChooser::timesAsked();
  const auto made = record(QStringLiteral("window"));
  ASSERT_TRUE(made) << "no project was made from the Window item through the portal";
  EXPECT_EQ(TestChooser::timesAsked(), askedBefore + 1);
  const auto project = ProjectPackage{*made}.load();
  ASSERT_TRUE(project) << project.error().message();
  EXPECT_EQ(project->sourceSize, (Size2{1280, 720}));
  const fs::path movie = *made / "assets" / "recording.mov";
  const auto probed = testing::probeMovie(movie);
  ASSERT_TRUE(probed && probed->video());
  EXPECT_NEAR(probed->video()->duration, 2, 0.5);
  // One frame a slot at most (the rate itself is the area test's: a busy machine leaves slots out).
  EXPECT_LE(probed->video()->packets, 60 * probed->video()->duration + 2);
  const auto early = barIn(rowAt(movie, 0.4, 100));
  const auto late = barIn(rowAt(movie, 1.6, 100));
  ASSERT_TRUE(early) << "the window's colours and bar did not come through";
  ASSERT_TRUE(late);
  EXPECT_NE(*early, *late) << "the bar did not move in the recording";
}

// An area inside the output has its outline drawn just outside it. A Wayland compositor places a
// window by its own rules (sway centres a floating one), which put the outline's line inside the
// recorded area.
TEST_F(WaylandRecordingProcess, AnAreasOutlineStaysOutOfTheAreasPictures) {
  // Grey, on which the outline's red line would stand out.
  constexpr std::uint32_t kGrey = 0xff707070;
  paintMovingBar(kGrey);
  const auto made = record(QStringLiteral("area:200,100,500,350"));
  ASSERT_TRUE(made) << "no project was made from the area through the portal";
  const fs::path movie = *made / "assets" / "recording.mov";
  const auto probed = testing::probeMovie(movie);
  ASSERT_TRUE(probed && probed->video());
  EXPECT_EQ(probed->video()->width, 500);
  // The area's upper part, above where the recorder bar and the shortcut notice stand (sway
  // centres them), row by row: the moving bar's edges and the pointer drawn into the pictures
  // leave a few pixels of other colours in a row; a side of the outline would fill most of one.
  const fs::path part = movie.parent_path() / "part.rgb";
  testing::runCommand("ffmpeg -v error -y -ss 1 -i " + testing::quoted(movie) +
                      " -frames:v 1 -vf crop=500:140:0:0 -f rawvideo -pix_fmt rgb24 " +
                      testing::quoted(part) + " 2>/dev/null");
  std::ifstream in(part, std::ios::binary);
  const std::string pixels(std::istreambuf_iterator<char>(in), {});
  ASSERT_EQ(pixels.size(), 500u * 140 * 3);
  for (int y = 0; y < 140; ++y) {
    int strangers = 0;
    for (int x = 0; x < 500; ++x)
      strangers += !near(pixels, y * 500 + x, kGrey) && !near(pixels, y * 500 + x, kBar);
    ASSERT_LT(strangers, 100) << "row " << y
                              << ": the outline (or another of our windows) is in the area's pictures";
  }
}

}  // namespace
}  // namespace vx::WaylandRecordingProcessTests
