// The application as a process recording an area of an X server of the test's own, killed part way
// (the application itself, or the X server under it), then started again: what it recorded up to
// the last couple of seconds comes back, picture and microphone, and nothing of the killed run is
// left behind once the recording is recovered.

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <ctime>
#include <fstream>
#include <map>
#include <memory>
#include <stop_token>
#include <thread>
#include <vector>

#include "appmodel/RecordingRecovery.h"
#include "capture/RecoveryStore.h"
#include "core/Project/ProjectPackage.h"
#include "core/Util/ExportLedger.h"
#include "support/MovieProbe.h"
#include "support/PrivateXServer.h"
#include "support/SyntheticMedia.h"
#include "support/TestXServer.h"
#include "support/WaitUntil.h"

extern char** environ;

namespace vx::RecordingCrashTests {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::waitUntil;
using Clock = std::chrono::steady_clock;

// What a kill may take: the last fragment being written and what the encoder still held, which on
// a busy machine (the sanitizers, tests beside this one) is a backlog of a second or more. What had
// reached the disk when the kill came is held to the frame below.
constexpr double kMostLostSeconds = 3;
// How far the recovered picture may end before what the disk held at the kill: the join re-times
// every sample onto its own time base, which may round a frame's end (by well under a frame).
constexpr double kDiskSlackSeconds = 0.1;

bool isMapped(testing::TestXClient& x, const std::string& title) { return x.mappedWindow(title) != 0; }

std::vector<fs::path> entriesOf(const fs::path& folder) {
  std::vector<fs::path> found;
  std::error_code ignored;
  for (const auto& entry : fs::directory_iterator(folder, ignored)) found.push_back(entry.path());
  return found;
}

// The application as a child process of the test.
class AppProcess {
 public:
  ~AppProcess() { kill(SIGKILL); }

  bool start(const std::vector<std::string>& arguments, const std::vector<std::string>& environment) {
    std::vector<char*> argv{const_cast<char*>(VEXMARA_APP_PATH)};
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& e : environment) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    return posix_spawn(&pid_, VEXMARA_APP_PATH, nullptr, nullptr, argv.data(), envp.data()) == 0;
  }
  bool running() {
    if (pid_ <= 0) return false;
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) pid_ = -1;
    return pid_ > 0;
  }
  void kill(int signal) {
    if (running()) ::kill(pid_, signal);
  }
  // Whether it ended within `patience`.
  bool waitForFinished(std::chrono::seconds patience) {
    return waitUntil([&] { return !running(); }, patience);
  }

 private:
  pid_t pid_ = -1;
};

// A window of a client that draws itself: no background, so the server paints nothing in it, and
// it fills itself with its colour only when an Expose asks, a little late as a busy client would.
class SelfDrawnWindow {
 public:
  SelfDrawnWindow(const std::string& display, xcb_rectangle_t place, std::uint32_t colour)
      : connection_(xcb_connect(display.c_str(), nullptr)), colour_(colour) {
    xcb_connection_t* c = connection_;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    window_ = xcb_generate_id(c);
    const std::uint32_t values[] = {XCB_BACK_PIXMAP_NONE, XCB_EVENT_MASK_EXPOSURE};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window_, screen->root, place.x, place.y, place.width, place.height,
                      0, XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_BACK_PIXMAP | XCB_CW_EVENT_MASK,
                      values);
    gc_ = xcb_generate_id(c);
    xcb_create_gc(c, gc_, window_, XCB_GC_FOREGROUND, &colour);
    xcb_map_window(c, window_);
    xcb_flush(c);
    painter_ = std::jthread([this](std::stop_token stop) { paintOnExpose(stop); });
  }
  ~SelfDrawnWindow() {
    painter_.request_stop();
    painter_.join();
    xcb_disconnect(connection_);
  }
  // The colour of the next repaint; what is on the screen stays until an Expose comes.
  void repaintWith(std::uint32_t colour) { colour_ = colour; }
  int repaints() const { return repaints_; }

 private:
  void paintOnExpose(const std::stop_token& stop) {
    pollfd watched{xcb_get_file_descriptor(connection_), POLLIN, 0};
    while (!stop.stop_requested()) {
      ::poll(&watched, 1, 20);
      bool exposed = false;
      while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
        exposed = exposed || (event->response_type & 0x7f) == XCB_EXPOSE;
        std::free(event);
      }
      if (!exposed) continue;
      std::this_thread::sleep_for(30ms);
      const std::uint32_t colour = colour_;
      xcb_change_gc(connection_, gc_, XCB_GC_FOREGROUND, &colour);
      const xcb_rectangle_t whole{0, 0, 0x7fff, 0x7fff};
      xcb_poly_fill_rectangle(connection_, window_, gc_, 1, &whole);
      xcb_flush(connection_);
      ++repaints_;
    }
  }

  xcb_connection_t* connection_;
  xcb_window_t window_ = 0;
  xcb_gcontext_t gc_ = 0;
  std::atomic<std::uint32_t> colour_;
  std::atomic<int> repaints_ = 0;
  std::jthread painter_;
};

