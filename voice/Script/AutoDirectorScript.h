#pragma once
// Drafts a spoken narration from what a recording captured besides pictures (clicks, keystrokes,
// focused applications): fixed English sentences chosen by deterministic rules, so the same
// recording, product name, mode and style always give the same script. No model, no network.
//
// Every operation is a plain computation over values, safe on any thread. Keystroke and beat
// look-ups are binary searches over time-sorted lists, so a long recording drafts in time
// proportional to its events.

#include <array>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/Metadata/AppFocusSpan.h"
#include "core/Metadata/RecordingMetadata.h"
#include "core/Project/DemoMode.h"
#include "core/Project/VoiceSettings.h"
#include "core/Project/VoiceoverPlan.h"
#include "core/Util/EnumTable.h"
#include "core/Util/UUID.h"
#include "core/Util/UnitPoint2.h"

namespace vx {

class AutoDirectorScript {
 public:
  enum class Style { demo, launch, tutorial, pitch, social };

  struct Beat {
    enum class Kind { opening, click, typing, shortcut, appSwitch, drag, closing };

    UUID id;
    // Seconds into the recording that the line is about.
    double time = 0;
    std::string text;
    Kind kind = Kind::click;
    // Where the click was.
    std::optional<UnitPoint2> position;
    // The application in focus at the click.
    std::optional<std::string> app;

    bool operator==(const Beat&) const = default;
  };

  // "this" means no product name was given.
  static constexpr std::string_view kNoProductName = "this";

  std::string productName;
  DemoMode mode = DemoMode::desktopApp;
  Style style = Style::demo;

  AutoDirectorScript(std::string productName, DemoMode mode, Style style)
      : productName(std::move(productName)), mode(mode), style(style) {}

  // The beats in time order, fitted into `duration` seconds.
  std::vector<Beat> beats(const RecordingMetadata& metadata, double duration) const;
  // The beats' texts, one a line.
  std::string script(const RecordingMetadata& metadata, double duration) const;
  // One line of narration per beat, anchored just before its moment and laid out within `duration`.
  VoiceoverPlan plan(const RecordingMetadata& metadata, double duration, const VoiceSettings& voice) const;

  // The application that had focus longest, not counting this program or system surfaces; without
  // such a span, the first span's name; nothing without spans.
  static std::optional<std::string> demonstratedApp(std::span<const AppFocusSpan> spans);
  // "top left", "centre", "right side", "bottom", …
  static std::string region(UnitPoint2 position);
  // The beats whose lines can be spoken on time: each at most a second late, none running into the
  // closing or past the end; the opening always stays.
  static std::vector<Beat> fit(std::vector<Beat> beats, double duration);
  // The X11 window classes (in lower case) whose focus time never makes them the subject: our own
  // windows and the desktop's furniture (shell, panels, notifications, prompts, screen lockers).
  static const std::set<std::string, std::less<>>& notTheSubject();
  // Whether a focus span's window class is one of those, whatever its capitals.
  static bool isNeverTheSubject(std::string_view windowClass);

  static std::string_view detail(Style style);

 private:
  std::string opening(const std::optional<std::string>& app) const;
  std::string closing() const;
  static std::string clickLine(std::size_t index, UnitPoint2 position);
  static std::vector<Beat> reworded(std::vector<Beat> beats);
};

template <>
struct EnumTable<AutoDirectorScript::Style> {
  static constexpr std::string_view typeName = "Style";
  static constexpr std::array cases = {
      EnumCase{AutoDirectorScript::Style::demo, "demo", "Product demo"},
      EnumCase{AutoDirectorScript::Style::launch, "launch", "Launch clip"},
      EnumCase{AutoDirectorScript::Style::tutorial, "tutorial", "Tutorial"},
      EnumCase{AutoDirectorScript::Style::pitch, "pitch", "Pitch"},
      EnumCase{AutoDirectorScript::Style::social, "social", "Social"},
  };
};

template <>
struct EnumTable<AutoDirectorScript::Beat::Kind> {
  using Kind = AutoDirectorScript::Beat::Kind;
  static constexpr std::string_view typeName = "Kind";
  static constexpr std::array cases = {
      EnumCase{Kind::opening, "opening", "Opening"},       EnumCase{Kind::click, "click", "Click"},
      EnumCase{Kind::typing, "typing", "Typing"},          EnumCase{Kind::shortcut, "shortcut", "Shortcut"},
      EnumCase{Kind::appSwitch, "appSwitch", "App switch"}, EnumCase{Kind::drag, "drag", "Drag"},
      EnumCase{Kind::closing, "closing", "Closing"},
  };
};

}  // namespace vx
