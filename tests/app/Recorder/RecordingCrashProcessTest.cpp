// The application as a process recording an area of an X server of the test's own, killed part way
// (the application itself, or the X server under it), then started again: what it recorded up to
// the last couple of seconds comes back, picture and microphone, and nothing of the killed run is
// left behind once the recording is recovered.

#include <signal.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>
#include <chrono>
#include <memory>
#include <thread>

#include "appmodel/RecordingRecovery.h"
#include "capture/RecoveryStore.h"
#include "core/Project/ProjectPackage.h"
#include "platform/display/x11/XcbConnection.h"
#include "support/MovieProbe.h"
#include "support/PrivateXServer.h"
#include "support/TestXServer.h"

namespace vx::RecordingCrashProcessTests {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// What a kill may take: the last fragment being written and what the encoder still held.
constexpr double kMostLostSeconds = 2;

bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds patience = 90s,
               std::chrono::milliseconds step = 50ms) {
  const auto deadline = Clock::now() + patience;
  while (!done()) {
    if (Clock::now() > deadline) return false;
    std::this_thread::sleep_for(step);
  }
  return true;
}

bool isMapped(testing::TestXClient& x, const std::string& title) {
  xcb_connection_t* c = x.get();
  const xcb_atom_t nameAtom = x.atom("_NET_WM_NAME");
  XcbReply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, x.root()), nullptr));
  if (!tree) return false;
  const xcb_window_t* children = xcb_query_tree_children(tree.get());
  for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
    XcbReply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, children[i]), nullptr));
    if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE) continue;
    XcbReply<xcb_get_property_reply_t> name(xcb_get_property_reply(
        c, xcb_get_property(c, 0, children[i], nameAtom, XCB_GET_PROPERTY_TYPE_ANY, 0, 256), nullptr));
    if (name && std::string(static_cast<const char*>(xcb_get_property_value(name.get())),
                            static_cast<std::size_t>(xcb_get_property_value_length(name.get()))) == title)
      return true;
  }
  return false;
}

std::vector<fs::path> entriesOf(const fs::path& folder) {
  std::vector<fs::path> found;
  std::error_code ignored;
  for (const auto& entry : fs::directory_iterator(folder, ignored)) found.push_back(entry.path());
  return found;
}

class RecordingCrash : public ::testing::Test {
 protected:
  void SetUp() override {
    VX_REQUIRE_XVFB();
    ASSERT_TRUE(home.isValid());
    fs::create_directories(path("run"));
    ::chmod(path("run").c_str(), 0700);
    startServer();
  }
  void TearDown() override {
    if (app.state() != QProcess::NotRunning) {
      app.kill();
      app.waitForFinished(10000);
    }
  }

  void startServer() {
    x.reset();
    server = std::make_unique<testing::PrivateXServer>(1280, 720);
    ASSERT_TRUE(server->ready()) << server->error();
    x = std::make_unique<testing::TestXClient>(server->display());
    // Something to see in the recorded area, in a colour far from black.
    const xcb_window_t window = xcb_generate_id(x->get());
    const std::uint32_t background[] = {0x00d0a040};
    xcb_create_window(x->get(), XCB_COPY_FROM_PARENT, window, x->root(), 0, 0, 1280, 720, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_BACK_PIXEL, background);
    xcb_map_window(x->get(), window);
    x->sync();
  }

  fs::path path(const std::string& name) const { return fs::path(home.path().toStdString()) / name; }
  fs::path recordings() const { return path("data") / "Vexmara" / "Recordings"; }
  fs::path unsaved() const { return path("data") / "Vexmara" / "Unsaved"; }

  void launch(const QStringList& arguments) {
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert("DISPLAY", server->display());
    e.insert("QT_QPA_PLATFORM", "xcb");
    e.insert("HOME", home.path());
    e.insert("XDG_CONFIG_HOME", QString::fromStdString(path("config").string()));
    e.insert("XDG_DATA_HOME", QString::fromStdString(path("data").string()));
    e.insert("XDG_RUNTIME_DIR", QString::fromStdString(path("run").string()));
    e.remove("VEXMARA_ALLOW_CAPTURE");
    app.setProcessEnvironment(e);
    app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    app.start(QStringLiteral(VEXMARA_APP_PATH), arguments);
    ASSERT_TRUE(app.waitForStarted(30000));
  }

  // Starts a recording of the area and returns when its countdown has gone: the recording runs.
  std::optional<Clock::time_point> record(int autostopSeconds) {
    launch({"--pick", "area:100,100,800,600", "--autostart", "--autostop", QString::number(autostopSeconds)});
    if (!waitUntil([&] { return isMapped(*x, "Vexmara Countdown"); }, 60s, 10ms)) return std::nullopt;
    if (!waitUntil([&] { return !isMapped(*x, "Vexmara Countdown"); }, 60s, 10ms)) return std::nullopt;
    return Clock::now();
  }

  void killApp() {
    ::kill(static_cast<pid_t>(app.processId()), SIGKILL);
    ASSERT_TRUE(app.waitForFinished(30000));
  }

  // Starts the application again and ends it once its first window is up: it cleans up what
  // it does not offer at its start.
  void relaunch() {
    launch({});
    ASSERT_TRUE(waitUntil([&] {
      return isMapped(*x, "Vexmara") || isMapped(*x, "Vexmara Recorder") || isMapped(*x, "Welcome to Vexmara");
    })) << "no window came up";
    ::kill(static_cast<pid_t>(app.processId()), SIGTERM);
    ASSERT_TRUE(app.waitForFinished(60000));
  }

