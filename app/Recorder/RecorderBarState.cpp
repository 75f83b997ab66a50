#include "app/Recorder/RecorderBarState.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "app/Recorder/RecorderText.h"
#include "app/Recorder/RecordingFaultTexts.h"
#include "core/Util/Timecode.h"
#include "platform/display/HotKeys.h"

namespace vx::RecorderBarStates {

namespace {

constexpr double kBarFitTolerance = 0.5;

BarItemState barItem(std::string icon, std::string title) {
  BarItemState item;
  item.icon = std::move(icon);
  item.title = std::move(title);
  return item;
}

}  // namespace

RecorderBarState state(const RecorderBarInputs& in) {
  RecorderBarState s;
  switch (in.captureState.kind()) {
    case CaptureState::Kind::idle:
      s.layout = in.countdownOver ? RecorderBarState::Layout::recording : RecorderBarState::Layout::idle;
      break;
    case CaptureState::Kind::countdown:
      s.layout = in.countdownOver ? RecorderBarState::Layout::recording : RecorderBarState::Layout::countdown;
      break;
    case CaptureState::Kind::recording:
    case CaptureState::Kind::paused:
      s.layout = RecorderBarState::Layout::recording;
      break;
    case CaptureState::Kind::finishing:
      s.layout = RecorderBarState::Layout::finishing;
      break;
  }

  const RecordSettings& config = in.recordConfig;
  s.display = barItem("display", "Display");
  s.display.isActive = in.pickMode == PickMode::display;
  s.window = barItem("macwindow", "Window");
  s.window.isActive = in.pickMode == PickMode::window;
  if (in.choosesInPortal) {
    s.display.help = RecorderBarState::kPortalChooserHelp;
    s.window.help =
        in.portalOffersWindows ? RecorderBarState::kPortalChooserHelp : RecorderBarState::kPortalScreensOnlyHelp;
  }
  s.area = barItem("rectangle.dashed", "Area");
  s.area.isActive = in.pickMode == PickMode::area;
  s.audio = barItem(config.capturesSystemAudio ? "speaker.wave.2.fill" : "speaker.slash", "Audio");
  s.audio.isDimmed = !config.capturesSystemAudio;
  s.audio.help = "System audio";
  s.audio.accessibilityState = config.capturesSystemAudio;
  s.settings = barItem("gearshape", "Settings");
  s.settings.isActive = in.showsSettings;
  s.camera = DeviceItems::state(config.capturesCamera ? "video.fill" : "video.slash", "Camera",
                                config.capturesCamera, Permission::camera,
                                DeviceItems::statusOf(in.permissionStatus, Permission::camera), false,
                                !in.missingDevices.contains(Permission::camera));
  s.microphone = DeviceItems::state(config.capturesMicrophone ? "mic.fill" : "mic.slash", "Mic",
                                    config.capturesMicrophone, Permission::microphone,
                                    DeviceItems::statusOf(in.permissionStatus, Permission::microphone),
                                    config.capturesMicrophone);

  s.countdownText = "Starting in " + std::to_string(in.captureState.secondsLeft()) + "…";
  if (in.saysHowToStop && in.stopsFromDesktopIndicator)
    s.countdownNote = RecorderBarState::kIndicatorStopNote;
  else if (in.saysHowToStop && in.shortcutsOnlyWhileInFront)
    s.countdownNote = RecorderBarState::kFrontOnlyShortcutsNote;

  s.isPaused = in.captureState.kind() == CaptureState::Kind::paused;
  s.elapsed = Timecode::format(in.recordingDuration, false, 60, false);
  if (in.recordingStartedBy)
    s.startedByLine = "Recording started by " + RecorderText::agentName(*in.recordingStartedBy);
  s.showsMicLevel = s.layout == RecorderBarState::Layout::recording && config.capturesMicrophone &&
                    DeviceItems::statusOf(in.permissionStatus, Permission::microphone) ==
                        PermissionStatus::granted &&
                    !in.barInRecordedPicture;
  s.faultLine = RecordingFaultTexts::barLine(in.recordingFaults);
  s.confirmsDiscard = in.confirmsDiscard;
  s.pause = pauseItem(s.isPaused);
  s.stop = barItem("stop.fill", "Stop");
  s.stop.tint = BarTint::recording;
  s.stop.help = shortcutLabel(HotKey::two);
  s.discard = barItem("trash", "Delete");
  return s;
}

BarItemState pauseItem(bool paused) {
  BarItemState item = paused ? barItem("play.fill", "Resume") : barItem("pause.fill", "Pause");
  item.help = shortcutLabel(HotKey::one);
  return item;
}

std::optional<RectF> fittedFrame(const RectF& frame, SizeF size) {
  if (!(size.width > 0) || !(size.height > 0)) return std::nullopt;
  if (std::abs(frame.width - size.width) <= kBarFitTolerance &&
      std::abs(frame.height - size.height) <= kBarFitTolerance)
    return std::nullopt;
  const double centre = frame.x + frame.width / 2;
  const double bottom = frame.y + frame.height;
  return RectF{centre - size.width / 2, bottom - size.height, size.width, size.height};
}

double spring(double seconds) {
  if (std::isnan(seconds) || seconds >= kBarSpringSeconds) return 1;
  if (seconds <= 0) return 0;
  constexpr double kResponse = 0.2;
  constexpr double kDamping = 0.85;
  const double natural = 2 * std::numbers::pi / kResponse;
  const double decay = kDamping * natural;
  const double damped = natural * std::sqrt(1 - kDamping * kDamping);
  return 1 - std::exp(-decay * seconds) *
                 (std::cos(damped * seconds) + decay / damped * std::sin(damped * seconds));
}

PointF toolTipOrigin(const RectF& item, const RectF& bar, SizeF tip, const RectF& screen) {
  const double x = std::clamp(item.x + item.width / 2 - tip.width / 2, screen.minX(),
                              std::max(screen.minX(), screen.maxX() - tip.width));
  const double above = bar.minY() - kToolTipGap - tip.height;
  const double y = above >= screen.minY() ? above : std::min(bar.maxY() + kToolTipGap, screen.maxY() - tip.height);
  return {x, y};
}

bool standsAside(const CaptureState& state, const std::optional<CaptureTarget>& target,
                 bool recordsThroughPortal, bool stopsWithoutBar) {
  if (!recordsThroughPortal || !stopsWithoutBar || !target || state.kind() != CaptureState::Kind::recording)
    return false;
  return std::holds_alternative<CaptureTarget::Display>(target->value) || target->isRegion();
}

}  // namespace vx::RecorderBarStates
