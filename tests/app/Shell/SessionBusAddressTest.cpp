#include "app/Shell/SessionBusAddress.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>

#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace vx {
namespace {

// An address the environment gives stays; otherwise the runtime folder's bus is named, its path
// written as a D-Bus address value (bytes other than the few plain ones as %hh).
TEST(SessionBusAddress, NamesTheRuntimeFoldersBusWhereNoAddressIsGiven) {
  const std::vector<std::tuple<const char*, const char*, std::optional<std::string>>> cases{
      {"unix:path=/run/user/1000/bus", "/run/user/1000", std::nullopt},
      {nullptr, "/run/user/1000", "unix:path=/run/user/1000/bus"},
      {"", "/run/user/1000/", "unix:path=/run/user/1000/bus"},
      {nullptr, "/", "unix:path=/bus"},
      {nullptr, "/tmp/a b,c;d=e%f", "unix:path=/tmp/a%20b%2cc%3bd%3de%25f/bus"},
      {nullptr, "/tmp/\xc3\xa9t\xc3\xa9", "unix:path=/tmp/%c3%a9t%c3%a9/bus"},
      {nullptr, nullptr, std::nullopt},
      {nullptr, "", std::nullopt},
      {nullptr, "run/user/1000", std::nullopt},
  };
  for (const auto& [given, runtime, address] : cases) {
    EXPECT_EQ(SessionBusAddress::forEnvironment(given, runtime), address)
        << (given ? given : "(unset)") << " / " << (runtime ? runtime : "(unset)");
  }
}

// A Unix socket's path tells whether a bus may run there; other kinds of address only a connection
// tells, so they may.
TEST(SessionBusAddress, MayBeRunningWhereItsSocketIsThere) {
  const auto folder = std::filesystem::temp_directory_path() / ("bus-address-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const std::string socketPath = (folder / "bus").string();
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_un name{};
  name.sun_family = AF_UNIX;
  socketPath.copy(name.sun_path, sizeof(name.sun_path) - 1);
  ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&name), sizeof(name)), 0);
  const std::string there = "unix:path=" + socketPath;
  const std::string plainFile = "unix:path=" + (folder / "file").string();
  {
    std::FILE* f = std::fopen((folder / "file").c_str(), "w");
    std::fclose(f);
  }
  const std::vector<std::pair<const char*, bool>> cases{
      {there.c_str(), true},
      {"unix:path=/nonexistent/bus", false},
      {plainFile.c_str(), false},
      {"unix:abstract=/tmp/dbus-x", true},
      {"tcp:host=localhost,port=1", true},
      {"", false},
      {nullptr, false},
  };
  for (const auto& [address, running] : cases)
    EXPECT_EQ(SessionBusAddress::mayBeRunning(address), running) << (address ? address : "(unset)");
  ::close(fd);
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace vx