// A window that shows new noise some 30 times a second: a picture no encoder makes small or quick.
class NoiseWindow {
 public:
  NoiseWindow(const std::string& display, xcb_rectangle_t place) : connection_(xcb_connect(display.c_str(), nullptr)) {
    xcb_connection_t* c = connection_;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    depth_ = screen->root_depth;
    window_ = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window_, screen->root, place.x, place.y, place.width, place.height,
                      0, XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
    gc_ = xcb_generate_id(c);
    xcb_create_gc(c, gc_, window_, 0, nullptr);
    xcb_map_window(c, window_);
    xcb_flush(c);
    for (std::uint32_t seed = 1; seed <= 4; ++seed) {
      std::vector<std::uint8_t> noise(std::size_t{place.width} * place.height * 4);
      for (std::uint8_t& byte : noise) byte = static_cast<std::uint8_t>((seed = seed * 1664525 + 1013904223) >> 24);
      pictures_.push_back(std::move(noise));
    }
    painter_ = std::jthread([this, place](const std::stop_token& stop) {
      // In bands, each within the server's request size.
      constexpr int kBand = 32;
      for (std::size_t frame = 0; !stop.stop_requested(); ++frame) {
        const std::vector<std::uint8_t>& noise = pictures_[frame % pictures_.size()];
        for (int y = 0; y < place.height; y += kBand) {
          const int rows = std::min<int>(kBand, place.height - y);
          xcb_put_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, window_, gc_, place.width, rows, 0, y, 0, depth_,
                        place.width * rows * 4, noise.data() + std::size_t(y) * place.width * 4);
        }
        free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
        std::this_thread::sleep_for(33ms);
      }
    });
  }
  ~NoiseWindow() {
    painter_.request_stop();
    painter_.join();
    xcb_disconnect(connection_);
  }

 private:
  xcb_connection_t* connection_;
  xcb_window_t window_ = 0;
  xcb_gcontext_t gc_ = 0;
  std::uint8_t depth_ = 24;
  std::vector<std::vector<std::uint8_t>> pictures_;
  std::jthread painter_;
};

class RecordingCrash : public ::testing::Test {
 protected:
  void SetUp() override {
    VX_REQUIRE_XVFB();
    home = testing::makeTestFolder("recording-crash");
    ASSERT_FALSE(home.empty());
    fs::create_directories(path("run"));
    ::chmod(path("run").c_str(), 0700);
    startServer();
  }
  void TearDown() override {
    app.kill(SIGKILL);
    app.waitForFinished(10s);
    if (!home.empty() && !HasFailure()) fs::remove_all(home);
  }

  void startServer() {
    x.reset();
    server = std::make_unique<testing::PrivateXServer>(1280, 720);
    ASSERT_TRUE(server->ready()) << server->error();
    x = std::make_unique<testing::TestXClient>(server->display());
    // A desktop of one colour far from black: the application's own panels over it are left out
    // of the recording, which shows the desktop in their place.
    const std::uint32_t background[] = {0x00d0a040};
    xcb_change_window_attributes(x->get(), x->root(), XCB_CW_BACK_PIXEL, background);
    xcb_clear_area(x->get(), 0, x->root(), 0, 0, 0, 0);
    x->sync();
  }

  fs::path path(const std::string& name) const { return home / name; }
  fs::path recordings() const { return path("data") / "Vexmara" / "Recordings"; }
  fs::path unsaved() const { return path("data") / "Vexmara" / "Unsaved"; }

