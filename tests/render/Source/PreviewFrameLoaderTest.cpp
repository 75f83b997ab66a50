#include "render/Source/PreviewFrameLoader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "render/Analysis/PersonMatte.h"
#include "tests/render/Source/SourceFixtures.h"
#include "tests/support/GeneratedMovies.h"
#include "tests/support/SyntheticMedia.h"

namespace vx {
namespace {

using namespace std::chrono_literals;

// Long enough for any machine; the tests never wait this long when the code is right.
constexpr auto kPatience = 60s;

// A gate that decodes wait at while the test holds it shut.
class Gate {
 public:
  void close() {
    std::lock_guard lock(mutex_);
    open_ = false;
  }
  void open() {
    std::lock_guard lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }
  void pass() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return open_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool open_ = true;
};

// A movie whose exact frames and key frames (one every second) are made up; every ask is logged.
class FakeSource final : public FrameSource {
 public:
  std::expected<std::shared_ptr<const PixelBuffer>, ExportError> frame(double seconds) override {
    {
      std::lock_guard lock(mutex_);
      cancelsAtAsk_.push_back(cancels_);
    }
    note(exactAsks_, seconds);
    exactGate.pass();
    if (failing) return std::unexpected(ExportError::readerFailed("broken"));
    return picture();
  }
  void cancel() override {
    std::lock_guard lock(mutex_);
    ++cancels_;
    changed_.notify_all();
  }
  TimedPicture keyFramePicture(double seconds) override {
    note(keyFrameAsks_, seconds);
    keyFrameGate.pass();
    return {picture(), std::floor(seconds)};
  }
  // The key frame of the whole second before a time is kept once the test says so.
  std::optional<TimedPicture> keptKeyFramePicture(double seconds) override {
    std::lock_guard lock(mutex_);
    if (std::find(keptSeconds_.begin(), keptSeconds_.end(), std::floor(seconds)) == keptSeconds_.end())
      return std::nullopt;
    return TimedPicture{picture(), std::floor(seconds)};
  }
  void keepKeyFrame(double second) {
    std::lock_guard lock(mutex_);
    keptSeconds_.push_back(second);
  }
  void keepKeyFramesNear(double seconds) override { note(nearAsks_, seconds); }
  std::vector<double> nearAsks() const {
    std::lock_guard lock(mutex_);
    return nearAsks_;
  }

  std::vector<double> exactAsks() const {
    std::lock_guard lock(mutex_);
    return exactAsks_;
  }
  std::vector<double> keyFrameAsks() const {
    std::lock_guard lock(mutex_);
    return keyFrameAsks_;
  }
  int cancels() const {
    std::lock_guard lock(mutex_);
    return cancels_;
  }
  // For each exact ask, how many cancels came before it.
  std::vector<int> cancelsAtAsk() const {
    std::lock_guard lock(mutex_);
    return cancelsAtAsk_;
  }
  // Waits until `count` exact asks have come.
  bool awaitExactAsks(std::size_t count) {
    return await([&] { return exactAsks_.size() >= count; });
  }
  bool awaitKeyFrameAsks(std::size_t count) {
    return await([&] { return keyFrameAsks_.size() >= count; });
  }
  bool awaitCancels(int count) {
    return await([&] { return cancels_ >= count; });
  }

  Gate exactGate;
  Gate keyFrameGate;
  std::atomic<bool> failing = false;

 private:
  static std::shared_ptr<const PixelBuffer> picture() {
    return std::make_shared<PixelBuffer>(PixelBuffer::make(4, 4));
  }
  void note(std::vector<double>& list, double seconds) {
    std::lock_guard lock(mutex_);
    list.push_back(seconds);
    changed_.notify_all();
  }
  template <typename Predicate>
  bool await(Predicate done) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, kPatience, done);
  }

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<double> exactAsks_;
  std::vector<double> keyFrameAsks_;
  std::vector<int> cancelsAtAsk_;
  std::vector<double> keptSeconds_;
  std::vector<double> nearAsks_;
  int cancels_ = 0;
};

