#pragma once
// The text handling the UI tools share: Unicode lower case and white space, so that titles and
// shortcuts read the same whatever the case and spacing an agent typed.

#include <string>
#include <string_view>
#include <vector>

namespace vx::UIText {

std::string lowercased(std::string_view text);
// Without white space at either end.
std::string trimmed(std::string_view text);
// The pieces between white-space runs; no empty pieces.
std::vector<std::string> words(std::string_view text);

}  // namespace vx::UIText
