#pragma once
// A tool handler over the fake backend, and readers of the tool results it gives.

#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "mcp/Handler/MCPToolHandler.h"
#include "mcp/JSONValue.h"
#include "support/FakeBackend.h"

namespace vx::testing {

inline JSONValue args(std::string_view json) {
  auto value = JSONValue::parse(json);
  EXPECT_TRUE(value) << json;
  return value ? *value : JSONValue();
}

// Code and message of a failure; empty for a success.
struct Failure {
  std::string code;
  std::string message;
  bool operator==(const Failure&) const = default;
};

}  // namespace vx::testing

namespace vx {
inline void PrintTo(const MCPToolError& error, std::ostream* out) {
  *out << rawValue(error.code) << ": " << error.message;
}
}  // namespace vx

namespace vx::testing {

inline std::ostream& operator<<(std::ostream& out, const Failure& failure) {
  return out << failure.code << ": " << failure.message;
}

inline Failure failureOf(const JSONValue& result) {
  if (result["isError"] == nullptr || *result["isError"] != JSONValue(true)) return {};
  const JSONValue& content = *result["structuredContent"];
  return {*content["code"]->asString(), *content["message"]->asString()};
}

// The summary line of an ok result, or the caption of an image result.
inline std::string summaryOf(const JSONValue& result) {
  const auto& blocks = *result["content"]->asArray();
  const std::string& text = *blocks.back()["text"]->asString();
  const auto end = text.find("\n\n");
  return end == std::string::npos ? text : text.substr(0, end);
}

inline JSONValue dataOf(const JSONValue& result) {
  const JSONValue* data = result["structuredContent"];
  return data ? *data : JSONValue();
}

// One tool call and the failure it must give.
struct FailureCase {
  std::string tool;
  std::string arguments;
  Failure expected;
};

// A home folder of the test's own, so that exports never reach the real one.
class TemporaryHome {
 public:
  TemporaryHome() {
    char pattern[] = "/tmp/vexmara-handler-XXXXXX";
    path_ = ::mkdtemp(pattern);
    if (const char* home = std::getenv("HOME")) previousHome_ = home;
    if (const char* config = std::getenv("XDG_CONFIG_HOME")) previousConfig_ = config;
    ::setenv("HOME", path_.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (path_ / ".config").c_str(), 1);
  }
  ~TemporaryHome() {
    restore("HOME", previousHome_);
    restore("XDG_CONFIG_HOME", previousConfig_);
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TemporaryHome(const TemporaryHome&) = delete;
  TemporaryHome& operator=(const TemporaryHome&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  static void restore(const char* name, const std::optional<std::string>& value) {
    if (value) {
      ::setenv(name, value->c_str(), 1);
    } else {
      ::unsetenv(name);
    }
  }

  std::filesystem::path path_;
  std::optional<std::string> previousHome_;
  std::optional<std::string> previousConfig_;
};

class HandlerTest : public ::testing::Test {
 protected:
  HandlerTest() {
    auto owned = std::make_unique<FakeBackend>(clock);
    backend = owned.get();
    handler = std::make_unique<MCPToolHandler>(std::move(owned), clock);
  }

  JSONValue call(const std::string& tool, std::string_view arguments = "{}",
                 const std::string& client = "Agent") {
    return handler->call(tool, args(arguments), client, peer,
                         [this](double fraction, std::string_view message) {
                           std::lock_guard lock(progressMutex);
                           progress.emplace_back(fraction, std::string(message));
                         });
  }

  Failure failureOfCall(const std::string& tool, std::string_view arguments = "{}",
                        const std::string& client = "Agent") {
    return failureOf(call(tool, arguments, client));
  }

  void expectFailures(const std::vector<FailureCase>& cases) {
    for (const FailureCase& c : cases) {
      EXPECT_EQ(failureOfCall(c.tool, c.arguments), c.expected) << c.tool << " " << c.arguments;
    }
  }

  TemporaryHome home;
  SteppingClock clock;
  PeerIdentity peer{4242, 1000, "/usr/bin/agent-host"};
  FakeBackend* backend = nullptr;
  std::unique_ptr<MCPToolHandler> handler;
  std::mutex progressMutex;
  std::vector<std::pair<double, std::string>> progress;
};

}  // namespace vx::testing
