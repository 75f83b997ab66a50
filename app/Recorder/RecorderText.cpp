#include "app/Recorder/RecorderText.h"

#include "core/Util/ControlCharacters.h"
#include "core/Util/Graphemes.h"

namespace vx::RecorderText {

std::string agentName(std::string_view text) { return Graphemes::prefix(plainText(text), kAgentNameLimit); }

std::string menuText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char ch : text) {
    if (ch == '&') out.push_back('&');
    out.push_back(ch);
  }
  return out;
}

}  // namespace vx::RecorderText
