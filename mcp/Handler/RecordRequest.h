#pragma once
// The arguments of one recording request, as the tool handler reads them from an agent.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "core/Util/AspectLock.h"

namespace vx {

struct RecordRequest {
  // What to record. Ids are the ones list_sources gives.
  struct Display {
    std::string id;
    bool operator==(const Display&) const = default;
  };
  struct Window {
    std::string id;
    bool operator==(const Window&) const = default;
  };
  // Every window of the application with this id.
  struct App {
    std::string bundleID;
    bool operator==(const App&) const = default;
  };
  // A rectangle of one display, in screen points from its top-left corner.
  struct Area {
    std::string display;
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    bool operator==(const Area&) const = default;
  };
  // The alternatives' order is the cases' order.
  using Target = std::variant<Display, Window, App, Area>;

  Target target;
  AspectLock aspect = AspectLock::free;
  // Absent keeps the application's current record setting.
  std::optional<bool> microphone;
  std::optional<bool> systemAudio;
  std::optional<bool> camera;
  std::int64_t countdown = 3;  // seconds before recording starts

  bool operator==(const RecordRequest&) const = default;
};

}  // namespace vx