class FakeMatte final : public PersonMatte {
 public:
  std::shared_ptr<const MatteBuffer> matte(const std::shared_ptr<const PixelBuffer>& frame) override {
    if (!frame) return nullptr;
    calls.fetch_add(1);
    return std::make_shared<MatteBuffer>(MatteBuffer{.format = MatteBuffer::Format::oneComponent8,
                                                     .width = frame->width,
                                                     .height = frame->height,
                                                     .bytesPerRow = frame->width,
                                                     .bytes = {}});
  }
  std::atomic<int> calls = 0;
};

// Counts publications and lets the test wait for them.
class Publications {
 public:
  std::function<void()> callback() {
    return [this] {
      std::lock_guard lock(mutex_);
      ++count_;
      changed_.notify_all();
    };
  }
  bool await(int count) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, kPatience, [&] { return count_ >= count; });
  }
  int count() {
    std::lock_guard lock(mutex_);
    return count_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int count_ = 0;
};

class PreviewFrameLoaderTest : public ::testing::Test {
 protected:
  std::unique_ptr<PreviewFrameLoader> makeLoader(bool withCamera,
                                                 std::chrono::milliseconds wait = kPatience / 2) {
    auto loader = std::make_unique<PreviewFrameLoader>(screen_, withCamera ? camera_ : nullptr, wait);
    loader->setOnFrame(published_.callback());
    return loader;
  }
  // Queues a job after the decode now running; the sources' cancel counts tell when it has run.
  static void settle(PreviewFrameLoader& loader) { loader.cancel(); }
  // Waits until the newest frame answers `time`.
  static bool awaitLatest(PreviewFrameLoader& loader, double time) {
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (std::chrono::steady_clock::now() < deadline) {
      if (auto frame = loader.latestFrame(); frame && frame->time == time) return true;
      std::this_thread::sleep_for(1ms);
    }
    return false;
  }

  std::shared_ptr<FakeSource> screen_ = std::make_shared<FakeSource>();
  std::shared_ptr<FakeSource> camera_ = std::make_shared<FakeSource>();
  Publications published_;
};

TEST_F(PreviewFrameLoaderTest, DecodesOnlyTheNewestOfTheRequestsThatCameDuringADecode) {
  auto loader = makeLoader(false);
  screen_->exactGate.close();
  loader->request(1, 1, true);
  ASSERT_TRUE(screen_->awaitExactAsks(1));
  loader->request(2, 2, true);
  loader->request(3, 3, true);
  screen_->exactGate.open();
  ASSERT_TRUE(published_.await(2));
  settle(*loader);
  ASSERT_TRUE(screen_->awaitCancels(1));
  EXPECT_EQ(screen_->exactAsks(), (std::vector<double>{1, 3}));
  EXPECT_EQ(loader->latestFrame()->time, 3);
  EXPECT_EQ(published_.count(), 2);
}

TEST_F(PreviewFrameLoaderTest, SkipsRequestsForFramesAlreadyShownOrComing) {
  auto loader = makeLoader(false);
  loader->request(5, 5, true);
  ASSERT_TRUE(published_.await(1));
  // Shown exactly: neither kind of request for it decodes again.
  loader->request(5, 5, false);
  loader->request(5, 5, true);

  // In flight (approximately): even an exact request for it is dropped.
  screen_->keyFrameGate.close();
  loader->request(7, 7.2, false);
  ASSERT_TRUE(screen_->awaitKeyFrameAsks(1));
  loader->request(7, 7.2, true);
  // Waiting (exactly): an approximate or an equal request for it adds nothing.
  loader->request(8, 8, true);
  loader->request(8, 8, false);
  loader->request(8, 8, true);
  screen_->keyFrameGate.open();
  ASSERT_TRUE(published_.await(3));
  settle(*loader);
  ASSERT_TRUE(screen_->awaitCancels(1));
  EXPECT_EQ(screen_->exactAsks(), (std::vector<double>{5, 8}));
  EXPECT_EQ(screen_->keyFrameAsks(), (std::vector<double>{7.2}));
  EXPECT_EQ(published_.count(), 3);
}

