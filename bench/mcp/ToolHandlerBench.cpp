// get_project, a one-key edit_project, an edit_timeline and a refused run_action on a one-hour
// project through the whole tool handler: gates, turnstile, the backend's edit, the change and the
// agent's view.
#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <string>

#include "bench/support/HourLongProject.h"
#include "core/Project/DemoProject.h"
#include "mcp/Handler/MCPBackend.h"
#include "mcp/Handler/MCPToolHandler.h"

namespace vx {
namespace {

// A backend with one open project, edited as the application edits: on a copy, kept on success.
class OneProjectBackend final : public MCPBackend {
 public:
  explicit OneProjectBackend(DemoProject project) : project_(std::move(project)) {}

  const DemoProject& project() const { return project_; }
  // A change made in the editor, which the handler learns of only from the document it opens.
  void editInTheEditor(const std::function<void(DemoProject&)>& change) { change(project_); }

  bool isEnabled() const override { return true; }
  RecorderPhase phase() const override { return RecorderPhase::idle; }
  double recordedSeconds() const override { return 0; }
  void waitUntilReady() override {}
  bool consent(const std::string&, const PeerIdentity&) override { return true; }
  bool uiConsent(const std::string&, const PeerIdentity&) override { return true; }
  JSONValue status() override { return JSONValue::Object{}; }
  std::expected<JSONValue, std::string> listSources() override { return JSONValue::Object{}; }
  Result<std::string> startRecording(const RecordRequest&, const std::string&) override { return refused(); }
  Result<ProjectRef> stopRecording() override { return refused(); }
  Result<ProjectRef> projectOfRecording(const std::string&) override { return refused(); }
  Result<void> pause() override { return refused(); }
  Result<void> resume() override { return refused(); }
  void cancel() override {}
  std::vector<ProjectRef> listProjects(std::int64_t) override { return {}; }
  Result<DemoProject> open(const std::string&) override { return project_; }
  Result<DemoProject> read(const std::string&) override { return project_; }
  Result<DemoProject> edit(const std::string&, const std::string&, const Change& change) override {
    DemoProject edited = project_;
    if (auto changed = change(edited); !changed) return std::unexpected(changed.error());
    if (!(edited == project_)) project_ = std::move(edited);
    return project_;
  }
  Result<std::string> runAsync(const std::string&, const JSONValue&, const std::string&,
                               const std::string&) override {
    return refused();
  }
  Result<std::vector<std::uint8_t>> renderFrame(const std::string&, double, std::int64_t) override {
    return refused();
  }
  Result<ExportOutcome> export_(const std::string&, const ExportSettings&, const std::filesystem::path&,
                                const Placement&, const Progress&, const Abandoned&) override {
    return refused();
  }
  Result<UIAppInfo> uiOpenApp(const std::string&) override { return refused(); }
  Result<std::vector<UIElement>> uiElements(const std::string&) override { return refused(); }
  Result<void> uiPerform(const UIAction&) override { return refused(); }
  Result<UIScreenshot> uiScreenshot(const std::optional<std::string>&, std::int64_t) override {
    return refused();
  }

 private:
  static std::unexpected<MCPToolError> refused() {
    return std::unexpected(MCPToolError(MCPErrorCode::failed, "Not in this benchmark."));
  }

