#include "app/Shell/TrayMenu.h"

#include "core/Util/Timecode.h"

namespace vx::TrayMenu {

namespace {
QString elapsed(double seconds) {
  return QString::fromStdString(Timecode::format(seconds, false, 60, false));
}
const Item kSeparator{QString(), Action::separator};
}  // namespace

std::vector<Item> items(const CaptureState& state, double recordingSeconds) {
  switch (state.kind()) {
    case CaptureState::Kind::countdown:
      return {
          {QStringLiteral("Starting in ") + QString::number(state.secondsLeft()) + QStringLiteral("\u2026"),
           Action::none}};
    case CaptureState::Kind::recording:
      return {{QStringLiteral("Recording \u2014 ") + elapsed(recordingSeconds), Action::none},
              {QStringLiteral("Pause"), Action::pause},
              {QStringLiteral("Stop"), Action::stop},
              kSeparator,
              {QStringLiteral("Discard"), Action::discard}};
    case CaptureState::Kind::paused:
      return {{QStringLiteral("Paused \u2014 ") + elapsed(recordingSeconds), Action::none},
              {QStringLiteral("Resume"), Action::resume},
              {QStringLiteral("Stop"), Action::stop}};
    case CaptureState::Kind::idle:
    case CaptureState::Kind::finishing:
      break;
  }
  return {{QStringLiteral("New Recording"), Action::newRecording},
          {QStringLiteral("Open Projects"), Action::openProjects},
          kSeparator,
          {QStringLiteral("Quit Vexmara"), Action::quit}};
}

QString symbol(const CaptureState& state) {
  switch (state.kind()) {
    case CaptureState::Kind::countdown:
      return QStringLiteral("timer");
    case CaptureState::Kind::recording:
      return QStringLiteral("record.circle.fill");
    case CaptureState::Kind::paused:
      return QStringLiteral("pause.circle.fill");
    case CaptureState::Kind::idle:
    case CaptureState::Kind::finishing:
      break;
  }
  return QStringLiteral("record.circle");
}

}  // namespace vx::TrayMenu
