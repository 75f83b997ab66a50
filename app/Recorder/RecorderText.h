#pragma once
// Names the recorder shows that come from elsewhere (devices, agents), as the bar and its menus
// show them (plain text, see plainText in core/Util/ControlCharacters.h).

#include <cstddef>
#include <string>
#include <string_view>

namespace vx::RecorderText {

// Agents name themselves; longer names are cut to this many characters.
inline constexpr std::size_t kAgentNameLimit = 64;

// The agent's name as the bar shows it: plain, cut to kAgentNameLimit characters.
std::string agentName(std::string_view utf8);
// A name as a menu item's text: "&" doubled, so that it is never read as a mnemonic.
std::string menuText(std::string_view utf8);

}  // namespace vx::RecorderText
