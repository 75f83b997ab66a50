// A test that skips itself passes in its ctest entry; under CI=true that would let a road go
// untried with the run green. So there a skipped test fails, unless tests/SkipsAllowedInCI.txt
// names it with the reason this machine cannot run it. Every skip, allowed or not, is also written
// as one line to the file VEXMARA_SKIP_LOG names (scripts/test lists them at the end of its run).
// Compiled into every test program.

#include <fcntl.h>
#include <fnmatch.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vx::skips_in_ci {
namespace {

struct Allowed {
  std::string pattern;
  std::string reason;
};

// The list's lines: a test's full name ("Suite.Test", "Instance/Suite.Test/0"; * and ? match as in
// a shell), white space, and the reason, which may not be left out; '#' begins a comment line.
std::vector<Allowed> readAllowed(const char* file) {
  std::vector<Allowed> allowed;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) {
    const std::size_t begin = line.find_first_not_of(" \t");
    if (begin == std::string::npos || line[begin] == '#') continue;
    const std::size_t end = line.find_first_of(" \t", begin);
    if (end == std::string::npos) continue;
    const std::size_t reason = line.find_first_not_of(" \t", end);
    if (reason == std::string::npos) continue;
    allowed.push_back({line.substr(begin, end - begin), line.substr(reason)});
  }
  return allowed;
}

std::string skipMessage(const ::testing::TestResult& result) {
  for (int i = 0; i < result.total_part_count(); ++i) {
    const ::testing::TestPartResult& part = result.GetTestPartResult(i);
    if (part.skipped()) return part.message();
  }
  return {};
}

// One line a skip, written whole in one call: test programs run side by side append to one file.
void logSkip(const std::string& name, std::string_view verdict, std::string message) {
  const char* log = std::getenv("VEXMARA_SKIP_LOG");
  if (log == nullptr || *log == '\0') return;
  for (char& c : message)
    if (c == '\n' || c == '\t') c = ' ';
  const std::string line = name + '\t' + std::string(verdict) + '\t' + message + '\n';
  const int fd = ::open(log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return;
  [[maybe_unused]] const ssize_t written = ::write(fd, line.data(), line.size());
  ::close(fd);
}

class SkipsInCI final : public ::testing::EmptyTestEventListener {
 public:
  SkipsInCI() : inCI_(std::string_view(std::getenv("CI") ? std::getenv("CI") : "") == "true") {}

  // Called while the test is still the current one, before the framework's own printer reports it:
  // a failure added here is the test's own.
  void OnTestEnd(const ::testing::TestInfo& test) override {
    if (!test.result()->Skipped()) return;
    const std::string name = std::string(test.test_suite_name()) + "." + test.name();
    const std::string message = skipMessage(*test.result());
    if (!inCI_) {
      logSkip(name, "skipped", message);
      return;
    }
    if (!allowed_) allowed_ = readAllowed(VEXMARA_SKIPS_ALLOWED_IN_CI);
    for (const Allowed& entry : *allowed_) {
      if (::fnmatch(entry.pattern.c_str(), name.c_str(), 0) == 0) {
        logSkip(name, "allowed", entry.reason);
        return;
      }
    }
    logSkip(name, "failed", message);
    ADD_FAILURE() << "Skipped under CI=true (\"" << message << "\"), and " VEXMARA_SKIPS_ALLOWED_IN_CI
                     " gives no reason why this machine cannot run it: a skip in CI is a failure.";
  }

 private:
  const bool inCI_;
  std::optional<std::vector<Allowed>> allowed_;
};

// The framework owns it once appended.
[[maybe_unused]] const bool kListening = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new SkipsInCI);
  return true;
}();

}  // namespace
}  // namespace vx::skips_in_ci