  void launch(const std::vector<std::string>& arguments) {
    const std::map<std::string, std::string> set = {{"DISPLAY", server->display()},
                                                    {"QT_QPA_PLATFORM", "xcb"},
                                                    {"HOME", home.string()},
                                                    {"XDG_CONFIG_HOME", path("config").string()},
                                                    {"XDG_DATA_HOME", path("data").string()},
                                                    {"XDG_RUNTIME_DIR", path("run").string()}};
    std::vector<std::string> environment;
    for (char** e = environ; *e; ++e) {
      const std::string entry = *e;
      const std::string name = entry.substr(0, entry.find('='));
      if (!set.contains(name) && name != "VEXMARA_ALLOW_CAPTURE") environment.push_back(entry);
    }
    for (const auto& [name, value] : set) environment.push_back(name + "=" + value);
    ASSERT_TRUE(app.start(arguments, environment));
  }

  // Starts a recording of the area and returns when its countdown has gone: the recording runs.
  std::optional<Clock::time_point> record(int autostopSeconds) {
    launch({"--pick", "area:100,100,800,600", "--autostart", "--autostop", std::to_string(autostopSeconds)});
    // A busy machine (the sanitizers, tests beside this one) may take long to start the program; a
    // working folder of the recording also tells that the countdown came and went.
    const auto recording = [&] { return !entriesOf(recordings()).empty(); };
    if (!waitUntil([&] { return isMapped(*x, "Vexmara Countdown") || recording(); }, 180s, 10ms))
      return std::nullopt;
    if (!waitUntil([&] { return !isMapped(*x, "Vexmara Countdown"); }, 60s, 10ms)) return std::nullopt;
    return Clock::now();
  }

  void killApp() {
    app.kill(SIGKILL);
    ASSERT_TRUE(app.waitForFinished(30s));
  }

  // Starts the application again and ends it once its first window is up: it cleans up what
  // it does not offer at its start.
  void relaunch() {
    launch({});
    ASSERT_TRUE(waitUntil([&] {
      return isMapped(*x, "Vexmara") || isMapped(*x, "Vexmara Recorder") ||
             isMapped(*x, "Welcome to Vexmara");
    })) << "no window came up";
    app.kill(SIGTERM);
    ASSERT_TRUE(app.waitForFinished(60s));
  }

  // The recording offered after a kill `killedAfter` seconds into it, recovered as the application
  // does: its picture and its microphone reach to within a couple of seconds of the kill and play.
  void expectRecovered(double killedAfter, std::optional<double> onDisk = std::nullopt) {
    const auto offered = RecoveryStore::findRecoverable(recordings());
    ASSERT_EQ(offered.size(), 1u) << "the killed recording is not offered";
    // What the offer tells of its length (before a byte is joined) is what was captured.
    const double estimated = offered.front().estimatedDuration;
    EXPECT_GE(estimated, killedAfter - kMostLostSeconds);
    EXPECT_LE(estimated, killedAfter + 0.5);
    const auto prepared = RecordingRecovery::prepare(offered.front());
    ASSERT_TRUE(prepared) << prepared.error().message();
    const CaptureResult& result = prepared->result;
    const auto movie = testing::probeMovie(result.videoURL);
    ASSERT_TRUE(movie && movie->video());
    // Where the picture ends on the movie's time line: on a busy machine the first frame may come
    // a good part of a second after the recording began, and the movie keeps that place.
    const double pictureEnds = movie->video()->start + movie->video()->duration;
    EXPECT_GE(pictureEnds, killedAfter - kMostLostSeconds);
    EXPECT_LE(pictureEnds, killedAfter + 0.5);
    // Nothing that had reached the disk is lost.
    if (onDisk) {
      EXPECT_GE(pictureEnds, *onDisk - kDiskSlackSeconds) << "the disk held " << *onDisk << " s";
    }
    EXPECT_GT(movie->video()->packets, 0);
    const auto first = testing::meanLuma(result.videoURL, 0);
    ASSERT_TRUE(first);
    EXPECT_GT(*first, 40) << "the recovered recording begins black";
    // Within the first seconds all of the sound may be what is lost.
    if (!result.microphoneURL && killedAfter < kMostLostSeconds) return;
    ASSERT_TRUE(result.microphoneURL) << "the microphone is missing";
    const auto microphone = testing::probeMovie(*result.microphoneURL);
    ASSERT_TRUE(microphone && microphone->audio());
    EXPECT_GE(microphone->audio()->duration, killedAfter - kMostLostSeconds);
    const auto sound = testing::peakLevel(*result.microphoneURL, 0, microphone->audio()->duration);
    ASSERT_TRUE(sound);
    EXPECT_GT(*sound, 0.05) << "the microphone's tone is not in the recovered sound";
    // Past the first checkpoint the recording has kept where its sound began against the picture.
    if (killedAfter > 15) {
      ASSERT_TRUE(result.microphoneOffset) << "the microphone's place was not kept";
      EXPECT_LT(std::abs(*result.microphoneOffset), 2);
    }
  }

