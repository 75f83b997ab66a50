#pragma once
// Movie writers for tests of the segment logic: a fake that records what it is handed, and a
// wrapper around a real writer that waits for its inputs instead of letting frames drop.

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/dispatch/SerialQueue.h"
#include "platform/media/MovieWriter.h"

namespace vx::testing {

// What the fakes made by one FakeWriterFactory were given, by file name.
struct FakeMovieLog {
  struct Movie {
    std::string fileName;
    std::optional<MediaTime> session;
    std::vector<MediaTime> video;
    // The picture of each frame, in order.
    std::vector<std::shared_ptr<const PixelBuffer>> pictures;
    std::vector<MediaTime> audio;
    // Frames of each audio sample, in order.
    std::vector<std::size_t> audioFrames;
    std::optional<MediaTime> end;
    bool audioInput = false;
    bool cancelled = false;
  };
  std::mutex mutex;
  std::vector<Movie> movies;

  template <class F>
  auto with(const std::string& fileName, F f) {
    std::lock_guard lock(mutex);
    for (auto& m : movies)
      if (m.fileName == fileName) return f(m);
    Movie made;
    made.fileName = fileName;
    movies.push_back(std::move(made));
    return f(movies.back());
  }
  std::optional<Movie> movie(const std::string& fileName) {
    std::lock_guard lock(mutex);
    for (auto& m : movies)
      if (m.fileName == fileName) return m;
    return std::nullopt;
  }
};

class FakeMovieWriter final : public MovieWriter {
 public:
  // `videoRoom`, when given, is how many more frames the writer takes (negative: any number), as
  // an encoder whose queue fills refuses frames.
  FakeMovieWriter(std::filesystem::path path, std::shared_ptr<FakeMovieLog> log, SerialQueue& completions,
                  bool failsToFinish, std::shared_ptr<std::atomic<std::int64_t>> videoRoom = nullptr)
      : path_(std::move(path)),
        log_(std::move(log)),
        completions_(completions),
        failsToFinish_(failsToFinish),
        videoRoom_(std::move(videoRoom)) {}

  const std::filesystem::path& outputPath() const override { return path_; }
  Status status() const override { return status_; }
  std::optional<MediaError> error() const override { return std::nullopt; }
  std::expected<void, MediaError> addVideoInput(const VideoSettings&) override { return {}; }
  std::expected<void, MediaError> addAudioInput(const AudioSettings&) override {
    log([](auto& m) { m.audioInput = true; });
    audioInput_ = true;
    return {};
  }
  bool hasAudioInput() const override { return audioInput_; }
  std::expected<void, MediaError> startWriting() override {
    std::ofstream(path_) << "fake";
    status_ = Status::writing;
    return {};
  }
  void startSession(MediaTime start) override {
    log([&](auto& m) { m.session = start; });
  }
  bool isReadyForVideo() const override { return status_ == Status::writing && (!videoRoom_ || *videoRoom_ != 0); }
  bool isReadyForAudio() const override { return status_ == Status::writing; }
  bool appendVideo(const VideoSample& s) override {
    if (videoRoom_ && *videoRoom_ == 0) return false;
    if (videoRoom_ && *videoRoom_ > 0) --*videoRoom_;
    log([&](auto& m) {
      m.video.push_back(s.presentationTime);
      m.pictures.push_back(s.image);
    });
    ++framesOnDisk_;
    return true;
  }
  // Each frame is on the "disk" as it is taken.
  std::int64_t videoFramesOnDisk() const override { return framesOnDisk_; }
  bool appendAudio(const AudioSample& s) override {
    log([&](auto& m) {
      m.audio.push_back(s.presentationTime);
      m.audioFrames.push_back(s.audio ? s.audio->frameCount() : 0);
    });
    return true;
  }
  void finishWriting(MediaTime end, std::function<void(Status)> done) override {
    log([&](auto& m) { m.end = end; });
    status_ = failsToFinish_ ? Status::failed : Status::completed;
    completions_.async([done = std::move(done), s = status_.load()] { done(s); });
  }
  void cancelWriting() override {
    status_ = Status::cancelled;
    log([](auto& m) { m.cancelled = true; });
  }

 private:
  template <class F>
  void log(F f) {
    log_->with(path_.filename().string(), f);
  }

