// Picture and sound in step on the real road: a window that flashes between black and white while,
// at the same instants, a beep is played into the system-audio sink and into the microphone's sink;
// recorded by the real engine on an X server and a sound server of the test's own, built, exported
// to an MP4 by the real exporter and read back frame by frame and sample by sample. Each beep starts
// within 20 ms of the frame where its flash begins, the first included, whether the sinks were
// playing, idle or suspended when the recording began; and the microphone's track begins with the
// picture.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "FlashingRecording.h"
#include "XvfbRecordingSession.h"
#include "appmodel/Messages.h"
#include "appmodel/OpenDocument.h"
#include "appmodel/ProjectExport.h"
#include "support/BeepTiming.h"
#include "support/ToneMeasure.h"
#include "support/WaitUntil.h"

extern char** environ;

namespace vx::AppModelSyncRoadTests {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::Flash;
using testing::kFlashes;

constexpr int kRate = testing::beeps::kRate;
constexpr double kAllowedSkew = 0.020;
constexpr int kExportFps = 60;

enum class Heard { systemAudio, microphone };

void expectEachBeepWithItsFlashInTheExport(testing::XvfbRecordingSession& session,
                                           const std::vector<Heard>& heard,
                                           const std::vector<testing::FlashLateness>& lateness, bool whole);

// Records, exports and checks each beep of each of `heard` against its flash.
void expectBeepsWithTheirFlashes(std::vector<Heard> heard, const testing::FlashingTake& take,
                                 testing::SinksAtStart sinks = testing::SinksAtStart::playing) {
  testing::FlashingRoadSound road("sync-road", take.defaultMicrophone, sinks);
  if (!road.pulse.ready()) GTEST_SKIP() << "no PulseAudio";
  testing::XvfbRecordingSession session("sync-road");
  AppModel& m = session.makeModel();
  std::vector<testing::FlashLateness> lateness;
  testing::recordFlashesWithBeeps(session, road, take, &lateness);
  if (::testing::Test::HasFatalFailure()) return;
  const DemoProject& project = m.document().project->value();
  // The microphone records from the picture's first frame: its track begins with the picture, so
  // that a word said at once is kept.
  const AudioTrack* microphoneTrack = project.audioTrack(AudioRole::microphone);
  ASSERT_FALSE(microphoneTrack->clips.empty());
  EXPECT_LE(microphoneTrack->clips.front().start, kAllowedSkew) << "the microphone's track begins late";
  expectEachBeepWithItsFlashInTheExport(session, heard, lateness, true);
}

// Exports the model's open project to an MP4, reads it back and checks the beeps of each of `heard`
// against their flashes: every one of them for a `whole` take, otherwise (a take cut short) those
// whose flash and beep it holds, at least one.
void expectEachBeepWithItsFlashInTheExport(testing::XvfbRecordingSession& session,
                                           const std::vector<Heard>& heard,
                                           const std::vector<testing::FlashLateness>& lateness, bool whole) {
  AppModel& m = *session.model;
  const DemoProject& project = m.document().project->value();
  ExportSettings settings = project.export_;
  settings.size = Size2{320, 180};
  settings.fps = kExportFps;
  settings.container = ExportContainer::mp4;
  settings.codec = VideoCodecChoice::h264;
  settings.includesAudio = true;
  const fs::path movie = session.home.root() / "flashes.mp4";
  bool exported = false;
  m.exporting().export_(settings, movie, [&] { exported = true; });
  ASSERT_TRUE(session.mainQueue.runUntil([&] { return exported; }, 1200s));
  ASSERT_FALSE(m.messages().errorMessage.get()) << *m.messages().errorMessage.get();

  const std::vector<Flash> flashes = testing::flashesIn(movie);
  if (whole) {
    ASSERT_EQ(flashes.size(), std::size_t{kFlashes}) << "each flash is in the export";
  }
  const auto probed = testing::probeMovie(movie);
  ASSERT_TRUE(probed && probed->audio()) << "the export has sound";
  const std::vector<float> sound = testing::decodedMono(movie, kRate);
  for (const Heard track : heard) {
    SCOPED_TRACE(track == Heard::systemAudio ? "system audio" : "microphone");
    const double frequency =
        track == Heard::systemAudio ? testing::kSystemBeepHz : testing::kMicrophoneBeepHz;
    const std::vector<double> onsets = testing::beepOnsets(sound, probed->audio()->start, frequency);
    std::string found;
    for (const double onset : onsets) found += " " + std::to_string(onset);
    std::string shown;
    for (const Flash& flash : flashes) shown += " " + std::to_string(flash.at);
    if (whole) {
      ASSERT_EQ(onsets.size(), std::size_t{kFlashes})
          << "each beep is in the export: beeps at" << found << " s, flashes at" << shown << " s";
    }
    const std::size_t checked = std::min({flashes.size(), onsets.size(), lateness.size()});
    ASSERT_GE(checked, 1u) << "no beep with its flash: beeps at" << found << " s, flashes at" << shown
                           << " s";
    for (std::size_t i = 0; i < checked; ++i) {
      // The flash came after the frame before it and by the frame that shows it, where the beep
      // is, moved by as late as the flash was drawn after the beep's moment and back by as late as
      // the beep was heard after it.
      const double heardLate =
          track == Heard::systemAudio ? lateness[i].systemBeep : lateness[i].microphoneBeep;
      const double moment = onsets[i] - heardLate;
      EXPECT_GE(moment + lateness[i].most, flashes[i].before - kAllowedSkew)
          << "beep " << i << " at " << onsets[i] << " s, heard " << heardLate
          << " s after its moment, its flash at " << flashes[i].at << " s, drawn " << lateness[i].least << "-"
          << lateness[i].most << " s after the beep's moment";
      EXPECT_LE(moment + lateness[i].least, flashes[i].at + kAllowedSkew)
          << "beep " << i << " at " << onsets[i] << " s, heard " << heardLate
          << " s after its moment, its flash at " << flashes[i].at << " s, drawn " << lateness[i].least << "-"
          << lateness[i].most << " s after the beep's moment";
    }
  }
}

TEST(AppModelSyncRoadXvfbTest, EachSystemAudioBeepStartsWithItsFlashInTheExport) {
  VX_REQUIRE_TEST_DISPLAY();
  VX_REQUIRE_XVFB();
  expectBeepsWithTheirFlashes({Heard::systemAudio}, {.defaultMicrophone = true});
}

// The first sound of a desktop is played into a sink that was idle or suspended: it renders ahead
// in large blocks, and what is played into it is heard only once it has played out the block it
// rendered before. Beeps at irregular times, the first soon after the recording begins.
class AppModelSyncRoadSinksXvfbTest : public ::testing::TestWithParam<testing::SinksAtStart> {};

TEST_P(AppModelSyncRoadSinksXvfbTest, EachBeepOfBothTracksStartsWithItsFlashTheFirstIncluded) {
  VX_REQUIRE_TEST_DISPLAY();
  VX_REQUIRE_XVFB();
  expectBeepsWithTheirFlashes(
      {Heard::systemAudio, Heard::microphone},
      {.firstFlash = std::chrono::milliseconds(300), .gaps = testing::irregularGaps()}, GetParam());
}

INSTANTIATE_TEST_SUITE_P(SinksAtStart, AppModelSyncRoadSinksXvfbTest,
                         ::testing::Values(testing::SinksAtStart::idle, testing::SinksAtStart::suspended,
                                           testing::SinksAtStart::playing),
                         [](const ::testing::TestParamInfo<testing::SinksAtStart>& info) {
                           return info.param == testing::SinksAtStart::idle        ? "idle"
                                  : info.param == testing::SinksAtStart::suspended ? "suspended"
                                                                                   : "playing";
                         });

// Voice processing's noise suppression takes a few milliseconds of each beep's start as it learns
// the tone (later beeps are heard 3-7 ms later than the first), well inside the skew allowed.
TEST(AppModelSyncRoadXvfbTest, EachBeepOfTheDefaultMicrophoneStartsWithItsFlashInTheExport) {
  VX_REQUIRE_TEST_DISPLAY();
  VX_REQUIRE_XVFB();
  expectBeepsWithTheirFlashes({Heard::microphone}, {.defaultMicrophone = true});
}

TEST(AppModelSyncRoadXvfbTest, EachBeepOfANamedMicrophoneStartsWithItsFlashInTheExport) {
  VX_REQUIRE_TEST_DISPLAY();
  VX_REQUIRE_XVFB();
  expectBeepsWithTheirFlashes({Heard::microphone}, {.defaultMicrophone = false});
}

// A take killed early: the real engine records the flashing, beeping window in a child process of
// this program, which is killed (SIGKILL, and its X server with it) 2 s or 5 s into the take. The
// model recovers what it left as the application does at its next start, exports it and reads it
// back: each beep that reached the disk with its flash starts within 20 ms of it, the microphone's
// as much as the system audio's, as in a take that was stopped.
constexpr const char* kKilledTakeVariable = "VEXMARA_SYNC_KILLED_TAKE";

// The child's half of the cases below: records on the sound server it is given (PULSE_SERVER) until
// it is killed, and keeps in the folder it is given its scratch home ("home"), a mark once it
// records ("recording") and, as each flash's beeps are heard, how late the flash was drawn and the
// beeps heard ("heard", a line each). Disabled, so that only the killed-take cases run it.
TEST(AppModelSyncKilledTakeXvfbTest, DISABLED_ChildRecordsUntilKilled) {
  const char* exchange = std::getenv(kKilledTakeVariable);
  ASSERT_TRUE(exchange) << "started by the killed-take cases";
  const fs::path folder = exchange;
  testing::XvfbRecordingSession session("sync-killed-child");
  session.makeModel();
  std::ofstream(folder / "home") << session.home.root().string();
  std::ofstream heard(folder / "heard");
  testing::FlashingTake take{.firstFlash = 300ms,
                             .gaps = testing::irregularGaps(),
                             .onRecording = [&] { std::ofstream(folder / "recording") << "1"; },
                             .onHeard =
                                 [&](int, const testing::FlashLateness& late) {
                                   heard << late.least << ' ' << late.most << ' ' << late.systemBeep << ' '
                                         << late.microphoneBeep << std::endl;
                                 },
                             .stops = false};
  testing::recordFlashesWithBeeps(session, std::getenv("PULSE_SERVER"), testing::SinksAtStart::playing, take);
  session.mainQueue.runUntil([] { return false; }, 600s);
}

void killAndRecover(std::chrono::milliseconds into) {
  // This process's PULSE_SERVER while it lives, and so the child's.
  testing::FlashingRoadSound road("sync-killed", false);
  if (!road.pulse.ready()) GTEST_SKIP() << "no PulseAudio";
  const fs::path exchange = testing::makeTestFolder("sync-killed");
  const std::string variable = std::string(kKilledTakeVariable) + "=" + exchange.string();
  std::vector<char*> environment;
  for (char** e = environ; *e; ++e) environment.push_back(*e);
  environment.push_back(const_cast<char*>(variable.c_str()));
  environment.push_back(nullptr);
  std::string self = fs::read_symlink("/proc/self/exe").string();
  std::string filter = "--gtest_filter=AppModelSyncKilledTakeXvfbTest.DISABLED_ChildRecordsUntilKilled";
  std::string disabled = "--gtest_also_run_disabled_tests";
  char* argv[] = {self.data(), filter.data(), disabled.data(), nullptr};
  posix_spawn_file_actions_t quiet;
  posix_spawn_file_actions_init(&quiet);
  posix_spawn_file_actions_addopen(&quiet, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&quiet, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  // A process group of its own, so that its X server goes with it.
  posix_spawnattr_t group;
  posix_spawnattr_init(&group);
  posix_spawnattr_setflags(&group, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&group, 0);
  pid_t child = 0;
  ASSERT_EQ(posix_spawn(&child, self.c_str(), &quiet, &group, argv, environment.data()), 0);
  posix_spawn_file_actions_destroy(&quiet);
  posix_spawnattr_destroy(&group);
  const auto killChild = [child] {
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ::kill(-child, SIGKILL);
  };
  const bool recording = testing::waitUntil([&] { return fs::exists(exchange / "recording"); }, 180s, 5ms);
  if (!recording) killChild();
  ASSERT_TRUE(recording) << "the child did not begin recording";
  std::this_thread::sleep_for(into);
  killChild();

  std::vector<testing::FlashLateness> lateness;
  std::ifstream heard(exchange / "heard");
  for (testing::FlashLateness late;
       heard >> late.least >> late.most >> late.systemBeep >> late.microphoneBeep;)
    lateness.push_back(late);
  std::string childHome;
  std::getline(std::ifstream(exchange / "home"), childHome);
  ASSERT_FALSE(childHome.empty());

  // The killed take, found where the next start of the application looks: where it recorded.
  testing::XvfbRecordingSession session("sync-killed");
  const testing::ScopedEnvironmentVariable data("XDG_DATA_HOME", (fs::path(childHome) / "data").string());
  AppModel& m = session.makeModel();
  ASSERT_EQ(m.recordingRoad().recoverable->size(), 1u) << "the killed take is not offered";
  bool recovered = false;
  m.recordingRoad().recover(m.recordingRoad().recoverable->front(), [&] { recovered = true; });
  ASSERT_TRUE(session.mainQueue.runUntil([&] { return recovered; }, 180s));
  ASSERT_TRUE(m.document().project.get()) << "the killed take did not become the open project";
  ASSERT_TRUE(m.document().project->value().audioTrack(AudioRole::microphone))
      << "the microphone was not kept";
  // A take of a second or two holds too little sound to count as speech, and its microphone comes
  // back muted; heard here as a person would unmute it.
  m.document().edit("Unmute", [](DemoProject& p) {
    for (AudioTrack& track : p.audioTracks) track.isMuted = false;
  });
  expectEachBeepWithItsFlashInTheExport(session, {Heard::systemAudio, Heard::microphone}, lateness, false);
  fs::remove_all(exchange);
  fs::remove_all(childHome);
}

TEST(AppModelSyncKilledTakeXvfbTest, ATakeKilledTwoSecondsInComesBackInStep) {
  VX_REQUIRE_TEST_DISPLAY();
  VX_REQUIRE_XVFB();
  killAndRecover(2s);
}

TEST(AppModelSyncKilledTakeXvfbTest, ATakeKilledFiveSecondsInComesBackInStep) {
  VX_REQUIRE_TEST_DISPLAY();
  VX_REQUIRE_XVFB();
  killAndRecover(5s);
}

}  // namespace
}  // namespace vx::AppModelSyncRoadTests