  // The recording offered after a kill `killedAfter` seconds into it, recovered as the application
  // does: its picture and its microphone reach to within a couple of seconds of the kill and play.
  void expectRecovered(double killedAfter) {
    const auto offered = RecoveryStore::findRecoverable(recordings());
    ASSERT_EQ(offered.size(), 1u) << "the killed recording is not offered";
    const auto prepared = RecordingRecovery::prepare(offered.front());
    ASSERT_TRUE(prepared) << prepared.error().message();
    const CaptureResult& result = prepared->result;
    const auto movie = testing::probeMovie(result.videoURL);
    ASSERT_TRUE(movie && movie->video());
    EXPECT_GE(movie->video()->duration, killedAfter - kMostLostSeconds);
    EXPECT_LE(movie->video()->duration, killedAfter + 0.5);
    EXPECT_GT(movie->video()->packets, 0);
    ASSERT_TRUE(result.microphoneURL) << "the microphone is missing";
    const auto microphone = testing::probeMovie(*result.microphoneURL);
    ASSERT_TRUE(microphone && microphone->audio());
    EXPECT_GE(microphone->audio()->duration, killedAfter - kMostLostSeconds);
    const auto sound = testing::peakLevel(*result.microphoneURL, 0, microphone->audio()->duration);
    ASSERT_TRUE(sound);
    EXPECT_GT(*sound, 0.05) << "the microphone's tone is not in the recovered sound";
    const auto first = testing::meanLuma(result.videoURL, 0);
    ASSERT_TRUE(first);
    EXPECT_GT(*first, 40) << "the recovered recording begins black";
  }

  // Kills the application `seconds` into a recording, starts it again and recovers the recording.
  void killAndRecover(double seconds) {
    const auto started = record(300);
    ASSERT_TRUE(started) << "the recording did not start";
    std::this_thread::sleep_until(*started + std::chrono::duration<double>(seconds));
    const double given = std::chrono::duration<double>(Clock::now() - *started).count();
    killApp();
    relaunch();
    expectRecovered(given);
    // The killed run left no partial movie beside the recording.
    EXPECT_TRUE(entriesOf(unsaved()).empty());
  }

  std::unique_ptr<testing::PrivateXServer> server;
  std::unique_ptr<testing::TestXClient> x;
  QTemporaryDir home;
  QProcess app;
};

TEST_F(RecordingCrash, KilledInItsSecondSecond) { killAndRecover(1.5); }
TEST_F(RecordingCrash, KilledInItsFirstSegment) { killAndRecover(7); }
TEST_F(RecordingCrash, KilledAsItsFirstSegmentEnds) { killAndRecover(29); }
TEST_F(RecordingCrash, KilledInItsSecondSegment) { killAndRecover(44); }

TEST_F(RecordingCrash, TheXServerLostMidRecording) {
  const auto started = record(300);
  ASSERT_TRUE(started) << "the recording did not start";
  std::this_thread::sleep_until(*started + 6s);
  const double given = std::chrono::duration<double>(Clock::now() - *started).count();
  x.reset();
  server->kill();
  // Without its display the application ends by itself.
  ASSERT_TRUE(app.waitForFinished(60000));
  startServer();
  relaunch();
  expectRecovered(given);
}

// Killed between the join of the stopped recording and the writing of its project: the finished
// recording is offered again, whole.
TEST_F(RecordingCrash, KilledWhileItsProjectIsBuilt) {
  const auto started = record(3);
  ASSERT_TRUE(started) << "the recording did not start";
  const auto joined = [&] {
    for (const fs::path& folder : entriesOf(recordings()))
      if (fs::exists(folder / RecoveryStore::kJoinedMovieFileName)) return true;
    return false;
  };
  ASSERT_TRUE(waitUntil(joined, 60s, 5ms)) << "the recording was not joined";
  killApp();
  relaunch();
  const auto offered = RecoveryStore::findRecoverable(recordings());
  ASSERT_EQ(offered.size(), 1u) << "the joined recording is not offered";
  const auto prepared = RecordingRecovery::prepare(offered.front());
  ASSERT_TRUE(prepared) << prepared.error().message();
  EXPECT_NEAR(prepared->result.duration, 3, 1);
}

// A recording stopped as it should be begins with what the screen showed, not with black.
TEST_F(RecordingCrash, ARecordingBeginsWithTheScreensPicture) {
  ASSERT_TRUE(record(2)) << "the recording did not start";
  std::optional<fs::path> package;
  ASSERT_TRUE(waitUntil([&] {
    for (const fs::path& p : entriesOf(unsaved()))
      if (fs::exists(p / "project.json")) package = p;
    return package.has_value();
  })) << "no project was made";
  ::kill(static_cast<pid_t>(app.processId()), SIGTERM);
  ASSERT_TRUE(app.waitForFinished(60000));
  const fs::path movie = ProjectPackage{*package}.assetURL("recording.mov");
  const auto first = testing::meanLuma(movie, 0);
  ASSERT_TRUE(first);
  EXPECT_GT(*first, 40) << "the recording begins black";
  // The working folder went once the project was written.
  EXPECT_TRUE(entriesOf(recordings()).empty());
}

}  // namespace
}  // namespace vx::RecordingCrashProcessTests
