// The one-instance lock and socket against other users and idle connections, with real folders
// and real sockets.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <future>
#include <optional>

#include "app/Shell/SingleInstance.h"

namespace vx::single_instance_tests {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Sets an environment variable (or unsets it, for nothing) until the end of the scope.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      ::setenv(name, value->c_str(), 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~ScopedVariable() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// Runs the event loop until `done` or the deadline.
bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds patience = 20s) {
  const auto deadline = std::chrono::steady_clock::now() + patience;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

// A folder another user made first, open to everyone: another user's when the test runs as root.
fs::path squattedFolder(const fs::path& under) {
  const fs::path folder = under / ("vexmara-" + std::to_string(::getuid()));
  fs::create_directories(folder);
  ::chmod(folder.c_str(), 0777);
  if (::geteuid() == 0) {
    EXPECT_EQ(::chown(folder.c_str(), 65534, 65534), 0);
  }
  return folder;
}

TEST(SingleInstance, AFolderOfAnotherUserOrOpenToOthersIsRefusedAndNeverTheDefault) {
  QTemporaryDir root;
  const fs::path base = root.path().toStdString();
  const fs::path temporary = base / "tmp";
  fs::create_directories(temporary);
  const fs::path squatted = squattedFolder(temporary);

  std::unique_ptr<SingleInstance> instance;
  EXPECT_EQ(SingleInstance::claim(squatted, {"vexmara"}, instance), SingleInstance::Role::refused);
  EXPECT_FALSE(instance);
  EXPECT_FALSE(fs::exists(squatted / "vexmara.lock"));

  // Without a runtime folder the default is a folder of ours alone, never the squatted one.
  const ScopedVariable runtime("XDG_RUNTIME_DIR", std::nullopt);
  const ScopedVariable data("XDG_DATA_HOME", (base / "data").string());
  const ScopedVariable tmpdir("TMPDIR", temporary.string());
  const fs::path folder = SingleInstance::defaultFolder();
  EXPECT_NE(folder, squatted);
  EXPECT_TRUE(SingleInstance::isPrivateFolder(folder)) << folder;
  EXPECT_EQ(SingleInstance::claim(folder, {"vexmara"}, instance), SingleInstance::Role::first);
  EXPECT_TRUE(instance);

  // A link to a folder of ours is no folder of ours.
  fs::create_directory_symlink(folder, base / "link");
  EXPECT_FALSE(SingleInstance::isPrivateFolder(base / "link"));
}

int connectIdle(const fs::path& socketPath) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
  EXPECT_EQ(::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  return fd;
}

// Whether the other side has closed `fd` (end of file or a reset).
bool closedByPeer(int fd) {
  pollfd waiting{fd, POLLIN, 0};
  if (::poll(&waiting, 1, 0) <= 0) return false;
  char byte = 0;
  const ssize_t n = ::recv(fd, &byte, 1, MSG_DONTWAIT);
  return n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
}

TEST(SingleInstance, IdleConnectionsAreFewAndClosedAndALaunchAfterThemIsHeard) {
  QTemporaryDir root;
  const fs::path folder = fs::path(root.path().toStdString()) / "run";
  fs::create_directory(folder);
  ::chmod(folder.c_str(), 0700);
  std::unique_ptr<SingleInstance> instance;
  ASSERT_EQ(SingleInstance::claim(folder, {"vexmara"}, instance), SingleInstance::Role::first);
  std::vector<std::vector<std::string>> heard;
  instance->onArguments = [&](std::vector<std::string> arguments) { heard.push_back(std::move(arguments)); };

  constexpr int kIdle = 12;
  std::vector<int> idle;
  for (int i = 0; i < kIdle; ++i) idle.push_back(connectIdle(folder / "vexmara.socket"));
  const auto closedCount = [&] {
    return static_cast<int>(std::count_if(idle.begin(), idle.end(), closedByPeer));
  };
  // Past the cap, connections are closed as they come.
  EXPECT_TRUE(pumpUntil([&] { return closedCount() >= kIdle - SingleInstance::kMaxConnections; }))
      << closedCount() << " closed";
  // The rest once their time is up.
  const auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(pumpUntil([&] { return closedCount() == kIdle; })) << closedCount() << " closed";
  EXPECT_LT(std::chrono::steady_clock::now() - start, 15s);
  for (int fd : idle) ::close(fd);

  auto later = std::async(std::launch::async, [&] {
    std::unique_ptr<SingleInstance> second;
    return SingleInstance::claim(folder, {"vexmara", "--open", "/x/Good.recproj"}, second);
  });
  ASSERT_TRUE(pumpUntil([&] { return later.wait_for(0s) == std::future_status::ready; }));
  EXPECT_EQ(later.get(), SingleInstance::Role::handedOff);
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0], (std::vector<std::string>{"vexmara", "--open", "/x/Good.recproj"}));
}