// Playing: the frames ahead are decoded in order after the paused playhead's request, kept apart
// from the latest frame until taken; the playhead paused on a frame taken needs no decode; a drop
// forgets them, even one being decoded then.
TEST_F(PreviewFrameLoaderTest, FramesAheadAreDecodedInOrderAndKeptUntilTaken) {
  auto loader = makeLoader(false);
  screen_->exactGate.close();
  loader->request(1, 1, true);
  ASSERT_TRUE(screen_->awaitExactAsks(1));
  loader->requestAhead(2, 2.5);
  loader->requestAhead(3, 3.5);
  loader->requestAhead(2, 2.5);
  loader->request(9, 9, true);
  screen_->exactGate.open();
  ASSERT_TRUE(published_.await(4));
  EXPECT_EQ(screen_->exactAsks(), (std::vector<double>{1, 9, 2.5, 3.5}));
  EXPECT_EQ(loader->latestFrame()->time, 9);
  EXPECT_FALSE(loader->takeAhead(4));
  const auto third = loader->takeAhead(3);
  ASSERT_TRUE(third);
  EXPECT_EQ(third->sourceTime, 3.5);
  EXPECT_FALSE(loader->takeAhead(3)) << "taken once";
  ASSERT_TRUE(loader->takeAhead(2));

  // Paused on a frame taken: it answers at once.
  loader->request(3, 3.5, true);
  EXPECT_EQ(loader->latestFrame()->time, 3);
  EXPECT_EQ(published_.count(), 5);

  // Dropped while being decoded: not kept. Once dropped, the frames taken answer nothing.
  screen_->exactGate.close();
  loader->requestAhead(6, 6);
  ASSERT_TRUE(screen_->awaitExactAsks(5));
  loader->dropAhead();
  screen_->exactGate.open();
  settle(*loader);
  ASSERT_TRUE(screen_->awaitCancels(1));
  EXPECT_FALSE(loader->takeAhead(6));
  loader->request(2, 2.5, true);
  ASSERT_TRUE(awaitLatest(*loader, 2));
  EXPECT_EQ(screen_->exactAsks(), (std::vector<double>{1, 9, 2.5, 3.5, 6, 2.5}));
}

// A scrub near a key-frame picture the source keeps is answered before request() returns, with no
// decode and no callback; an exact request is still decoded.
TEST_F(PreviewFrameLoaderTest, AnApproximateRequestAKeptPictureAnswersIsPublishedAtOnce) {
  auto loader = makeLoader(false);
  screen_->keepKeyFrame(2);
  loader->request(2.4, 2.4, false);
  const auto frame = loader->latestFrame();
  ASSERT_TRUE(frame && frame->screen);
  EXPECT_EQ(frame->time, 2.4);
  EXPECT_EQ(frame->sourceTime, 2);
  EXPECT_FALSE(frame->isExact);
  loader->request(2.4, 2.4, true);
  ASSERT_TRUE(published_.await(1));
  settle(*loader);
  ASSERT_TRUE(screen_->awaitCancels(1));
  EXPECT_TRUE(screen_->keyFrameAsks().empty());
  EXPECT_EQ(screen_->nearAsks(), (std::vector<double>{2.4})) << "the scrub's neighbours are asked for";
  EXPECT_EQ(screen_->exactAsks(), (std::vector<double>{2.4}));
  EXPECT_TRUE(loader->latestFrame()->isExact);
  EXPECT_EQ(published_.count(), 1);
}

