// The design system's hot layout and the design-sheet mode from process start to exit.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/DesignSystem/FlowRow.h"

extern char** environ;

namespace {

// 5,000 word-sized children (a long transcript's words) in a 600-point column.
void BM_FlowRowMeasureAndPlace(benchmark::State& state) {
  std::vector<QSizeF> children;
  children.reserve(5000);
  for (int i = 0; i < 5000; ++i) children.emplace_back(24 + (i * 37) % 61, 18 + (i % 3) * 2);
  for (auto _ : state) {
    const QSizeF size = vx::FlowRow::measure(children, 4, 600.0);
    const auto origins = vx::FlowRow::place(children, 4, QRectF(0, 0, 600, size.height()));
    benchmark::DoNotOptimize(origins.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(children.size()));
}
BENCHMARK(BM_FlowRowMeasureAndPlace);

// `vexmara --shots <folder>` on the offscreen platform, start to exit.
void BM_DesignSheetProcess(benchmark::State& state) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("vexmara-shots-bench-" + std::to_string(::getpid()));
  const std::string program = VEXMARA_APP_PATH;
  const std::string flag = "--shots";
  const std::string target = folder.string();
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  for (auto _ : state) {
    char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(flag.c_str()),
                    const_cast<char*>(target.c_str()), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    if (spawned != 0 || waitpid(pid, &status, 0) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("vexmara --shots failed");
      break;
    }
  }
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
}
BENCHMARK(BM_DesignSheetProcess)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
