#pragma once
// The fixed English sentences of drafted narration. S is the subject, R a screen region.

#include <array>
#include <string>
#include <string_view>

#include "core/Project/DemoMode.h"

namespace vx::ScriptSentences {

inline constexpr std::array<std::string_view, 2> drags = {"I drag it into place.", "Then I move it where I want it."};
inline constexpr std::array<std::string_view, 3> typing = {"I type in what I'm looking for.", "Now I fill in the details.",
                                                           "I enter the value here."};

// Entry `index` mod 8 of the click lines, naming the region `region`.
std::string click(std::size_t index, std::string_view region);
// "A quick ⌘ K does the same thing without leaving the keyboard."
std::string shortcut(std::string_view keysJoined);

}  // namespace vx::ScriptSentences
