#include "app/Editor/CommandMenuState.h"

#include <algorithm>

namespace vx {

CommandMenuState::CommandMenuState(std::vector<EditorCommand> commands) : commands_(std::move(commands)) {
  refilter();
}

void CommandMenuState::setCommands(std::vector<EditorCommand> commands) {
  commands_ = std::move(commands);
  refilter();
}

void CommandMenuState::setQuery(std::string query) {
  query_ = std::move(query);
  highlighted_ = 0;
  refilter();
}

void CommandMenuState::refilter() {
  results_.clear();
  for (const EditorCommand& c : commands_)
    if (c.isEnabled && c.matches(query_)) results_.push_back(&c);
}

void CommandMenuState::moveDown() {
  const int last = std::max(static_cast<int>(results_.size()) - 1, 0);
  highlighted_ = std::min(highlighted_ + 1, last);
}

void CommandMenuState::moveUp() { highlighted_ = std::max(highlighted_ - 1, 0); }

void CommandMenuState::hover(int index) {
  if (index >= 0 && index < static_cast<int>(results_.size())) highlighted_ = index;
}

bool CommandMenuState::runHighlighted() { return run(highlighted_); }

bool CommandMenuState::run(int index) {
  if (index < 0 || index >= static_cast<int>(results_.size())) return false;
  // A copy: the command may rebuild the table (and so this list) while it runs.
  const std::function<void()> action = results_[static_cast<std::size_t>(index)]->run;
  if (action) action();
  return true;
}

std::optional<std::string> CommandMenuState::emptyText() const {
  if (!results_.empty()) return std::nullopt;
  return "Nothing matches \u201c" + query_ + "\u201d";
}

}  // namespace vx
