#include "render/GPU/BackgroundTextureCache.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>

#include "core/Project/BackgroundStyle.h"
#include "core/Project/ProjectPackage.h"
#include "platform/image/ImageEncoder.h"
#include "render/GPU/GLRenderer.h"
#include "tests/render/GPU/GPUFixture.h"

namespace vx {
namespace {

// Counts onReady calls from the background thread.
struct ReadySignal {
  std::mutex mutex;
  std::condition_variable changed;
  int calls = 0;
  std::function<void()> callback() {
    return [this] {
      std::lock_guard lock(mutex);
      ++calls;
      changed.notify_all();
    };
  }
  bool waitFor(int count) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, std::chrono::seconds(60), [&] { return calls >= count; });
  }
};

class BackgroundTextureCacheTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    auto made = GLRenderer::make();
    if (made) renderer = std::move(*made);
  }
  static void TearDownTestSuite() { renderer.reset(); }

  void SetUp() override {
    ASSERT_TRUE(renderer);
    folder = std::filesystem::temp_directory_path() / ("vexmara-backgrounds-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder / "assets");
    package.url = folder;
  }
  void TearDown() override { std::filesystem::remove_all(folder); }

  void writePicture(const std::string& name, int width, int height) {
    auto png = ImageEncoder::encodePNG(testing::solidPicture(width, height, {10, 20, 30, 255}));
    std::ofstream(folder / "assets" / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()));
  }

  static inline std::unique_ptr<GLRenderer> renderer;
  std::filesystem::path folder;
  ProjectPackage package;
};

TEST(BackgroundTextureCacheKey, BlurRadiiShareABucketInStepsOfAHalf) {
  struct Case {
    double blur;
    std::int64_t bucket;
  };
  for (const auto& c : {Case{0.2, 0}, Case{0.24, 0}, Case{0.25, 1}, Case{0.3, 1}, Case{0.5, 1}, Case{1.26, 3}, Case{-0.25, -1}}) {
    EXPECT_EQ(BackgroundTextureCache::key("/p.png", c.blur).blurBucket, c.bucket) << c.blur;
  }
  EXPECT_EQ(BackgroundTextureCache::key("/p.png", std::nan("")).blurBucket, 0);
}

TEST_F(BackgroundTextureCacheTest, APictureThatIsALinkOutOfThePackageIsNotDecoded) {
  writePicture("outside.png", 40, 20);
  std::filesystem::rename(folder / "assets" / "outside.png", folder / "outside.png");
  std::filesystem::create_symlink(folder / "outside.png", folder / "assets" / "wall.png");
  BackgroundTextureCache cache;
  EXPECT_FALSE(cache.texture(BackgroundStyle::image("wall.png", 0), package, *renderer));
}

TEST_F(BackgroundTextureCacheTest, BlockingRequestMakesOneTexturePerBucketAndEmptiesAtTheBound) {
  writePicture("wall.png", 40, 20);
  BackgroundTextureCache cache;
  auto first = cache.texture(BackgroundStyle::image("wall.png", 0.2), package, *renderer);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->width(), 40);
  EXPECT_EQ(cache.texture(BackgroundStyle::image("wall.png", 0.24), package, *renderer), first);
  EXPECT_EQ(cache.texture(BackgroundStyle::solid(RGBAColor::black()), package, *renderer), nullptr);
  for (int bucket = 1; bucket < 7; ++bucket) {
    ASSERT_TRUE(cache.texture(BackgroundStyle::image("wall.png", bucket * 0.5 + 2), package, *renderer));
  }
  EXPECT_EQ(cache.count(), 7u);
  ASSERT_TRUE(cache.texture(BackgroundStyle::image("wall.png", 40), package, *renderer));
  EXPECT_EQ(cache.count(), 1u);
}

TEST_F(BackgroundTextureCacheTest, NonBlockingRequestBuildsOnceThenUploadsOnTheRenderersThread) {
  writePicture("wall.png", 40, 20);
  BackgroundTextureCache cache;
  ReadySignal ready;
  const auto style = BackgroundStyle::image("wall.png", 3);
  EXPECT_EQ(cache.textureIfReady(style, package, *renderer, ready.callback()), nullptr);
  // Asked again while it builds (or, on a fast machine, once it has built): no second build starts,
  // which the count of ready signals below shows.
  (void)cache.textureIfReady(style, package, *renderer, ready.callback());
  ASSERT_TRUE(ready.waitFor(1));
  auto made = cache.textureIfReady(style, package, *renderer, ready.callback());
  ASSERT_TRUE(made);
  // Another blur of the same file falls back on the texture last shown while it builds.
  EXPECT_EQ(cache.textureIfReady(BackgroundStyle::image("wall.png", 9), package, *renderer, ready.callback()), made);
  ASSERT_TRUE(ready.waitFor(2));
  EXPECT_EQ(ready.calls, 2) << "one build per key";
}

TEST_F(BackgroundTextureCacheTest, MissingOrBrokenFileIsRememberedAndNeverSignalsReady) {
  std::ofstream(folder / "assets" / "broken.png") << "not a picture";
  BackgroundTextureCache cache;
  ReadySignal ready;
  for (const char* name : {"missing.png", "broken.png"}) {
    const auto style = BackgroundStyle::image(name, 0);
    EXPECT_EQ(cache.texture(style, package, *renderer), nullptr);
  }
  const auto style = BackgroundStyle::image("broken.png", 4);
  EXPECT_EQ(cache.textureIfReady(style, package, *renderer, ready.callback()), nullptr);
  // The failed build is remembered: the next requests start nothing.
  cache.texture(BackgroundStyle::image("broken.png", 4), package, *renderer);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(cache.textureIfReady(style, package, *renderer, ready.callback()), nullptr);
  EXPECT_EQ(ready.calls, 0);

  // Until the project changes: then a repaired file is read again.
  writePicture("broken.png", 8, 8);
  cache.clear();
  EXPECT_TRUE(cache.texture(style, package, *renderer));
}

}  // namespace
}  // namespace vx