// Readying a scrub asks both sources for the key frames beside the playhead, the camera's at its
// own time, and decodes nothing itself.
TEST_F(PreviewFrameLoaderTest, ReadyingAScrubAsksBothSourcesForTheirNeighbours) {
  auto loader = makeLoader(true);
  loader->setCameraOffset(0.5);
  loader->prepareScrub(2.4);
  EXPECT_EQ(screen_->nearAsks(), (std::vector<double>{2.4}));
  EXPECT_EQ(camera_->nearAsks(), (std::vector<double>{1.9}));
  EXPECT_TRUE(screen_->exactAsks().empty());
  EXPECT_TRUE(screen_->keyFrameAsks().empty());
  EXPECT_FALSE(loader->latestFrame());
}

TEST_F(PreviewFrameLoaderTest, ADecodeOfAnEarlierRequestNeverReplacesAKeptAnswer) {
  auto loader = makeLoader(false);
  screen_->keyFrameGate.close();
  loader->request(1.2, 1.2, false);
  ASSERT_TRUE(screen_->awaitKeyFrameAsks(1));
  screen_->keepKeyFrame(3);
  loader->request(3.1, 3.1, false);
  EXPECT_EQ(loader->latestFrame()->time, 3.1);
  screen_->keyFrameGate.open();
  settle(*loader);
  ASSERT_TRUE(screen_->awaitCancels(1));
  EXPECT_EQ(loader->latestFrame()->time, 3.1);
  EXPECT_EQ(published_.count(), 0);
  // The kept answer and the decoded picture both ask for their neighbours.
  EXPECT_EQ(screen_->nearAsks(), (std::vector<double>{3.1, 1.2}));
}

// With a camera, both pictures must be kept, and a person matte (slow to make) is never made on
// the caller's thread.
TEST_F(PreviewFrameLoaderTest, WithACameraAKeptAnswerNeedsBothPicturesAndNoMatte) {
  struct Case {
    bool cameraKept;
    bool matte;
    bool atOnce;
  };
  for (const Case c : {Case{true, false, true}, Case{false, false, false}, Case{true, true, false}}) {
    screen_ = std::make_shared<FakeSource>();
    camera_ = std::make_shared<FakeSource>();
    auto loader = makeLoader(true);
    if (c.matte) loader->setMatte(std::make_shared<FakeMatte>());
    loader->setCameraOffset(1);
    screen_->keepKeyFrame(2);
    if (c.cameraKept) camera_->keepKeyFrame(1);
    loader->request(2.5, 2.5, false);
    const auto frame = loader->latestFrame();
    EXPECT_EQ(frame.has_value(), c.atOnce) << c.cameraKept << c.matte;
    if (frame) {
      EXPECT_TRUE(frame->camera) << c.cameraKept << c.matte;
    }
    settle(*loader);
    ASSERT_TRUE(screen_->awaitCancels(1));
  }
}

TEST_F(PreviewFrameLoaderTest, DecodesExactlyWhatWasShownApproximately) {
  auto loader = makeLoader(false);
  loader->request(4, 4.6, false);
  ASSERT_TRUE(published_.await(1));
  EXPECT_FALSE(loader->latestFrame()->isExact);
  loader->request(4, 4.6, true);
  ASSERT_TRUE(published_.await(2));
  const auto frame = loader->latestFrame();
  EXPECT_TRUE(frame->isExact);
  EXPECT_EQ(frame->sourceTime, 4.6);
  EXPECT_EQ(screen_->exactAsks(), (std::vector<double>{4.6}));
}

TEST_F(PreviewFrameLoaderTest, AnExactRequestFromTheCallbackOfItsApproximateFrameIsDecoded) {
  auto loader = makeLoader(false);
  auto count = published_.callback();
  loader->setOnFrame([&, count] {
    count();
    if (!loader->latestFrame()->isExact) loader->request(4, 4.6, true);
  });
  loader->request(4, 4.6, false);
  ASSERT_TRUE(published_.await(2));
  EXPECT_TRUE(loader->latestFrame()->isExact);
  EXPECT_EQ(screen_->exactAsks(), (std::vector<double>{4.6}));
}

