// The bridge as an agent host sees it: starting it, one relayed tool call, and a large result
// through the socket and standard output.

#ifdef VEXMARA_BRIDGE_PATH

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "mcp/Socket/UnixSocketServer.h"
#include "tests/bridge/BridgeProcess.h"
#include "tests/mcp/Socket/SocketTestSupport.h"

namespace vx {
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

void BM_LargeResultThroughSocketAndStdout(benchmark::State& state) {
  constexpr std::size_t size = 30'000'000;
  TempFolder data;
  auto app = answering(data, JSONValue::object({{"data", std::string(size, 'A')}}));
  if (!app.start()) return state.SkipWithError("socket server did not start");
  BridgeProcess bridge(VEXMARA_BRIDGE_PATH, data.path());
  std::int64_t id = 1;
  for (auto _ : state) {
    bridge.write(callLine(id++));
    const auto answer = bridge.readLine(std::chrono::seconds(60));
    if (!answer || answer->size() < size) return state.SkipWithError("no full result");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}
BENCHMARK(BM_LargeResultThroughSocketAndStdout)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vx

#endif
