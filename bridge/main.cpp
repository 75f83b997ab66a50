// vexmara-mcp: the MCP server that agent hosts start. It answers the protocol on standard input
// and output and relays every tool call to the running application over its socket.

#include <fcntl.h>
#include <malloc.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>

#include "bridge/AppLauncher.h"
#include "bridge/BridgeOutput.h"
#include "bridge/BridgeUsage.h"
#include "mcp/BridgeCaller.h"
#include "mcp/MCPSession.h"
#include "mcp/MCPSocketPath.h"
#include "mcp/Socket/LineReader.h"

#ifndef VEXMARA_VERSION
#define VEXMARA_VERSION ""
#endif

namespace {

constexpr std::chrono::seconds connectTimeout{20};
constexpr std::chrono::milliseconds lingerAfterInput{300};
// Each call runs on a thread of its own, and glibc would reserve an arena of 64 MB of address space
// for each thread that allocates: under a limit on the address space a few dozen calls at once
// would use it up. The calls mostly wait on their sockets; a few arenas serve them.
constexpr int mostMallocArenas = 4;

std::string version() {
  const std::string configured = VEXMARA_VERSION;
  return configured.empty() ? "dev" : configured;
}

std::optional<std::unique_ptr<vx::StartedApp>> launchApp() {
  auto launched = vx::AppLauncher::launch(vx::AppLauncher::applicationPath());
  if (!launched) {
    vx::BridgeOutput::log(launched.error().message());
    return std::nullopt;
  }
  return std::unique_ptr<vx::StartedApp>(std::move(*launched));
}

std::filesystem::path ownPath(const char* invoked) {
  std::error_code error;
  auto self = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::path(invoked) : self;
}

}  // namespace

int main(int argc, char** argv) {
  // Without arguments the bridge is the stdio server its client started; a person asking gets told.
  if (argc > 1) {
    for (int i = 1; i < argc; ++i) {
      const std::string_view option = argv[i];
      if (option == "--help" || option == "-h" || option == "--version") continue;
      std::fprintf(stderr, "vexmara-mcp: unknown option '%s'\n\n%s", argv[i],
                   vx::BridgeUsage::help(ownPath(argv[0])).c_str());
      return 2;
    }
    const std::string text = std::string_view(argv[1]) == "--version"
                                 ? vx::BridgeUsage::version(version())
                                 : vx::BridgeUsage::help(ownPath(argv[0]));
    std::fputs(text.c_str(), stdout);
    return 0;
  }
  // A client that closes its end makes writes fail instead of ending the bridge. The launched
  // application is waited for by the call that launched it (an end at once is that call's answer),
  // or reaped at the next launch.
  ::signal(SIGPIPE, SIG_IGN);
  (void)::mallopt(M_ARENA_MAX, mostMallocArenas);
  // A pipe holds 64 KiB by default, so a screenshot-sized result would go out in hundreds of
  // hand-offs to the host; the largest pipe an unprivileged process may have takes it in a few.
  // Not a pipe, or no room to grow: nothing changes.
  (void)::fcntl(STDOUT_FILENO, F_SETPIPE_SZ, 1 << 20);

  const auto socket = vx::MCPSocketPath::defaultPath();
  if (!socket) {
    vx::BridgeOutput::log(vx::MCPSocketPath::noFolderMessage);
    return 1;
  }

  // Never destroyed: the process ends with _Exit, abandoning the calls still running.
  vx::BridgeOutput output;
  vx::BridgeCaller caller(*socket, launchApp, connectTimeout);
  vx::MCPSession session(version(), caller,
                         [&output](std::span<const std::string_view> pieces) { output.emit(pieces); });

  vx::LineReader input(STDIN_FILENO);
  for (;;) {
    try {
      auto line = input.next();
      if (!line && line.error().kind == vx::SocketError::Kind::lineTooLong) {
        // The reader drops the rest of that line; the client hears of it and the bridge goes on.
        session.refuseLine();
        continue;
      }
      if (!line) {
        // An unreadable input ends the conversation like its end.
        vx::BridgeOutput::log("input: " + line.error().message());
        break;
      }
      if (!*line) break;
      std::string& text = **line;
      if (!text.empty() && text.back() == '\r') text.pop_back();
      if (text.empty()) continue;
      session.receive(text);
    } catch (const std::exception& error) {
      // Out of memory for one request (a process limit): that line is lost, the bridge goes on.
      vx::BridgeOutput::log(std::string("a request was dropped: ") + error.what());
    }
  }
  std::this_thread::sleep_for(lingerAfterInput);
  std::_Exit(0);
}