  // Kills the application `seconds` into a recording, starts it again and recovers the recording.
  void killAndRecover(double seconds) {
    const auto started = record(300);
    ASSERT_TRUE(started) << "the recording did not start";
    std::this_thread::sleep_until(*started + std::chrono::duration<double>(seconds));
    // What the disk holds of the recording as the kill comes: its segment files' playing time, read
    // from the files as a recovery reads them (the manifest's lengths are what the writer meant to
    // put there, a frame or a fragment's worth more on a busy machine).
    std::optional<double> onDisk;
    if (const auto live = RecoveryStore::findRecoverable(recordings()); live.size() == 1) {
      double playing = 0;
      for (const fs::path& segment : live.front().segments)
        playing += SegmentWriter::playingTime(segment).value_or(0);
      onDisk = playing;
    }
    // Past its first seconds a recording has fragments on the disk to hold the recovery to.
    if (seconds > 5) {
      ASSERT_TRUE(onDisk) << "no fragment of the recording was on the disk";
    }
    const double given = std::chrono::duration<double>(Clock::now() - *started).count();
    killApp();
    relaunch();
    expectRecovered(given, onDisk);
    // The killed run left no partial movie beside the recording.
    EXPECT_TRUE(entriesOf(unsaved()).empty());
  }

  std::unique_ptr<testing::PrivateXServer> server;
  std::unique_ptr<testing::TestXClient> x;
  fs::path home;
  AppProcess app;
};

TEST_F(RecordingCrash, KilledInItsSecondSecond) { killAndRecover(1.5); }
TEST_F(RecordingCrash, KilledInItsFirstSegment) { killAndRecover(7); }
TEST_F(RecordingCrash, KilledAsItsFirstSegmentEnds) { killAndRecover(29); }
TEST_F(RecordingCrash, KilledInItsSecondSegment) { killAndRecover(44); }

// With one busy loop per core beside the recording the encoder falls behind; a frame that would wait
// long for it is left out rather than held, so a kill still loses no more than on an idle machine.
TEST_F(RecordingCrash, KilledWithEveryCoreBusy) {
  NoiseWindow noise(server->display(), {100, 100, 800, 600});
  const auto started = record(300);
  ASSERT_TRUE(started) << "the recording did not start";
  {
    // One for each core the test may run on (two on a small CI machine), as the application may.
    cpu_set_t usable;
    CPU_ZERO(&usable);
    const int cores = ::sched_getaffinity(0, sizeof usable, &usable) == 0 ? CPU_COUNT(&usable) : 1;
    std::vector<std::jthread> busy;
    for (int i = 0; i < std::max(1, cores); ++i) {
      busy.emplace_back([](const std::stop_token& stop) {
        volatile std::uint64_t spins = 0;
        while (!stop.stop_requested()) spins = spins + 1;
      });
    }
    std::this_thread::sleep_until(*started + 10s);
    const double given = std::chrono::duration<double>(Clock::now() - *started).count();
    killApp();
    busy.clear();
    relaunch();
    expectRecovered(given);
  }
}

TEST_F(RecordingCrash, TheXServerLostMidRecording) {
  const auto started = record(300);
  ASSERT_TRUE(started) << "the recording did not start";
  std::this_thread::sleep_until(*started + 6s);
  const double given = std::chrono::duration<double>(Clock::now() - *started).count();
  x.reset();
  server->kill();
  // Without its display the application ends by itself.
  ASSERT_TRUE(app.waitForFinished(60s));
  startServer();
  relaunch();
  expectRecovered(given);
}

