#pragma once
// What the recorder bar shows for the capture state: the idle row of sources, devices and
// settings; the countdown strip; the recording row with its time, pause, stop and delete (or the
// delete question); and the finishing strip. Also the bar panel's fitting to its content.

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/Recorder/BarItemState.h"
#include "app/Recorder/DeviceItemState.h"
#include "app/Recorder/PickingState.h"
#include "appmodel/RecordSettings.h"
#include "capture/CaptureState.h"
#include "capture/CaptureTarget.h"
#include "capture/Permission.h"
#include "capture/RecordingFault.h"
#include "core/Util/RectF.h"

namespace vx {

struct RecorderBarInputs {
  CaptureState captureState;
  // The start is past its countdown: the recording's row, before the state says recording.
  bool countdownOver = false;
  double recordingDuration = 0;
  std::optional<std::string> recordingStartedBy;
  // What failed the running recording so far, in order.
  std::vector<RecordingFault> recordingFaults;
  RecordSettings recordConfig;
  std::map<Permission, PermissionStatus> permissionStatus;
  // Devices the probes found none of (no camera).
  std::set<Permission> missingDevices;
  std::optional<PickMode> pickMode;
  bool confirmsDiscard = false;
  bool showsSettings = false;
  // A Wayland session: the desktop portal's own dialog chooses the display or window.
  bool choosesInPortal = false;
  // There: whether the dialog offers single windows, or whole screens only.
  bool portalOffersWindows = false;
  // The bar is in the recorded picture (a portal's stream, or our windows left in): what moves on
  // it moves in the video too.
  bool barInRecordedPicture = false;
  // The bar says, on the countdown of the launch's first recording, how this desktop stops one:
  // from its own screen-sharing indicator (the bar leaves the screen while it records), or with
  // the shortcuts only while a window of ours is in front (no global-shortcuts portal).
  bool saysHowToStop = false;
  bool stopsFromDesktopIndicator = false;
  bool shortcutsOnlyWhileInFront = false;
};

struct RecorderBarState {
  enum class Layout { idle, countdown, recording, finishing };

  static constexpr const char* kFinishingText = "Preparing your video…";
  static constexpr const char* kDeleteQuestion = "Delete this recording?";
  static constexpr const char* kCloseHelp = "Hide the recorder";
  static constexpr const char* kMicLevelHelp = "Microphone level";
  static constexpr const char* kPortalChooserHelp = "Chosen in your desktop's screen-sharing dialog";
  static constexpr const char* kPortalScreensOnlyHelp =
      "Your desktop's screen-sharing dialog offers whole screens only: the screen is recorded";
  static constexpr const char* kIndicatorStopNote = "Stop from the screen-sharing indicator in the top bar";
  static constexpr const char* kFrontOnlyShortcutsNote =
      "Ctrl+Shift+1 and Ctrl+Shift+2 work only while a Vexmara window is in front";

  Layout layout = Layout::idle;

  // Idle.
  BarItemState display, window, area, audio, settings;
  DeviceItemState camera, microphone;

  // Countdown: "Starting in 3…", and how to stop the recording where this desktop has its way.
  std::string countdownText;
  std::optional<std::string> countdownNote;

  // Recording and paused.
  bool isPaused = false;
  std::string elapsed;
  // "Recording started by Claude", for a recording an agent started.
  std::optional<std::string> startedByLine;
  // The microphone's level beside the time, so that a person sees the microphone is live: while a
  // recording takes an allowed microphone, and not where the bar is in the recorded picture.
  bool showsMicLevel = false;
  // "Mic lost at 0:08": what the recording goes on without, or the full disk that stopped it.
  std::optional<std::string> faultLine;
  // The delete question in place of the three items.
  bool confirmsDiscard = false;
  BarItemState pause, stop, discard;

  bool operator==(const RecorderBarState&) const = default;
};

namespace RecorderBarStates {

RecorderBarState state(const RecorderBarInputs& inputs);

// The pause/resume item while recording ("Pause") or while paused ("Resume").
BarItemState pauseItem(bool paused);

// The bar panel's new frame (top-left origin, y downward) for a content of `size`: the same
// horizontal centre and bottom edge. None when either side is 0 or less or both sides are within
// half a point of the frame's.
std::optional<RectF> fittedFrame(const RectF& frame, SizeF size);

// Where a tooltip of the bar's goes (top-left, global coordinates): centred on its item `item`,
// above the bar's background `bar` by a small gap, so that it covers none of the labels beside the
// item; below the bar where the screen has no room above it; kept within `screen`.
PointF toolTipOrigin(const RectF& item, const RectF& bar, SizeF tip, const RectF& screen);
inline constexpr double kToolTipGap = 6;

// How long the bar's frame moves to a new layout's size: the spring below has settled to within a
// thousandth of the change by then.
inline constexpr double kBarSpringSeconds = 0.3;

// The bar's spring (response 0.2 s, damping fraction 0.85): how far a change has gone after
// `seconds`, 0 at 0 and below, 1 from kBarSpringSeconds on, overshooting 1 by under one percent on
// the way. NaN gives 1.
double spring(double seconds);

// Whether the bar stands aside (hidden) in `state` of a recording of `target`: a portal's stream
// of a monitor cannot leave our windows out, so while a display or an area of one is recorded
// through the portal the bar would be in the picture. It is back while paused and once the
// recording is over; a window's stream holds only that window, and X11 leaves our windows out.
// Only where something else can stop the recording (`stopsWithoutBar`: the tray, or the desktop's
// own screen-sharing indicator): the shortcuts reach us only while one of our windows is in
// front, so otherwise the bar is the one way to stop, and stays.
bool standsAside(const CaptureState& state, const std::optional<CaptureTarget>& target,
                 bool recordsThroughPortal, bool stopsWithoutBar);

}  // namespace RecorderBarStates
}  // namespace vx
