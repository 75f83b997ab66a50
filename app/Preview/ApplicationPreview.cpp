#include "app/Preview/ApplicationPreview.h"

#include "app/Preview/MixAudioSource.h"
#include "app/Preview/PreviewController.h"
#include "app/Preview/QtPreviewTimers.h"
#include "platform/audio/SeekableAudioPlayer.h"
#include "platform/dispatch/Clock.h"

namespace vx {

std::unique_ptr<PreviewController> makeApplicationPreviewController(MainQueue& mainQueue) {
  auto timers = std::make_shared<QtPreviewTimers>();
  PreviewController::Services services;
  services.clock = &hostClock();
  services.timers = timers.get();
  services.mainQueue = &mainQueue;
  services.owned.push_back(timers);
  services.warmsRenderer = true;
  MainQueue* main = &mainQueue;
  services.makePlayer = [main](AudioMixer::Result mix) {
    return makePulseSeekableAudioPlayer(std::make_shared<MixAudioSource>(std::move(mix)), *main);
  };
  return std::make_unique<PreviewController>(std::move(services));
}

}  // namespace vx
