#include <gtest/gtest.h>

#include <future>
#include <vector>

#include "appmodel/ProjectSaver.h"
#include "core/Util/JSONWriter.h"
#include "tests/core/Project/WallpaperFiles.h"

namespace vx {
namespace {

DemoProject projectWithSamples(std::size_t samples, std::string name) {
  DemoProject p;
  p.id = UUID::random();
  p.name = std::move(name);
  std::vector<CursorSample> path(samples);
  // Values the writer's rounding (to 1e-4 s and 1e-5 of the frame) keeps as they are.
  for (std::size_t i = 0; i < samples; ++i)
    path[i] = {i * 0.25, {0.25, static_cast<double>(i % 1000) / 1000}};
  p.metadata.cursorSamples = CowVector<CursorSample>(std::move(path));
  return p;
}

// The saver keeps its room from one write to the next: a long document, then short ones into the
// same package and another, each reads back as written, nothing of the one before in it.
TEST(ProjectSaver, EachWriteReadsBackAsItsOwnDocumentThoughTheRoomIsKept) {
  testing::ScratchFolder scratch;
  ProjectSaver saver;
  const ProjectPackage first{scratch.path() / "First.recproj"};
  const ProjectPackage second{scratch.path() / "Second.recproj"};
  const std::vector<std::pair<ProjectPackage, DemoProject>> writes = {
      {first, projectWithSamples(3 * JSONWriter::kManyElements, "long")},
      {second, projectWithSamples(2, "short")},
      {first, projectWithSamples(JSONWriter::kManyElements + 3, "shorter")},
  };
  for (const auto& [package, project] : writes) {
    std::promise<ProjectSaver::Result> written;
    saver.save(package, project, [&](ProjectSaver::Result result) { written.set_value(std::move(result)); });
    ASSERT_TRUE(written.get_future().get());
    std::promise<std::expected<DemoProject, ProjectPackageError>> opened;
    saver.async([&, package = package] { opened.set_value(package.load(saver.workspace())); });
    auto loaded = opened.get_future().get();
    ASSERT_TRUE(loaded);
    DemoProject expected = project;
    expected.modifiedAt = loaded->modifiedAt;
    expected.createdAt = loaded->createdAt;
    EXPECT_TRUE(*loaded == expected) << project.name;
  }
}

}  // namespace
}  // namespace vx
