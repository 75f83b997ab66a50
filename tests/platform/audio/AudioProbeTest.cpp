#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/audio/AudioProbe.h"
#include "support/ScratchFolder.h"
#include "support/SyntheticMedia.h"

namespace vx {
namespace {

constexpr const char* absentServer = "unix:/nonexistent/vexmara/native";

TEST(AudioProbe, NoServerNoMicrophone) { EXPECT_FALSE(AudioProbe::hasMicrophone(std::string(absentServer))); }

class AudioProbeServer : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("VEXMARA_TEST_PULSE")) {
      GTEST_SKIP() << "VEXMARA_TEST_PULSE is not set: no test sound server (scripts/test starts one)";
    }
  }
};

TEST_F(AudioProbeServer, TheTestServersSineSourceIsAMicrophone) {
  // PULSE_SERVER names the test server, which has the source "vsine".
  EXPECT_TRUE(AudioProbe::hasMicrophone());
}

TEST_F(AudioProbeServer, ASinksMonitorIsNoMicrophone) {
  // A server of our own whose only source is the monitor of a null sink.
  const testing::ScratchFolder scratch("pulse-monitor-only");
  const std::string folder = scratch.path().string();
  // Its own runtime folder, and no session bus: on the tests' bus the test server already owns
  // the sound server's name, and a second daemon would refuse to start.
  const std::string env = "env -u DBUS_SESSION_BUS_ADDRESS XDG_RUNTIME_DIR='" + folder + "' ";
  ASSERT_EQ(std::system((env + "pulseaudio -D --exit-idle-time=-1 -n --log-target=file:'" + folder +
                         "/log' --load='module-native-protocol-unix auth-anonymous=1' "
                         "--load='module-null-sink sink_name=only'")
                            .c_str()),
            0);
  const std::string server = "unix:" + folder + "/pulse/native";
  int answered = -1;
  for (int i = 0; i < 200 && answered != 0; ++i) {
    answered = std::system(("PULSE_SERVER='" + server + "' pactl info >/dev/null 2>&1").c_str());
    if (answered != 0) ::usleep(10'000);
  }
  ASSERT_EQ(answered, 0) << "the monitor-only server did not start";
  const bool found = AudioProbe::hasMicrophone(server);
  std::system((env + "pulseaudio --kill").c_str());
  // Its folder goes once it has: a daemon still ending writes into it.
  for (int i = 0; i < 200 && std::system((env + "pulseaudio --check").c_str()) == 0; ++i) ::usleep(10'000);
  EXPECT_FALSE(found);
}

}  // namespace
}  // namespace vx