TEST_F(PreviewFrameLoaderTest, AnApproximateFrameCarriesTheKeyFramesOwnTime) {
  auto loader = makeLoader(false);
  loader->request(10, 1.7, false);
  ASSERT_TRUE(published_.await(1));
  const auto frame = loader->latestFrame();
  EXPECT_EQ(frame->time, 10);
  EXPECT_EQ(frame->sourceTime, 1.0) << "covers must follow the picture, not the time asked for";
  EXPECT_FALSE(frame->isExact);
}

TEST_F(PreviewFrameLoaderTest, AStuckKeyFrameDecodeFallsBackAndHoldsNothingUp) {
  auto loader = makeLoader(false, 50ms);
  screen_->keyFrameGate.close();
  loader->request(1, 1, false);
  ASSERT_TRUE(published_.await(1));
  EXPECT_TRUE(loader->latestFrame()->isExact);
  // The stuck decode still runs: scrubbing on decodes exactly without asking for key frames.
  loader->request(2, 2, false);
  loader->request(3, 3, false);
  ASSERT_TRUE(published_.await(2));
  settle(*loader);
  ASSERT_TRUE(screen_->awaitCancels(1));
  // (On a busy machine the worker may take up the first ask only now.)
  ASSERT_TRUE(screen_->awaitKeyFrameAsks(1));
  EXPECT_EQ(screen_->keyFrameAsks(), (std::vector<double>{1}));
  EXPECT_EQ(loader->latestFrame()->time, screen_->exactAsks().back());
  screen_->keyFrameGate.open();
  // Once it is done, key frames are asked for again.
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  for (int n = 20; screen_->keyFrameAsks().size() < 2 && std::chrono::steady_clock::now() < deadline; ++n) {
    loader->request(n, n, false);
    std::this_thread::sleep_for(10ms);
  }
  EXPECT_GE(screen_->keyFrameAsks().size(), 2u);
}

TEST_F(PreviewFrameLoaderTest, GoesAwayWithoutWaitingForAStuckKeyFrameDecode) {
  auto loader = makeLoader(false, 50ms);
  screen_->keyFrameGate.close();
  loader->request(1, 1, false);
  ASSERT_TRUE(published_.await(1));
  ASSERT_TRUE(screen_->awaitKeyFrameAsks(1));
  auto gone = std::async(std::launch::async, [&] { loader.reset(); });
  EXPECT_EQ(gone.wait_for(kPatience), std::future_status::ready);
  // The decode ends later, with the source it holds still alive.
  screen_->keyFrameGate.open();
  gone.wait();
}

TEST_F(PreviewFrameLoaderTest, ReadsTheCameraAtTheOffsetTimeWithItsMatte) {
  auto loader = makeLoader(true);
  auto matte = std::make_shared<FakeMatte>();
  loader->setMatte(matte);
  loader->setCameraOffset(2);
  loader->request(1, 1, true);
  ASSERT_TRUE(published_.await(1));
  loader->setCameraOffset(0.5);
  loader->request(2, 1.75, true);
  ASSERT_TRUE(published_.await(2));
  loader->request(3, 3.4, false);
  ASSERT_TRUE(published_.await(3));
  EXPECT_EQ(camera_->exactAsks(), (std::vector<double>{0, 1.25}));
  EXPECT_EQ(camera_->keyFrameAsks(), (std::vector<double>{2.9}));
  const auto frame = loader->latestFrame();
  EXPECT_TRUE(frame->camera);
  EXPECT_TRUE(frame->cameraMatte);
  EXPECT_EQ(matte->calls.load(), 3);
}

