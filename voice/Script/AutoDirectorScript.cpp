#include "voice/Script/AutoDirectorScript.h"

#include <algorithm>
#include <limits>
#include <map>
#include <numeric>
#include <unordered_set>

#include "voice/Script/ScriptSentences.h"

namespace vx {
namespace {

using ScriptBeat = AutoDirectorScript::Beat;
using Kind = AutoDirectorScript::Beat::Kind;

// A click this close after the click that made the last step joins that step.
constexpr double kStepGap = 1.2;
// Typing this soon after a click is the click's purpose; so is a shortcut within the shorter window.
constexpr double kTypingWindow = 2.5;
constexpr double kShortcutWindow = 1.5;
// The closing is placed this long before the end of a recording longer than kClosingMinimum.
constexpr double kClosingLead = 3;
constexpr double kClosingMinimum = 4;
// A line starts this long before its moment and leaves this pause after itself.
constexpr double kLeadIn = 0.4;
constexpr double kPause = 0.35;
// A line may be heard at most this late.
constexpr double kMaximumLateness = 1;
constexpr double kSlack = 0.01;

std::string joinedKeys(const KeystrokeEvent& keystroke) {
  std::string out;
  for (const std::string& key : keystroke.keys) {
    if (!out.empty()) out.push_back(' ');
    out += key;
  }
  return out;
}

// The keystrokes by time (recorded order among equal times), for window look-ups.
class KeystrokeIndex {
 public:
  explicit KeystrokeIndex(std::span<const KeystrokeEvent> keystrokes) : keystrokes_(keystrokes) {
    order_.resize(keystrokes.size());
    std::iota(order_.begin(), order_.end(), std::size_t{0});
    std::stable_sort(order_.begin(), order_.end(),
                     [&](std::size_t a, std::size_t b) { return keystrokes[a].t < keystrokes[b].t; });
    times_.reserve(order_.size());
    for (std::size_t i : order_) times_.push_back(keystrokes[i].t);
  }

  // The first keystroke in recorded order with `isShortcut == shortcut` strictly inside
  // (from, from + window).
  const KeystrokeEvent* first(double from, double window, bool shortcut) const {
    const auto begin = std::upper_bound(times_.begin(), times_.end(), from);
    std::size_t best = std::numeric_limits<std::size_t>::max();
    for (auto it = begin; it != times_.end() && *it < from + window; ++it) {
      const std::size_t recorded = order_[static_cast<std::size_t>(it - times_.begin())];
      if (keystrokes_[recorded].isShortcut == shortcut) best = std::min(best, recorded);
    }
    return best == std::numeric_limits<std::size_t>::max() ? nullptr : &keystrokes_[best];
  }

