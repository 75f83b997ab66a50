#include "voice/Script/ScriptSentences.h"

namespace vx::ScriptSentences {

std::string click(std::size_t index, std::string_view region) {
  const std::string r(region);
  switch (index % 8) {
    case 0:
      return "Here I'm opening the " + r + " of the window.";
    case 1:
      return "Now I select what I need from the " + r + ".";
    case 2:
      return "Next, I go to the " + r + ".";
    case 3:
      return "From here, I pick the option I want.";
    case 4:
      return "Then I head over to the " + r + ".";
    case 5:
      return "This opens the next step.";
    case 6:
      return "I click through to the next view.";
    default:
      return "Over in the " + r + ", I choose what's next.";
  }
}

std::string shortcut(std::string_view keysJoined) {
  return "A quick " + std::string(keysJoined) + " does the same thing without leaving the keyboard.";
}

}  // namespace vx::ScriptSentences
