#pragma once
// Video frame sources over the real movie reader, with a log of where each of their readers started.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "render/Source/VideoFrameSource.h"

namespace vx::testing {

// Where each reader of a source started, seen from around the real reader.
struct ReaderLog {
  std::vector<double> starts;
};

class LoggingReader final : public VideoTrackReader {
 public:
  LoggingReader(std::unique_ptr<VideoTrackReader> inner, std::shared_ptr<ReaderLog> log)
      : inner_(std::move(inner)), log_(std::move(log)) {}
  const VideoTrackInfo& info() const override { return inner_->info(); }
  std::expected<void, MediaError> start(double seconds) override {
    log_->starts.push_back(seconds);
    return inner_->start(seconds);
  }
  std::expected<void, MediaError> startAtKeyFrame(double seconds) override {
    return inner_->startAtKeyFrame(seconds);
  }
  std::unique_ptr<DecodedVideoFrame> next() override { return inner_->next(); }
  void cancel() override { inner_->cancel(); }
  void skipUnshownBefore(double seconds) override { inner_->skipUnshownBefore(seconds); }
  double keyFrameTime(double seconds) const override { return inner_->keyFrameTime(seconds); }
  KeyFrameIndex keyFrameIndex() const override { return inner_->keyFrameIndex(); }
  std::expected<void, MediaError> convert(const DecodedVideoFrame& frame, PixelBuffer& into) override {
    return inner_->convert(frame, into);
  }

 private:
  std::unique_ptr<VideoTrackReader> inner_;
  std::shared_ptr<ReaderLog> log_;
};

// A source of the movie at `path` whose readers log their starts into `log`.
inline std::unique_ptr<VideoFrameSource> openLogged(const std::filesystem::path& path,
                                                    const std::shared_ptr<ReaderLog>& log) {
  auto source = VideoFrameSource::open(
      path,
      [log](const std::filesystem::path& p,
            VideoTrackReader::Use use) -> std::expected<std::unique_ptr<VideoTrackReader>, MediaError> {
        auto reader = VideoTrackReader::open(p, use);
        if (!reader) return std::unexpected(reader.error());
        return std::make_unique<LoggingReader>(std::move(*reader), log);
      });
  EXPECT_TRUE(source) << source.error().message();
  return source ? std::move(*source) : nullptr;
}

}  // namespace vx::testing