 private:
  std::span<const KeystrokeEvent> keystrokes_;
  std::vector<std::size_t> order_;
  std::vector<double> times_;
};

// Whether any of the sorted times lies strictly within `distance` of `t`.
bool anyWithin(const std::multiset<double>& times, double t, double distance) {
  const auto above = times.lower_bound(t);
  if (above != times.end() && *above - t < distance) return true;
  if (above != times.begin() && t - *std::prev(above) < distance) return true;
  return false;
}

ScriptBeat makeBeat(double time, std::string text, Kind kind, std::optional<UnitPoint2> position = std::nullopt,
              std::optional<std::string> app = std::nullopt) {
  return ScriptBeat{UUID::random(), time, std::move(text), kind, position, std::move(app)};
}

}  // namespace

const std::set<std::string, std::less<>>& AutoDirectorScript::notTheSubject() {
  static const std::set<std::string, std::less<>> classes = {
      // Our own windows.
      "vexmara",
      // The desktop's shell, panels and docks.
      "gnome-shell",
      "plasmashell",
      "xfce4-panel",
      "xfdesktop",
      "xfwm4",
      "mate-panel",
      "lxpanel",
      "lxqt-panel",
      "cinnamon",
      "budgie-panel",
      "plank",
      "tint2",
      "polybar",
      "cairo-dock",
      "latte-dock",
      "kded5",
      "krunner",
      // Notifications.
      "dunst",
      "xfce4-notifyd",
      "notify-osd",
      "mate-notification-daemon",
      "lxqt-notificationd",
      // Authentication and password prompts.
      "polkit-gnome-authentication-agent-1",
      "polkit-kde-authentication-agent-1",
      "polkit-mate-authentication-agent-1",
      "lxpolkit",
      "lxqt-policykit-agent",
      "xfce-polkit",
      "gcr-prompter",
      "pinentry",
      "pinentry-gtk-2",
      "pinentry-qt",
      "ksshaskpass",
      "ssh-askpass",
      // Screen lockers.
      "xscreensaver",
      "light-locker",
      "xsecurelock",
      "i3lock",
      "xlock",
      "kscreenlocker_greet",
      "mate-screensaver",
      "cinnamon-screensaver",
      "xfce4-screensaver",
  };
  return classes;
}

bool AutoDirectorScript::isNeverTheSubject(std::string_view windowClass) {
  // Programs capitalise their class as they please ("Gnome-shell", "plasmashell", "XScreenSaver").
  std::string folded(windowClass);
  for (char& c : folded) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return notTheSubject().contains(folded);
}

std::string_view AutoDirectorScript::detail(Style style) {
  switch (style) {
    case Style::demo:
      return "Show how it works";
    case Style::launch:
      return "Announce it, end on a call to action";
    case Style::tutorial:
      return "Teach the steps";
    case Style::pitch:
      return "Lead with the outcome";
    case Style::social:
      return "Hook first, keep it short";
  }
  return {};
}

std::optional<std::string> AutoDirectorScript::demonstratedApp(std::span<const AppFocusSpan> spans) {
  if (spans.empty()) return std::nullopt;
  std::map<std::string, double> totals;
  for (const AppFocusSpan& span : spans) {
    if (span.name.empty() || isNeverTheSubject(span.bundleID)) continue;
    totals[span.name] += span.duration;
  }
  if (totals.empty()) return spans.front().name;
  auto best = totals.begin();
  for (auto it = totals.begin(); it != totals.end(); ++it)
    if (it->second > best->second) best = it;
  return best->first;
}

std::string AutoDirectorScript::region(UnitPoint2 position) {
  const std::string vertical = position.y < 0.33 ? "top" : position.y > 0.66 ? "bottom" : "middle";
  const std::string horizontal = position.x < 0.33 ? "left" : position.x > 0.66 ? "right" : "centre";
  if (vertical == "middle") return horizontal == "centre" ? "centre" : horizontal + " side";
  if (horizontal == "centre") return vertical;
  return vertical + " " + horizontal;
}

std::string AutoDirectorScript::opening(const std::optional<std::string>& app) const {
  const std::string subject =
      productName != kNoProductName ? productName : app.value_or(std::string(kNoProductName));
  switch (style) {
    case Style::demo:
      switch (mode) {
        case DemoMode::website:
          return "Here's a quick walkthrough of " + subject + ".";
        case DemoMode::mobileApp:
          return "Let's take a look at " + subject + " on the phone.";
        case DemoMode::dashboard:
          return "This is the " + subject + " dashboard.";
        case DemoMode::terminal:
          return "Let me show you how " + subject + " works from the terminal.";
        case DemoMode::desktopApp:
        case DemoMode::plain:
          return "Let me show you " + subject + ".";
      }
      break;
    case Style::launch:
      return subject + " is live today. Here's what it does.";
    case Style::tutorial:
      return "In this walkthrough you'll learn how to use " + subject + ", step by step.";
    case Style::pitch:
      return subject + " takes a job that used to take minutes and makes it instant.";
    case Style::social:
      return "You're doing this the slow way. Watch.";
  }
  return {};
}

std::string AutoDirectorScript::closing() const {
  const std::string subject = productName != kNoProductName ? productName : "it";
  switch (style) {
    case Style::demo:
      if (mode == DemoMode::website) return "That's it \u2014 give it a try yourself.";
      if (mode == DemoMode::terminal) return "And that's the whole flow, end to end.";
      return "And that's all there is to it.";
    case Style::launch:
      return subject + " is available now \u2014 the link is below.";
    case Style::tutorial:
      return "That's the whole process. Try it on your own file next.";
    case Style::pitch:
      return "That's the entire flow, start to finish, in one pass.";
    case Style::social:
      return "That's it. That's the whole thing.";
  }
  return {};
}

std::string AutoDirectorScript::clickLine(std::size_t index, UnitPoint2 position) {
  return ScriptSentences::click(index, region(position));
}

std::vector<ScriptBeat> AutoDirectorScript::beats(const RecordingMetadata& metadata, double duration) const {
  std::vector<ScriptBeat> out;
  out.push_back(makeBeat(0, opening(demonstratedApp(metadata.appSpans)), Kind::opening));

  std::vector<const ClickEvent*> clicks;
  clicks.reserve(metadata.clicks.size());
  for (const ClickEvent& click : metadata.clicks) clicks.push_back(&click);
  std::stable_sort(clicks.begin(), clicks.end(), [](const ClickEvent* a, const ClickEvent* b) { return a->t < b->t; });

  const std::span<const KeystrokeEvent> keystrokes(metadata.keystrokes.data(), metadata.keystrokes.size());
  const KeystrokeIndex index(keystrokes);
  std::size_t step = 0;
  double lastStep = std::numeric_limits<double>::lowest();
  for (const ClickEvent* click : clicks) {
    if (click->t - lastStep <= kStepGap) continue;
    ++step;
    lastStep = click->t;
    const KeystrokeEvent* typed = index.first(click->t, kTypingWindow, false);
    const KeystrokeEvent* shortcut = index.first(click->t, kShortcutWindow, true);
    std::optional<std::string> app;
    if (auto span = metadata.application(click->t)) app = span->name;
    if (typed) {
      out.push_back(makeBeat(click->t, std::string(ScriptSentences::typing[step % 3]), Kind::typing, click->position, app));
    } else if (shortcut) {
      out.push_back(makeBeat(click->t, ScriptSentences::shortcut(joinedKeys(*shortcut)), Kind::shortcut));
    } else if (!click->isDrag) {
      out.push_back(makeBeat(click->t, clickLine(step, click->position), Kind::click, click->position, app));
    } else {
      out.push_back(makeBeat(click->t, std::string(ScriptSentences::drags[step % 2]), Kind::drag, click->position, app));
    }
  }

  std::multiset<double> times;
  for (const ScriptBeat& beat : out) times.insert(beat.time);
  for (const KeystrokeEvent& keystroke : keystrokes) {
    if (!keystroke.isShortcut || anyWithin(times, keystroke.t, kShortcutWindow)) continue;
    out.push_back(makeBeat(keystroke.t, ScriptSentences::shortcut(joinedKeys(keystroke)), Kind::shortcut));
    times.insert(keystroke.t);
  }

  if (duration > kClosingMinimum) out.push_back(makeBeat(std::max(duration - kClosingLead, 0.0), closing(), Kind::closing));
  std::stable_sort(out.begin(), out.end(), [](const ScriptBeat& a, const ScriptBeat& b) { return a.time < b.time; });
  return fit(reworded(fit(std::move(out), duration)), duration);
}

std::vector<ScriptBeat> AutoDirectorScript::fit(std::vector<ScriptBeat> beats, double duration) {
  std::optional<std::size_t> closingIndex;
  for (std::size_t i = 0; i < beats.size(); ++i)
    if (beats[i].kind == Kind::closing) closingIndex = i;
  double end = duration;
  std::optional<ScriptBeat> closingBeat;
  if (closingIndex) {
    closingBeat = beats[*closingIndex];
    end = std::max(duration - (VoiceoverPlan::estimateDuration(closingBeat->text) + kPause), 0.0);
    closingBeat->time = end + kLeadIn;
  }
  std::vector<ScriptBeat> kept;
  kept.reserve(beats.size());
  double cursor = 0;
  for (ScriptBeat& beat : beats) {
    if (beat.kind == Kind::closing) continue;
    const double start = std::max(beat.time - kLeadIn, 0.0);
    const double at = std::max(start, cursor);
    const double speaking = VoiceoverPlan::estimateDuration(beat.text);
    if (beat.kind != Kind::opening && (at - start > kMaximumLateness || at + speaking + kPause > end + kSlack)) continue;
    cursor = at + speaking + kPause;
    kept.push_back(std::move(beat));
  }
  if (closingBeat && cursor <= end + kSlack) kept.push_back(std::move(*closingBeat));
  return kept;
}

std::vector<ScriptBeat> AutoDirectorScript::reworded(std::vector<ScriptBeat> beats) {
  std::size_t n = 0;
  std::unordered_set<std::string> used;
  // The first sentence for k = n, n + 1, … n + 7 not said yet, moving n past the tries it skipped;
  // when every one has been said, the sentence for n.
  auto pick = [&](auto sentenceFor) {
    for (std::size_t tries = 0; tries < 8; ++tries) {
      std::string sentence = sentenceFor(n + tries);
      if (!used.contains(sentence)) {
        n += tries;
        return sentence;
      }
    }
    return sentenceFor(n);
  };
  for (ScriptBeat& beat : beats) {
    switch (beat.kind) {
      case Kind::drag:
        beat.text = pick([](std::size_t k) { return std::string(ScriptSentences::drags[k % 2]); });
        ++n;
        break;
      case Kind::typing:
        beat.text = pick([](std::size_t k) { return std::string(ScriptSentences::typing[k % 3]); });
        ++n;
        break;
      case Kind::click:
        if (beat.position) {
          const UnitPoint2 position = *beat.position;
          beat.text = pick([&](std::size_t k) { return clickLine(k, position); });
        }
        ++n;
        break;
      default:
        break;
    }
    used.insert(beat.text);
  }
  return beats;
}

std::string AutoDirectorScript::script(const RecordingMetadata& metadata, double duration) const {
  std::string out;
  for (const ScriptBeat& beat : beats(metadata, duration)) {
    if (!out.empty()) out.push_back('\n');
    out += beat.text;
  }
  return out;
}

VoiceoverPlan AutoDirectorScript::plan(const RecordingMetadata& metadata, double duration,
                                       const VoiceSettings& voice) const {
  VoiceoverPlan plan;
  for (const ScriptBeat& beat : beats(metadata, duration)) {
    VoiceoverSegment segment = VoiceoverSegment::line(beat.text);
    segment.anchor = std::max(beat.time - kLeadIn, 0.0);
    segment.audioAsset.reset();
    segment.audioDuration.reset();
    segment.start = 0;
    segment.trailingPause = kPause;
    segment.isDirty = true;
    plan.segments.push_back(std::move(segment));
  }
  plan.voice = voice;
  plan.ducksOtherAudio = true;
  plan.duckAmount = 0.75;
  plan.stretchesVideoToFit = false;
  plan.layout(duration);
  return plan;
}

}  // namespace vx
