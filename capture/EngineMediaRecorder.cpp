#include "capture/EngineMediaRecorder.h"

#include <utility>

namespace vx {

namespace {

class EngineMediaRecorder final : public MediaRecorderPart {
 public:
  EngineMediaRecorder(const std::filesystem::path& folder, MediaRecorder::Platform platform)
      : recorder_(folder, std::move(platform)) {}

  std::expected<void, CaptureError> start(bool microphone, bool camera,
                                          const std::optional<std::string>& cameraDeviceID,
                                          const std::optional<std::string>& microphoneDeviceID,
                                          bool cleansVoice) override {
    return recorder_.start(microphone, camera, cameraDeviceID, microphoneDeviceID, cleansVoice);
  }
  void pause() override { recorder_.pause(); }
  void resume() override { recorder_.resume(); }
  Output stop() override { return recorder_.stop(); }

 private:
  MediaRecorder recorder_;
};

}  // namespace

std::unique_ptr<MediaRecorderPart> makeEngineMediaRecorder(const std::filesystem::path& folder,
                                                           MediaRecorder::Platform platform) {
  return std::make_unique<EngineMediaRecorder>(folder, std::move(platform));
}

}  // namespace vx
