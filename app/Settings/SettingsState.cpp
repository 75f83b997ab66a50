#include "app/Settings/SettingsState.h"

#include <fmt/format.h>

#include "core/Util/ControlCharacters.h"
#include "core/Util/Counted.h"
#include "core/Util/Graphemes.h"

namespace vx::SettingsState {

std::string_view keyCaption(const std::optional<std::string>& storedKey) {
  return storedKey && !storedKey->empty() ? kKeyStored : kNoKey;
}

namespace {

// Surrounding white space as a paste brings it: spaces, tabs, line ends, and the no-break space.
std::string_view trimmed(std::string_view text) {
  constexpr std::string_view kNoBreakSpace = "\xC2\xA0";
  constexpr std::string_view kSpace = " \t\n\r\v\f";
  for (;;) {
    if (!text.empty() && kSpace.find(text.front()) != std::string_view::npos) {
      text.remove_prefix(1);
    } else if (text.starts_with(kNoBreakSpace)) {
      text.remove_prefix(kNoBreakSpace.size());
    } else {
      break;
    }
  }
  for (;;) {
    if (!text.empty() && kSpace.find(text.back()) != std::string_view::npos) {
      text.remove_suffix(1);
    } else if (text.ends_with(kNoBreakSpace)) {
      text.remove_suffix(kNoBreakSpace.size());
    } else {
      break;
    }
  }
  return text;
}

}  // namespace

KeyDraft checkDraft(std::string_view text) {
  KeyDraft draft;
  draft.key = std::string(trimmed(text));
  if (holdsControlCharacter(draft.key)) {
    draft.problem = std::string(kControlCharacters);
    return draft;
  }
  draft.canSave = Graphemes::count(draft.key) >= kMinimumKeyLength;
  return draft;
}

ValidationLine validationLine(VoiceListing ending, std::size_t voiceCount) {
  if (ending == VoiceListing::keyRejected) return {std::string(kKeyRejected), Tone::warning};
  return {
      fmt::format("Saved — {} available.", counted(static_cast<std::int64_t>(voiceCount), "voice", "voices")),
      Tone::success};
}

}  // namespace vx::SettingsState