  std::filesystem::path path_;
  std::shared_ptr<FakeMovieLog> log_;
  SerialQueue& completions_;
  bool failsToFinish_;
  bool audioInput_ = false;
  std::atomic<Status> status_{Status::unknown};
  std::shared_ptr<std::atomic<std::int64_t>> videoRoom_;
  std::atomic<std::int64_t> framesOnDisk_{0};
};

// Makes fakes; files named in `refuse` fail to be made (each name as often as it is listed), those
// in `failToFinish` never complete.
struct FakeWriterFactory {
  std::shared_ptr<FakeMovieLog> log = std::make_shared<FakeMovieLog>();
  struct Refusals {
    std::mutex mutex;
    std::multiset<std::string> names;
  };
  std::shared_ptr<Refusals> refuse = std::make_shared<Refusals>();
  std::set<std::string> failToFinish;
  std::shared_ptr<std::atomic<int>> made = std::make_shared<std::atomic<int>>(0);
  // How many more frames the writers take; negative: any number.
  std::shared_ptr<std::atomic<std::int64_t>> videoRoom = std::make_shared<std::atomic<std::int64_t>>(-1);
  std::shared_ptr<SerialQueue> completions = std::make_shared<SerialQueue>("com.vexmara.test.completions");

  MovieWriterFactory factory() const {
    return [*this](
               const std::filesystem::path& path) -> std::expected<std::unique_ptr<MovieWriter>, MediaError> {
      const std::string name = path.filename().string();
      {
        std::lock_guard lock(refuse->mutex);
        if (auto it = refuse->names.find(name); it != refuse->names.end()) {
          refuse->names.erase(it);
          return std::unexpected(MediaError(MediaError::Kind::fileFailed, name + " was not created"));
        }
      }
      ++*made;
      return std::make_unique<FakeMovieWriter>(path, log, *completions, failToFinish.contains(name), videoRoom);
    };
  }
};

// A real writer whose inputs are waited for, so that a test's burst of frames is never dropped.
// Given `notOnDisk`, it tells all frames but that many of the newest as on the disk while it writes,
// as a movie in fragments has them (the rest in the encoder and the open fragment).
class WaitingMovieWriter final : public MovieWriter {
 public:
  explicit WaitingMovieWriter(std::unique_ptr<MovieWriter> inner,
                              std::shared_ptr<std::atomic<std::int64_t>> notOnDisk = nullptr)
      : inner_(std::move(inner)), notOnDisk_(std::move(notOnDisk)) {}

  static MovieWriterFactory factory(std::shared_ptr<std::atomic<std::int64_t>> notOnDisk = nullptr) {
    return [notOnDisk](
               const std::filesystem::path& path) -> std::expected<std::unique_ptr<MovieWriter>, MediaError> {
      auto inner = makeMovieWriter(path);
      if (!inner) return std::unexpected(inner.error());
      return std::make_unique<WaitingMovieWriter>(std::move(*inner), notOnDisk);
    };
  }

  const std::filesystem::path& outputPath() const override { return inner_->outputPath(); }
  Status status() const override { return inner_->status(); }
  std::optional<MediaError> error() const override { return inner_->error(); }
  std::expected<void, MediaError> addVideoInput(const VideoSettings& s) override {
    return inner_->addVideoInput(s);
  }
  std::expected<void, MediaError> addAudioInput(const AudioSettings& s) override {
    return inner_->addAudioInput(s);
  }
  bool hasAudioInput() const override { return inner_->hasAudioInput(); }
  std::expected<void, MediaError> startWriting() override { return inner_->startWriting(); }
  void startSession(MediaTime start) override { inner_->startSession(start); }
  bool isReadyForVideo() const override {
    return wait([&] { return inner_->isReadyForVideo(); });
  }
  bool isReadyForAudio() const override {
    return wait([&] { return inner_->isReadyForAudio(); });
  }
  bool appendVideo(const VideoSample& s) override {
    const bool taken = inner_->appendVideo(s);
    if (taken) ++framesTaken_;
    return taken;
  }
  bool appendAudio(const AudioSample& s) override { return inner_->appendAudio(s); }
  std::int64_t videoFramesOnDisk() const override {
    if (!notOnDisk_ || inner_->status() != Status::writing) return inner_->videoFramesOnDisk();
    return std::max<std::int64_t>(framesTaken_ - *notOnDisk_, 0);
  }
  void finishWriting(MediaTime end, std::function<void(Status)> done) override {
    inner_->finishWriting(end, std::move(done));
  }
  void cancelWriting() override { inner_->cancelWriting(); }

 private:
  bool wait(const std::function<bool()>& ready) const {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!ready()) {
      if (inner_->status() != Status::writing || std::chrono::steady_clock::now() > until) return false;
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
  }

  std::unique_ptr<MovieWriter> inner_;
  std::shared_ptr<std::atomic<std::int64_t>> notOnDisk_;
  std::atomic<std::int64_t> framesTaken_{0};
};

}  // namespace vx::testing
