#include "app/Shell/SessionBusAddress.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace vx
