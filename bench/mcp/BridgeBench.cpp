// The bridge as an agent host sees it: starting it, one relayed tool call, and a large result
// through the socket and standard output.

#ifdef VEXMARA_BRIDGE_PATH

#include <benchmark/benchmark.h>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "mcp/Socket/UnixSocketServer.h"
#include "tests/bridge/BridgeProcess.h"
#include "tests/mcp/Socket/SocketTestSupport.h"

namespace vx::BridgeBenches {
namespace {

using Clock = std::chrono::steady_clock;
using testing::BridgeProcess;
using testing::TempFolder;

const std::string initializeLine =
    R"({"id":0,"jsonrpc":"2.0","method":"initialize","params":{"clientInfo":{"name":"bench"}}})"
    "\n";

std::string callLine(std::int64_t id) {
  return R"({"id":)" + std::to_string(id) +
         R"(,"jsonrpc":"2.0","method":"tools/call","params":{"arguments":{},"name":"list_sources"}})"
         "\n";
}

// A stand-in application answering every call at once with `result`.
UnixSocketServer answering(const TempFolder& data, JSONValue result) {
  return UnixSocketServer(
      data / "Vexmara/mcp.sock",
      [result](const BridgeRequest& request, const PeerIdentity&, const UnixSocketServer::Reply& reply) {
        reply(BridgeReply::result(request.id, result));
      });
}

void BM_BridgeColdStartToInitializeAnswer(benchmark::State& state) {
  TempFolder data;
  for (auto _ : state) {
    const auto start = Clock::now();
    BridgeProcess bridge(VEXMARA_BRIDGE_PATH, data.path());
    bridge.write(initializeLine);
    const auto answer = bridge.readLine();
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    if (!answer) state.SkipWithError("no initialize answer");
    bridge.closeInput();
    bridge.waitForExit();
  }
}
BENCHMARK(BM_BridgeColdStartToInitializeAnswer)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_RelayedToolCall(benchmark::State& state) {
  TempFolder data;
  auto app = answering(data, JSONValue::object({{"content", JSONValue::array({})}, {"isError", false}}));
  if (!app.start()) return state.SkipWithError("socket server did not start");
  BridgeProcess bridge(VEXMARA_BRIDGE_PATH, data.path());
  bridge.write(initializeLine);
  (void)bridge.readLine();
  std::vector<double> latencies;
  std::int64_t id = 1;
  for (auto _ : state) {
    const auto start = Clock::now();
    bridge.write(callLine(id++));
    const auto answer = bridge.readLine();
    latencies.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    if (!answer) return state.SkipWithError("no tool result");
  }
  std::nth_element(latencies.begin(), latencies.begin() + latencies.size() / 2, latencies.end());
  state.counters["median_us"] = latencies[latencies.size() / 2];
}
BENCHMARK(BM_RelayedToolCall)->UseRealTime()->Unit(benchmark::kMicrosecond);

// One large result relayed per iteration, after one that is not timed: the first call grows the
// buffers of every process in the chain, and its time is the counter first_call_ms. The harness
// is the measurement's peer, not the product: it keeps no copy of an answer and only checks its
// size (skipLine), so that the figure is the application's and the bridge's.
void relayLargeResults(benchmark::State& state, BridgeProcess& bridge, std::size_t size) {
  std::int64_t id = 1;
  const auto relay = [&] {
    bridge.write(callLine(id++));
    const auto answer = bridge.skipLine(std::chrono::seconds(60));
    return answer && *answer >= size;
  };
  const auto start = Clock::now();
  if (!relay()) return state.SkipWithError("no full result");
  state.counters["first_call_ms"] = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  for (auto _ : state) {
    if (!relay()) return state.SkipWithError("no full result");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}

void BM_LargeResultThroughSocketAndStdout(benchmark::State& state) {
  constexpr std::size_t size = 30'000'000;
  TempFolder data;
  auto app = answering(data, JSONValue::object({{"data", std::string(size, 'A')}}));
  if (!app.start()) return state.SkipWithError("socket server did not start");
  BridgeProcess bridge(VEXMARA_BRIDGE_PATH, data.path());
  relayLargeResults(state, bridge, size);
}
BENCHMARK(BM_LargeResultThroughSocketAndStdout)->UseRealTime()->Unit(benchmark::kMillisecond);

// A stand-in application that answers every connection with one prepared reply line, so that the
// figure is the bridge's alone: no writer runs on the application's side.
class PreparedReplyApp {
 public:
  PreparedReplyApp(const std::filesystem::path& path, std::string reply) : reply_(std::move(reply)) {
    std::filesystem::create_directories(path.parent_path());
    ::unlink(path.c_str());
    listening_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    ::bind(listening_, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    ::listen(listening_, 4);
    thread_ = std::jthread([this](std::stop_token stop) { serve(stop); });
  }
  ~PreparedReplyApp() {
    thread_.request_stop();
    thread_.join();
    ::close(listening_);
  }

 private:
  void serve(const std::stop_token& stop) {
    while (!stop.stop_requested()) {
      pollfd waiting{listening_, POLLIN, 0};
      if (::poll(&waiting, 1, 100) != 1) continue;
      const int fd = ::accept(listening_, nullptr, nullptr);
      if (fd < 0) continue;
      char byte;
      while (::read(fd, &byte, 1) == 1 && byte != '\n') {
      }
      std::string_view rest = reply_;
      while (!rest.empty()) {
        const ssize_t sent = ::send(fd, rest.data(), rest.size(), MSG_NOSIGNAL);
        if (sent <= 0) break;
        rest.remove_prefix(static_cast<std::size_t>(sent));
      }
      ::close(fd);
    }
  }

  std::string reply_;
  int listening_ = -1;
  std::jthread thread_;
};

// The bridge's own relay of a 30 MB result (a screenshot's worth of base64 text): socket in,
// standard output out, measured with an application that spends nothing on writing it.
void BM_LargeResultRelayedByTheBridge(benchmark::State& state) {
  constexpr std::size_t size = 30'000'000;
  TempFolder data;
  std::string payload(size, 'A');
  for (std::size_t i = 0; i < size; i += 4096) payload[i] = static_cast<char>('a' + i % 26);
  PreparedReplyApp app(data / "Vexmara/mcp.sock",
                       R"({"id":1,"result":{"content":[{"data":")" + payload +
                           R"(","mimeType":"image/png","type":"image"}],"isError":false}})"
                           "\n");
  BridgeProcess bridge(VEXMARA_BRIDGE_PATH, data.path());
  relayLargeResults(state, bridge, size);
}
BENCHMARK(BM_LargeResultRelayedByTheBridge)->UseRealTime()->Unit(benchmark::kMillisecond);

// The ceiling of this machine for the same relay: cat in the bridge's place copies a line of the
// same size from one pipe to another (pipes as large as the bridge's output), with a thread writing
// it in and the same harness reading it out.
void BM_LargeLineThroughCat(benchmark::State& state) {
  constexpr std::size_t size = 30'000'000;
  TempFolder data;
  std::string line(size + 1, 'A');
  line.back() = '\n';
  BridgeProcess cat("/bin/cat", data.path());
  cat.growPipes(1 << 20);
  const auto relay = [&] {
    std::jthread feeding([&] { cat.write(line); });
    const auto answer = cat.skipLine(std::chrono::seconds(60));
    return answer && *answer == size;
  };
  if (!relay()) return state.SkipWithError("no full line");
  for (auto _ : state) {
    if (!relay()) return state.SkipWithError("no full line");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}
BENCHMARK(BM_LargeLineThroughCat)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vx::BridgeBenches

#endif