  DemoProject project_;
};

struct Bench {
  explicit Bench(DemoProject project) {
    auto owned = std::make_unique<OneProjectBackend>(std::move(project));
    id = owned->project().id.uuidString();
    backend = owned.get();
    handler = std::make_unique<MCPToolHandler>(std::move(owned));
  }
  std::unique_ptr<MCPToolHandler> handler;
  OneProjectBackend* backend = nullptr;
  std::string id;
  PeerIdentity peer;
};

Bench& shared() {
  static Bench bench(bench::hourLongProject());
  return bench;
}

// The hour with a microphone track for the timeline's mute.
Bench& withMicrophone() {
  static Bench bench([] {
    DemoProject project = bench::hourLongProject();
    project.audioTracks.emplace_back(UUID::random(), AudioRole::microphone);
    return project;
  }());
  return bench;
}

void BM_GetProjectOfAnHour(benchmark::State& state) {
  Bench& b = shared();
  const JSONValue arguments = JSONValue::object({{"project_id", b.id}});
  for (auto _ : state) {
    benchmark::DoNotOptimize(b.handler->call("get_project", arguments, "Bench", b.peer, nullptr));
  }
}
BENCHMARK(BM_GetProjectOfAnHour)->Unit(benchmark::kMillisecond);

// The first get_project of a session: the whole view is made.
void BM_FirstGetProjectOfAnHour(benchmark::State& state) {
  const DemoProject project = shared().backend->project();
  const JSONValue arguments = JSONValue::object({{"project_id", project.id.uuidString()}});
  const PeerIdentity peer;
  for (auto _ : state) {
    state.PauseTiming();
    auto handler = std::make_unique<MCPToolHandler>(std::make_unique<OneProjectBackend>(project));
    state.ResumeTiming();
    benchmark::DoNotOptimize(handler->call("get_project", arguments, "Bench", peer, nullptr));
    state.PauseTiming();
    handler.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_FirstGetProjectOfAnHour)->Unit(benchmark::kMillisecond);

// get_project after a zoom was moved in the editor: the document differs from the one last shown.
void BM_GetProjectOfAnHourAfterAnEditorChange(benchmark::State& state) {
  Bench& b = shared();
  const JSONValue arguments = JSONValue::object({{"project_id", b.id}});
  for (auto _ : state) {
    state.PauseTiming();
    b.backend->editInTheEditor([](DemoProject& project) {
      // A scale the zoom has not had before, in every run of the benchmark.
      ZoomEvent& zoom = project.zoomEvents.front();
      zoom.scale = zoom.scale >= 3 ? 2 : zoom.scale + 0.001;
    });
    state.ResumeTiming();
    benchmark::DoNotOptimize(b.handler->call("get_project", arguments, "Bench", b.peer, nullptr));
  }
}
BENCHMARK(BM_GetProjectOfAnHourAfterAnEditorChange)->Unit(benchmark::kMillisecond);

void BM_OneKeyEditOfAnHour(benchmark::State& state) {
  Bench& b = shared();
  int round = 0;
  for (auto _ : state) {
    const JSONValue arguments = JSONValue::object(
        {{"project_id", b.id}, {"patch", JSONValue::object({{"name", "Take " + std::to_string(++round)}})}});
    benchmark::DoNotOptimize(b.handler->call("edit_project", arguments, "Bench", b.peer, nullptr));
  }
}
BENCHMARK(BM_OneKeyEditOfAnHour)->Unit(benchmark::kMillisecond);

void BM_TimelineMuteOfAnHour(benchmark::State& state) {
  Bench& b = withMicrophone();
  bool muted = false;
  for (auto _ : state) {
    muted = !muted;
    const JSONValue arguments =
        JSONValue::object({{"project_id", b.id}, {"op", "mute"}, {"track", "microphone"}, {"muted", muted}});
    benchmark::DoNotOptimize(b.handler->call("edit_timeline", arguments, "Bench", b.peer, nullptr));
  }
}
BENCHMARK(BM_TimelineMuteOfAnHour)->Unit(benchmark::kMillisecond);

// Refused after the document is opened for the edit, so the copies of it are most of the cost.
void BM_RefusedActionOfAnHour(benchmark::State& state) {
  Bench& b = shared();
  const JSONValue arguments =
      JSONValue::object({{"project_id", b.id},
                         {"action", "delete_words"},
                         {"options", JSONValue::object({{"from_word", 5}, {"to_word", 2}})}});
  for (auto _ : state) {
    benchmark::DoNotOptimize(b.handler->call("run_action", arguments, "Bench", b.peer, nullptr));
  }
}
BENCHMARK(BM_RefusedActionOfAnHour)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vx
