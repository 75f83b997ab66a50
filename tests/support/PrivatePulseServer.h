#pragma once
// A sound server of one test's own, with a microphone ("vsine", a 440 Hz tone) and system audio (the
// monitor of "vnull"), that the test may kill while something records from it. The shared test
// server stays untouched. `ready()` is false (and the test should skip) where PulseAudio is missing.
// `modules` are further `--load=…` arguments, and `defaultSource` the microphone the system chooses.

#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/MovieProbe.h"
#include "support/RunRegardless.h"
#include "support/SyntheticMedia.h"

namespace vx::testing {

class PrivatePulseServer {
 public:
  explicit PrivatePulseServer(const std::string& name, const std::string& modules = {},
                              const std::string& defaultSource = "vsine")
      : folder_(makeTestFolder(name)) {
    // Its own runtime folder, and no session bus: on the tests' bus the shared server owns the sound
    // server's name, and a second daemon would refuse to start.
    env_ = "env -u DBUS_SESSION_BUS_ADDRESS XDG_RUNTIME_DIR='" + folder_.string() + "' ";
    const std::string start = env_ + "pulseaudio -D --exit-idle-time=-1 -n --log-target=file:'" +
                              folder_.string() +
                              "/log' --load='module-native-protocol-unix auth-anonymous=1' "
                              "--load='module-null-sink sink_name=vnull' "
                              "--load='module-sine-source source_name=vsine frequency=440' " +
                              modules + " >/dev/null 2>&1";
    if (std::system(start.c_str()) != 0) return;
    server_ = "unix:" + folder_.string() + "/pulse/native";
    for (int i = 0; i < 300 && !ready_; ++i) {
      ready_ = std::system(("PULSE_SERVER='" + server_ + "' pactl info >/dev/null 2>&1").c_str()) == 0;
      if (!ready_) ::usleep(10'000);
    }
    if (ready_) {
      runRegardless("PULSE_SERVER='" + server_ + "' pactl set-default-source " + defaultSource);
      runRegardless("PULSE_SERVER='" + server_ + "' pactl set-default-sink vnull");
    }
  }
  ~PrivatePulseServer() {
    kill();
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  PrivatePulseServer(const PrivatePulseServer&) = delete;
  PrivatePulseServer& operator=(const PrivatePulseServer&) = delete;

  bool ready() const { return ready_; }
  // "unix:…/pulse/native", for PULSE_SERVER.
  const std::string& server() const { return server_; }

  // Takes the microphone away while the server goes on, as unplugging it would; the system audio
  // stays.
  bool unplugMicrophone() {
    if (!ready_) return false;
    const std::string unload = "PULSE_SERVER='" + server_ + "' pactl unload-module module-sine-source";
    return std::system(unload.c_str()) == 0;
  }

  // Waits until `sink` is in `state` ("SUSPENDED", "IDLE", "RUNNING"), as the server lists it; false
  // when it does not get there within a minute.
  bool waitForSink(const std::string& sink, const std::string& state) const {
    if (!ready_) return false;
    const std::string ask = "PULSE_SERVER='" + server_ +
                            "' pactl list short sinks 2>/dev/null | awk '$2 == \"" + sink +
                            "\" { print $NF }'";
    for (int i = 0; i < 6000; ++i) {
      if (runCommand(ask) == state + "\n") return true;
      ::usleep(10'000);
    }
    return false;
  }

  // Ends the daemon at once (SIGKILL), as a crash of the sound server would.
  void kill() {
    if (!ready_) return;
    std::ifstream pidFile(folder_ / "pulse" / "pid");
    pid_t pid = 0;
    if (pidFile >> pid && pid > 0) ::kill(pid, SIGKILL);
    runRegardless(env_ + "pulseaudio --kill >/dev/null 2>&1");
    ready_ = false;
  }

 private:
  std::filesystem::path folder_;
  std::string env_;
  std::string server_;
  bool ready_ = false;
};

}  // namespace vx::testing