// Killed past its first checkpoint: the recording comes back with its health rebuilt, its frames
// counted on the movie joined, what the checkpoint had counted kept, and the unexpected end said.
TEST_F(RecordingCrash, AKilledRecordingComesBackWithTheHealthOfItsFrames) {
  const auto started = record(300);
  ASSERT_TRUE(started) << "the recording did not start";
  std::this_thread::sleep_until(*started + 13s);
  killApp();
  relaunch();
  const auto offered = RecoveryStore::findRecoverable(recordings());
  ASSERT_EQ(offered.size(), 1u);
  ASSERT_TRUE(offered.front().metadata) << "no checkpoint of the events";
  const CaptureHealth& checkpointed = offered.front().metadata->health;
  EXPECT_GT(checkpointed.framesWritten, 0) << "the checkpoint kept no health";
  const auto prepared = RecordingRecovery::prepare(offered.front());
  ASSERT_TRUE(prepared) << prepared.error().message();
  const CaptureHealth& health = prepared->result.metadata.health;
  const auto movie = testing::probeMovie(prepared->result.videoURL);
  ASSERT_TRUE(movie && movie->video());
  EXPECT_EQ(health.framesWritten, movie->video()->packets);
  EXPECT_GE(health.framesWritten, checkpointed.framesWritten);
  // The desktop stood still: most frames repeat the one before, and never more than were written.
  EXPECT_GT(health.repeatedFrames, 0);
  EXPECT_LE(health.repeatedFrames, health.framesWritten);
  EXPECT_TRUE(health.captureLost);
  EXPECT_GE(health.interruptions, 1);
  EXPECT_NE(RecordingRecovery::recoveryNotice(*prepared).message.find("Vexmara ended before this recording "
                                                                      "was stopped"),
            std::string::npos);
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

// Killed while its package is being filled, before the package has its project file: the home
// window's projects show no package without its file, and the recording is offered again.
TEST_F(RecordingCrash, KilledWhileItsPackageIsFilled) {
  const auto started = record(20);
  ASSERT_TRUE(started) << "the recording did not start";
  const auto filling = [&] {
    std::error_code ignored;
    for (auto it = fs::recursive_directory_iterator(unsaved(), ignored);
         it != fs::recursive_directory_iterator(); it.increment(ignored))
      if (it->path().extension() == ".recproj" && !fs::exists(it->path() / ProjectPackage::projectFileName))
        return true;
    return false;
  };
  ASSERT_TRUE(waitUntil(filling, 120s, 1ms)) << "no package was made";
  killApp();
  relaunch();
  for (const fs::path& entry : entriesOf(unsaved())) {
    if (entry.extension() == ".recproj") {
      EXPECT_TRUE(fs::exists(entry / ProjectPackage::projectFileName)) << "a package without its file";
    }
  }
  EXPECT_EQ(RecoveryStore::findRecoverable(recordings()).size(), 1u) << "the recording is not offered";
}

// Ended with SIGTERM (a logout, `kill`) while its project is built: the quit waits for the project
// to be written, and the next start offers no recovery of a recording already saved.
TEST_F(RecordingCrash, TerminatedWhileItsProjectIsBuilt) {
  const auto started = record(3);
  ASSERT_TRUE(started) << "the recording did not start";
  const auto joined = [&] {
    for (const fs::path& folder : entriesOf(recordings()))
      if (fs::exists(folder / RecoveryStore::kJoinedMovieFileName)) return true;
    return false;
  };
  ASSERT_TRUE(waitUntil(joined, 60s, 5ms)) << "the recording was not joined";
  app.kill(SIGTERM);
  ASSERT_TRUE(app.waitForFinished(60s));
  relaunch();
  EXPECT_TRUE(RecoveryStore::findRecoverable(recordings()).empty()) << "a saved recording is offered again";
  bool saved = false;
  for (const fs::path& entry : entriesOf(unsaved()))
    if (fs::exists(entry / ProjectPackage::projectFileName)) saved = true;
  EXPECT_TRUE(saved) << "the recording's project was not written";
}

// An export killed part way leaves an empty file under its final name and its hidden partial
// movie: the next start removes both, and nothing else beside them. An entry that names any other
// file (written by hand, or naming a file through a linked folder) removes nothing.
TEST_F(RecordingCrash, AKilledExportsLeftoversGoAtTheNextStart) {
  const fs::path exports = path("Videos") / "Vexmara" / "Exports";
  fs::create_directories(exports);
  const fs::path claim = exports / "Demo — Web.mp4";
  const fs::path partial = exports / ExportLedger::partialName("Demo — Web.mp4", 0xff);
  const fs::path kept = exports / "Earlier — Web.mp4";
  std::ofstream(claim) << "";
  std::ofstream(partial) << "the first 39 % of a movie";
  std::ofstream(kept) << "a finished export";
  const fs::path documents = path("Documents");
  fs::create_directories(documents / "outside");
  const fs::path victim = documents / "victim.docx";
  const fs::path farVictim = documents / "outside" / "victim.docx";
  std::ofstream(victim) << "a letter";
  std::ofstream(farVictim) << "another letter";
  fs::create_directory_symlink(documents / "outside", path("linked"));
  const fs::path ledger = path("data") / "Vexmara" / "Exporting";
  fs::create_directories(ledger);
  std::ofstream(ledger / "0A1B2C3D-0000-4000-8000-000000000000.json")
      << R"({"leftovers":[{"kind":"partial","path":")" << victim.string()
      << R"("},{"kind":"partial","path":")" << (path("linked") / "victim.docx").string() << R"("}]})";
  const pid_t exporter = fork();
  ASSERT_GE(exporter, 0);
  if (exporter == 0) {
    const auto made = [](ExportLedger::LeftoverKind kind, const fs::path& file) {
      return ExportLedger::leftover(kind, file).value_or(ExportLedger::Leftover{});
    };
    ExportLedger::Leftover throughLink = made(ExportLedger::LeftoverKind::partial, farVictim);
    throughLink.path = path("linked") / "victim.docx";
    auto entry =
        ExportLedger::Entry::open(ledger, {made(ExportLedger::LeftoverKind::claim, claim),
                                           made(ExportLedger::LeftoverKind::partial, partial),
                                           made(ExportLedger::LeftoverKind::partial, victim), throughLink});
    if (entry) ::kill(getpid(), SIGKILL);
    _exit(1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(exporter, &status, 0), exporter);
  ASSERT_TRUE(WIFSIGNALED(status)) << "the exporter's ledger entry was not written";
  relaunch();
  EXPECT_FALSE(fs::exists(claim));
  EXPECT_FALSE(fs::exists(partial));
  EXPECT_TRUE(fs::exists(kept));
  EXPECT_TRUE(fs::exists(victim));
  EXPECT_TRUE(fs::exists(farVictim));
  EXPECT_TRUE(fs::is_empty(ledger));
}