// A scrub's picture waits for the slower of the two key frames: the camera's is asked for while the
// screen's is still being decoded.
TEST_F(PreviewFrameLoaderTest, TheCamerasKeyFrameDecodesBesideTheScreens) {
  auto loader = makeLoader(true);
  screen_->keyFrameGate.close();
  loader->request(1, 1.5, false);
  ASSERT_TRUE(screen_->awaitKeyFrameAsks(1));
  EXPECT_TRUE(camera_->awaitKeyFrameAsks(1)) << "the camera waited for the screen's decode";
  EXPECT_EQ(published_.count(), 0);
  screen_->keyFrameGate.open();
  ASSERT_TRUE(published_.await(1));
  const auto frame = loader->latestFrame();
  EXPECT_FALSE(frame->isExact);
  EXPECT_TRUE(frame->camera);
  EXPECT_EQ(camera_->keyFrameAsks(), (std::vector<double>{1.5}));
}

TEST_F(PreviewFrameLoaderTest, WithoutACameraFramesHaveNoCameraOrMatte) {
  auto loader = makeLoader(false);
  auto matte = std::make_shared<FakeMatte>();
  loader->setMatte(matte);
  loader->request(1, 1, true);
  loader->request(1, 1, false);
  ASSERT_TRUE(published_.await(1));
  const auto frame = loader->latestFrame();
  EXPECT_TRUE(frame->screen);
  EXPECT_FALSE(frame->camera);
  EXPECT_FALSE(frame->cameraMatte);
  EXPECT_EQ(matte->calls.load(), 0);
}

TEST_F(PreviewFrameLoaderTest, AFailedDecodePublishesNothing) {
  auto loader = makeLoader(false);
  loader->request(1, 1, true);
  ASSERT_TRUE(published_.await(1));
  screen_->failing = true;
  loader->request(2, 2, true);
  ASSERT_TRUE(screen_->awaitExactAsks(2));
  settle(*loader);
  ASSERT_TRUE(screen_->awaitCancels(1));
  EXPECT_EQ(published_.count(), 1);
  EXPECT_EQ(loader->latestFrame()->time, 1);
}

TEST_F(PreviewFrameLoaderTest, CancelStopsBothSourcesAfterTheDecodeInProgress) {
  auto loader = makeLoader(true);
  screen_->exactGate.close();
  loader->request(1, 1, true);
  ASSERT_TRUE(screen_->awaitExactAsks(1));
  loader->request(2, 2, true);
  loader->cancel();
  EXPECT_EQ(screen_->cancels(), 0);
  screen_->exactGate.open();
  ASSERT_TRUE(screen_->awaitCancels(1));
  ASSERT_TRUE(camera_->awaitCancels(1));
  EXPECT_EQ(screen_->exactAsks(), (std::vector<double>{1})) << "the waiting request was dropped";
  EXPECT_EQ(loader->latestFrame()->time, 1);
}

TEST_F(PreviewFrameLoaderTest, ARequestAfterCancelIsDecodedWithStoppedReaders) {
  auto loader = makeLoader(true);
  screen_->exactGate.close();
  loader->request(1, 1, true);
  ASSERT_TRUE(screen_->awaitExactAsks(1));
  loader->cancel();
  loader->request(2, 2, true);  // taken by the drain that is still running
  screen_->exactGate.open();
  ASSERT_TRUE(published_.await(2));
  EXPECT_EQ(screen_->cancelsAtAsk(), (std::vector<int>{0, 1}));
  EXPECT_EQ(camera_->cancelsAtAsk(), (std::vector<int>{0, 1}));
}

TEST_F(PreviewFrameLoaderTest, SettingsChangedWhileDecodingAreSafe) {
  auto loader = makeLoader(true);
  std::atomic<bool> stop = false;
  Publications other;
  std::thread owner([&] {
    for (int i = 0; !stop; ++i) {
      loader->setCameraOffset(i % 2 == 0 ? 0.0 : 1.0);
      loader->setOnFrame(i % 2 == 0 ? published_.callback() : other.callback());
      loader->setMatte(i % 3 == 0 ? nullptr : std::make_shared<FakeMatte>());
    }
  });
  for (int i = 0; i < 50; ++i) loader->request(i, 2 + i, true);
  ASSERT_TRUE(awaitLatest(*loader, 49));
  stop = true;
  owner.join();
  for (double asked : camera_->exactAsks()) {
    const double offset = asked - std::floor(asked);
    EXPECT_EQ(offset, 0.0) << asked;  // 2 + i − 0 or 2 + i − 1: whole either way
  }
  EXPECT_GE(published_.count() + other.count(), 1);
}

