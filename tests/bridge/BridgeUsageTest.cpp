// The real bridge asked by a person: its help names what it is and how a client registers it, its
// version, and a stray argument refused, none of them touching the socket.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bridge/BridgeUsage.h"
#include "mcp/Socket/SocketTestSupport.h"

extern char** environ;

namespace vx::BridgeUsageTests {

struct ProgramRun {
  int status = -1;
  std::string out;
  std::string err;
};

std::string contents(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

ProgramRun runBridge(const std::vector<std::string>& arguments, const std::string& folder) {
  const std::string out = folder + "/out";
  const std::string err = folder + "/err";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::vector<std::string> words{VEXMARA_BRIDGE_PATH};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (auto& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const bool spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0;
  posix_spawn_file_actions_destroy(&actions);
  if (!spawned) return {};
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return {};
  return {WEXITSTATUS(status), contents(out), contents(err)};
}

TEST(BridgeUsage, HelpVersionAndAStrayArgument) {
  testing::TempFolder folder;
  const std::string bridge = std::filesystem::canonical(VEXMARA_BRIDGE_PATH).string();

  const ProgramRun help = runBridge({"--help"}, folder.path());
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out, BridgeUsage::help(bridge));
  EXPECT_NE(help.out.find("Model Context Protocol"), std::string::npos);
  EXPECT_NE(help.out.find("claude mcp add vexmara -- '" + bridge + "'"), std::string::npos) << help.out;
  // Each snippet on the line after the clients it is for.
  for (const auto& [clients, snippet] :
       {std::pair{"Claude Code", "claude mcp add vexmara -- '" + bridge + "'"},
        std::pair{"Cursor", "{\"mcpServers\":{\"vexmara\":{\"command\":\"" + bridge + "\"}}}"},
        std::pair{"VS Code",
                  "{\"servers\":{\"vexmara\":{\"command\":\"" + bridge + "\",\"type\":\"stdio\"}}}"}}) {
    const auto at = help.out.find("\n  " + snippet + "\n");
    ASSERT_NE(at, std::string::npos) << snippet << "\n" << help.out;
    const auto lineStart = help.out.rfind('\n', at - 1);
    EXPECT_NE(help.out.substr(lineStart, at - lineStart).find(clients), std::string::npos) << clients;
  }
  EXPECT_EQ(help.err, "");

  const ProgramRun version = runBridge({"--version"}, folder.path());
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, BridgeUsage::version(VEXMARA_VERSION));

  const ProgramRun wrong = runBridge({"--help", "--stdio"}, folder.path());
  EXPECT_EQ(wrong.status, 2);
  EXPECT_EQ(wrong.out, "");
  EXPECT_EQ(wrong.err, "vexmara-mcp: unknown option '--stdio'\n\n" + BridgeUsage::help(bridge));
}

}  // namespace vx::BridgeUsageTests