// A FIFO in place of the settings file, whose open would wait for a writer for ever: the
// application comes up with its defaults, the FIFO set aside under a name beside it.
TEST_F(RecordingCrash, AFIFOAsTheSettingsFileIsSetAsideAtLaunch) {
  const fs::path folder = path("config") / "Vexmara";
  fs::create_directories(folder);
  ASSERT_EQ(::mkfifo((folder / "Vexmara.ini").c_str(), 0600), 0);
  relaunch();
  EXPECT_EQ(fs::status(folder / "Vexmara.ini.unreadable").type(), fs::file_type::fifo);
  EXPECT_NE(fs::symlink_status(folder / "Vexmara.ini").type(), fs::file_type::fifo);
}

// A settings file far larger than any the application writes (a 4 GB one took 8 GB of memory and
// half a minute before the first window) is set aside unread, as a FIFO is.
TEST_F(RecordingCrash, ASettingsFileFarLargerThanItsOwnIsSetAsideAtLaunch) {
  const fs::path folder = path("config") / "Vexmara";
  fs::create_directories(folder);
  std::ofstream(folder / "Vexmara.ini") << "[General]\n";
  // Sparse: large to read, nothing on the disk.
  constexpr std::uintmax_t kSize = std::uintmax_t{256} << 20;
  fs::resize_file(folder / "Vexmara.ini", kSize);
  relaunch();
  std::error_code missing;
  EXPECT_EQ(fs::file_size(folder / "Vexmara.ini.unreadable", missing), kSize);
  EXPECT_FALSE(fs::exists(folder / "Vexmara.ini") && fs::file_size(folder / "Vexmara.ini") == kSize);
}

