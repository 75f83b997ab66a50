// Reading and writing a project-sized JSON tree: get_project of a one-hour recording carries
// about 200,000 cursor samples, written once compact and once pretty into its tool result.

#include <benchmark/benchmark.h>

#include <string>

#include "mcp/BridgeReply.h"
#include "mcp/JSONValue.h"
#include "mcp/ToolResult.h"

namespace {

vx::JSONValue longRecording() {
  vx::JSONValue::Array samples;
  samples.reserve(200'000);
  for (int i = 0; i < 200'000; ++i) {
    samples.push_back(vx::JSONValue::object({{"t", i / 60.0}, {"x", (i % 1920) / 1920.0}, {"y", 0.25}}));
  }
  return vx::JSONValue::object({
      {"name", "Demo/Release notes"},
      {"metadata", vx::JSONValue::object({{"cursorSamples", vx::JSONValue(std::move(samples))}})},
  });
}

const std::string& longRecordingText() {
  static const std::string text = *longRecording().data();
  return text;
}

void BM_ReadProject(benchmark::State& state) {
  const std::string& text = longRecordingText();
  for (auto _ : state) benchmark::DoNotOptimize(vx::JSONValue::parse(text));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ReadProject)->Unit(benchmark::kMillisecond);

void BM_WriteProjectCompact(benchmark::State& state) {
  const vx::JSONValue value = longRecording();
  for (auto _ : state) benchmark::DoNotOptimize(value.data());
}
BENCHMARK(BM_WriteProjectCompact)->Unit(benchmark::kMillisecond);

void BM_ProjectToolResult(benchmark::State& state) {
  const vx::JSONValue value = longRecording();
  for (auto _ : state) {
    const vx::JSONValue result = vx::ToolResult::ok(value, "The project.");
    benchmark::DoNotOptimize(result.data());
  }
}
BENCHMARK(BM_ProjectToolResult)->Unit(benchmark::kMillisecond);

void BM_HashAndCompareProject(benchmark::State& state) {
  const vx::JSONValue a = longRecording();
  const vx::JSONValue b = *vx::JSONValue::parse(longRecordingText());
  for (auto _ : state) {
    benchmark::DoNotOptimize(a.hash());
    benchmark::DoNotOptimize(a == b);
  }
}
BENCHMARK(BM_HashAndCompareProject)->Unit(benchmark::kMillisecond);

}  // namespace

namespace vx {
namespace {

// A screenshot-sized reply line from the application, as the bridge receives it.
std::string largeReplyLine() {
  std::string payload(30'000'000, 'A');
  for (std::size_t i = 0; i < payload.size(); i += 4096) payload[i] = static_cast<char>('a' + i % 26);
  return R"({"id":1,"result":{"content":[{"data":")" + payload +
         R"(","mimeType":"image/png","type":"image"}],"isError":false}})";
}

// What the bridge did with such a line before: a tree of the reply, then the message written anew.
void BM_RelayReplyThroughATree(benchmark::State& state) {
  const std::string line = largeReplyLine();
  for (auto _ : state) {
    auto reply = BridgeReply::fromLine(line);
    const JSONValue message =
        JSONValue::object({{"jsonrpc", "2.0"}, {"id", 1}, {"result", reply->asResult()->result}});
    benchmark::DoNotOptimize(message.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * line.size()));
}
BENCHMARK(BM_RelayReplyThroughATree)->Unit(benchmark::kMillisecond);

// What it does now: the line checked without a tree, the result's text placed into the message.
void BM_RelayReplyAsText(benchmark::State& state) {
  const std::string line = largeReplyLine();
  for (auto _ : state) {
    state.PauseTiming();
    std::string received = line;  // the bridge gets its line from the socket and hands it over
    state.ResumeTiming();
    auto relayed = BridgeReply::relayedFromLine(std::move(received));
    std::string message = R"({"id":1,"jsonrpc":"2.0","result":)";
    message.append(relayed->resultText()).push_back('}');
    benchmark::DoNotOptimize(message);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * line.size()));
}
BENCHMARK(BM_RelayReplyAsText)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vx