// Through the real movie reader.
class PreviewFrameLoaderMovieTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = new std::filesystem::path(testing::makeTestFolder("preview-frame-loader"));
    ASSERT_TRUE(testing::makeCountingMovie(*folder_ / "counting.mov"));
  }
  static void TearDownTestSuite() {
    std::filesystem::remove_all(*folder_);
    delete folder_;
  }

  std::shared_ptr<VideoFrameSource> open() {
    return std::shared_ptr<VideoFrameSource>(testing::openLogged(*folder_ / "counting.mov", log_));
  }
  // The frame published after `count` publications.
  std::optional<PreviewFrameLoader::Frame> published(PreviewFrameLoader& loader, int count) {
    if (!published_.await(count)) return std::nullopt;
    return loader.latestFrame();
  }

  static std::filesystem::path* folder_;
  std::shared_ptr<testing::ReaderLog> log_ = std::make_shared<testing::ReaderLog>();
  Publications published_;
};

std::filesystem::path* PreviewFrameLoaderMovieTest::folder_ = nullptr;

TEST_F(PreviewFrameLoaderMovieTest, PublishesExactFramesAndKeyFramePicturesWhileScrubbing) {
  PreviewFrameLoader loader(open(), open());
  loader.setOnFrame(published_.callback());
  loader.setCameraOffset(0.5);
  loader.request(0.5, 0.5, true);
  auto exact = published(loader, 1);
  ASSERT_TRUE(exact && exact->screen && exact->camera);
  EXPECT_EQ(testing::frameNumber(*exact->screen), 15);
  EXPECT_EQ(testing::frameNumber(*exact->camera), 0);

  loader.request(1.3, 1.3, false);
  auto scrubbed = published(loader, 2);
  ASSERT_TRUE(scrubbed && scrubbed->screen);
  EXPECT_FALSE(scrubbed->isExact);
  EXPECT_NEAR(scrubbed->sourceTime, 1.0, 1e-6);
  EXPECT_EQ(testing::frameNumber(*scrubbed->screen), 30);

  loader.request(1.3, 1.3, true);
  auto settled = published(loader, 3);
  ASSERT_TRUE(settled && settled->screen);
  EXPECT_TRUE(settled->isExact);
  EXPECT_EQ(testing::frameNumber(*settled->screen), 39);
}

TEST_F(PreviewFrameLoaderMovieTest, StartsFreshReadersAfterCancel) {
  PreviewFrameLoader loader(open());
  loader.setOnFrame(published_.callback());
  loader.request(1.0, 1.0, true);
  ASSERT_TRUE(published(loader, 1));
  loader.cancel();
  loader.request(1.1, 1.1, true);
  auto after = published(loader, 2);
  ASSERT_TRUE(after && after->screen);
  EXPECT_EQ(testing::frameNumber(*after->screen), 33);
  ASSERT_EQ(log_->starts.size(), 2u);
  EXPECT_NEAR(log_->starts[1], 1.05, 1e-9);
}

TEST_F(PreviewFrameLoaderMovieTest, PlaysForwardWithOneReader) {
  PreviewFrameLoader loader(open());
  loader.setOnFrame(published_.callback());
  for (int n = 0; n < 30; ++n) {
    loader.request(n / 30.0, n / 30.0, true);
    auto frame = published(loader, n + 1);
    ASSERT_TRUE(frame && frame->screen);
    EXPECT_EQ(testing::frameNumber(*frame->screen), n);
  }
  EXPECT_EQ(log_->starts.size(), 1u);
}

}  // namespace
}  // namespace vx