// People keep their recordings on a larger disk by linking the recordings folder there, to a folder
// that holds other things too. A launch sweeps only the old working folder of the recorder's own
// beside them (named by its recording, holding its manifest); everything else there, however old and
// whatever it is named, stays as it was.
TEST_F(RecordingCrash, ALinkedRecordingsFolderKeepsEverythingTheRecorderDidNotMake) {
  const fs::path disk = path("larger-disk");
  const auto old = [](const fs::path& entry) {
    const timespec times[2] = {{std::time(nullptr) - 400 * 86400, 0}, {std::time(nullptr) - 400 * 86400, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, entry.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << entry;
  };
  const auto file = [](const fs::path& at, const std::string& bytes) {
    fs::create_directories(at.parent_path());
    std::ofstream(at) << bytes;
  };
  const UUID ownID = UUID::random(), unprovenID = UUID::random();
  const fs::path own = disk / ownID.uuidString();
  file(own / "manifest.json", SegmentWriter::Manifest{ownID, Date(2000s), 1280, 720, 30, {}, false}.toJSON());
  file(own / "recording.mov", "movie");
  const std::vector<fs::path> foreign = {disk / "Projects" / "plan.txt",
                                         disk / "2025-11-02" / "deeper" / "photo.jpg",
                                         disk / unprovenID.uuidString() / "recording.mov",
                                         disk / "Misnamed" / "manifest.json", disk / "notes.txt"};
  for (const fs::path& entry : foreign) file(entry, "theirs");
  file(disk / "Misnamed" / "manifest.json",
       SegmentWriter::Manifest{unprovenID, Date(2000s), 1280, 720, 30, {}, false}.toJSON());
  for (const fs::path& entry : foreign) {
    for (fs::path at = entry; at != disk; at = at.parent_path()) old(at);
  }
  old(own);
  fs::create_directories(recordings().parent_path());
  fs::create_symlink(disk, recordings());

  relaunch();
  for (const fs::path& entry : foreign) EXPECT_TRUE(fs::exists(entry)) << entry << " was removed";
  EXPECT_FALSE(fs::exists(own)) << "the recorder's own old working folder stayed";
  EXPECT_TRUE(fs::is_symlink(recordings()));
}

// A recording stopped as it should be begins with what the screen showed, not with black.
// A window that draws itself shows in the first picture as it draws itself now, not as the screen
// showed it before (there: white).
TEST_F(RecordingCrash, ARecordingBeginsWithTheScreensPicture) {
  SelfDrawnWindow client(server->display(), {300, 250, 400, 300}, 0x00ffffff);
  ASSERT_TRUE(waitUntil([&] { return client.repaints() > 0; })) << "the client never drew";
  client.repaintWith(0x00204080);
  ASSERT_TRUE(record(2)) << "the recording did not start";
  std::optional<fs::path> package;
  ASSERT_TRUE(waitUntil([&] {
    for (const fs::path& p : entriesOf(unsaved()))
      if (fs::exists(p / "project.json")) package = p;
    return package.has_value();
  })) << "no project was made";
  // The working folder goes once the project is written, as the stop's last step.
  EXPECT_TRUE(waitUntil([&] { return entriesOf(recordings()).empty(); })) << "the working folder stayed";
  app.kill(SIGTERM);
  ASSERT_TRUE(app.waitForFinished(60s));
  const fs::path movie = ProjectPackage{*package}.assetURL("recording.mov");
  const auto first = testing::meanLuma(movie, 0);
  const auto later = testing::meanLuma(movie, 1);
  ASSERT_TRUE(first && later);
  EXPECT_GT(*first, 40) << "the recording begins black";
  // Nothing of the countdown that was up just before: the first picture is the desktop's.
  EXPECT_NEAR(*first, *later, 2);
}

}  // namespace
}  // namespace vx::RecordingCrashTests