// The launcher claims the lock, passes it on across its exec and the image takes it over; anything
// but the folder's own lock file held by this process is no claim, and the variable never outlives
// the reading.
TEST(SingleInstance, TheLauncherPassesItsLockOnAndNothingElseStandsForIt) {
  QTemporaryDir root;
  const fs::path folder = fs::path(root.path().toStdString()) / "run";
  fs::create_directory(folder);
  ::chmod(folder.c_str(), 0700);
  int lockFD = -1;
  ASSERT_EQ(InstanceClaim::claim(folder, std::vector<std::string>{"vexmara"}, lockFD), InstanceRole::first);
  InstanceClaim::passOn(lockFD);
  EXPECT_EQ(::fcntl(lockFD, F_GETFD) & FD_CLOEXEC, 0) << "the lock stays open across the exec";
  std::unique_ptr<SingleInstance> instance;
  ASSERT_EQ(SingleInstance::claimOrInherit(folder, {"vexmara"}, instance), SingleInstance::Role::first);
  EXPECT_EQ(std::getenv(InstanceClaim::kInheritedLockVariable), nullptr);
  EXPECT_NE(::fcntl(lockFD, F_GETFD) & FD_CLOEXEC, 0);
  std::vector<std::vector<std::string>> heard;
  instance->onArguments = [&](std::vector<std::string> arguments) { heard.push_back(std::move(arguments)); };
  // A later launch reaches the image's listener through the launcher's plain socket, with bytes
  // that are not UTF-8 read as U+FFFD.
  auto later = std::async(std::launch::async, [&] {
    int unused = -1;
    return InstanceClaim::claim(folder, std::vector<std::string>{"vexmara", "--open", "/x/Caf\xc3\xa9 \xff.recproj"},
                                unused);
  });
  ASSERT_TRUE(pumpUntil([&] { return later.wait_for(0s) == std::future_status::ready; }));
  EXPECT_EQ(later.get(), InstanceRole::handedOff);
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0], (std::vector<std::string>{"vexmara", "--open", "/x/Caf\xc3\xa9 \xef\xbf\xbd.recproj"}));
  instance.reset();

  // Another file's descriptor, a number that is open for nothing, and words are no lock: the
  // claim is made anew and takes the free lock.
  const int other = ::open((folder / "other").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  for (const std::string& named : {std::to_string(other), std::string("999"), std::string("3x"), std::string("")}) {
    const ScopedVariable variable(InstanceClaim::kInheritedLockVariable, named);
    EXPECT_FALSE(InstanceClaim::inherited(folder)) << named;
    EXPECT_EQ(std::getenv(InstanceClaim::kInheritedLockVariable), nullptr);
  }
  ::close(other);
  // Nor is the lock file opened anew while another process's description of it holds the lock.
  int firstFD = -1;
  ASSERT_EQ(InstanceClaim::claim(folder, std::vector<std::string>{"vexmara"}, firstFD), InstanceRole::first);
  const int again = ::open((folder / "vexmara.lock").c_str(), O_RDWR | O_CLOEXEC);
  {
    const ScopedVariable variable(InstanceClaim::kInheritedLockVariable, std::to_string(again));
    EXPECT_FALSE(InstanceClaim::inherited(folder));
  }
  ::close(again);
  ::close(firstFD);
}

}  // namespace
}  // namespace vx::single_instance_tests
