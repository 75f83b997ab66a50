#include "capture/EngineScreenStream.h"

#include <unistd.h>

#include <optional>
#include <utility>

namespace vx {

namespace {

class EngineScreenStream final : public ScreenStreamPart {
 public:
  EngineScreenStream(ScreenStreamHost& host, const CaptureConfiguration& configuration, Desktop& desktop,
                     ScreenStream::Environment environment)
      : desktop_(desktop),
        stream_(host.sampleQueue(),
                ScreenStream::Callbacks{
                    .acceptsSamples = [&host] { return host.acceptsSamples(); },
                    .onError = [&host](const CaptureError& error) { host.sampleWriteFailed(error); },
                    .onLoss = [&host](const CaptureError& error) { host.streamStopped(error); },
                },
                std::move(environment)) {
    stream_.reset(configuration.fps);
  }

  void startMemoryPressureWatch() override { stream_.startMemoryPressureWatch(); }
  void stopMemoryPressureWatch() override { stream_.stopMemoryPressureWatch(); }

  std::expected<ScreenFilter, CaptureError> makeFilter(const CaptureTarget& target,
                                                       bool excludesOwnApp) override {
    auto filter =
        ScreenStream::makeFilter(desktop_, target, excludesOwnApp, static_cast<std::int32_t>(::getpid()));
    if (!filter) return std::unexpected(filter.error());
    filter_ = *filter;
    return ScreenFilter{filter->sourceRect, filter->scaleFactor, CaptureFrame{filter->captureFrame}};
  }

  std::expected<void, CaptureError> startStream(const ScreenStreamSettings& settings,
                                                std::shared_ptr<SegmentWriter> writer) override {
    if (!filter_) return std::unexpected(CaptureError::targetUnavailable());
    stream_.setSegmentWriter(std::move(writer));
    return stream_.open(settings, *filter_);
  }

  void startStillFrameTimer() override { stream_.startStillFrameTimer(); }
  void stopStillFrameTimer() override { stream_.stopStillFrameTimer(); }
  void resumeTiming() override { stream_.moveLastWrittenToNow(); }
  void fillTail() override { stream_.fillTail(); }
  void stopStream() override { stream_.close(); }

  Counts counts() const override {
    return {stream_.droppedFrames(), stream_.repeatedFrames(), stream_.memoryPressureEvents()};
  }

 private:
  Desktop& desktop_;
  std::optional<StreamFilter> filter_;
  ScreenStream stream_;
};

}  // namespace

std::unique_ptr<ScreenStreamPart> makeEngineScreenStream(ScreenStreamHost& host,
                                                         const CaptureConfiguration& configuration,
                                                         Desktop& desktop,
                                                         ScreenStream::Environment environment) {
  return std::make_unique<EngineScreenStream>(host, configuration, desktop, std::move(environment));
}

}  // namespace vx
