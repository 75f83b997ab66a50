#include "app/Settings/SettingsState.h"

#include <fmt/format.h>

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

// C0 controls, DEL, and the C1 controls (U+0080–U+009F, "\xC2\x80"–"\xC2\x9F" in UTF-8).
bool hasControlCharacter(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x20 || byte == 0x7F) return true;
    if (byte == 0xC2 && i + 1 < text.size()) {
      const auto next = static_cast<unsigned char>(text[i + 1]);
      if (next >= 0x80 && next <= 0x9F) return true;
    }
  }
  return false;
}

}  // namespace

KeyDraft checkDraft(std::string_view text) {
  KeyDraft draft;
  draft.key = std::string(trimmed(text));
  if (hasControlCharacter(draft.key)) {
    draft.problem = std::string(kControlCharacters);
    return draft;
  }
  draft.canSave = Graphemes::count(draft.key) >= kMinimumKeyLength;
  return draft;
}

ValidationLine validationLine(VoiceListing ending, std::size_t voiceCount) {
  if (ending == VoiceListing::keyRejected) return {std::string(kKeyRejected), Tone::warning};
  return {fmt::format("Saved — {} voices available.", voiceCount), Tone::success};
}

}  // namespace vx::SettingsState
