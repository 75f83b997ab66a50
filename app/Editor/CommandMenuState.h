#pragma once
// What the command palette shows and does: the query, the highlighted row, the results (the
// enabled commands the query finds, in table order) and the keys' effects. The palette widget
// only binds it.

#include <optional>
#include <string>
#include <vector>

#include "app/Editor/EditorCommand.h"

namespace vx {

class CommandMenuState {
 public:
  static constexpr const char* kPlaceholder = "Search actions and settings";
  // The key that opens and closes the palette, in the desktop's own form, shown in its field.
  static constexpr const char* kShortcut = "Ctrl+K";

  explicit CommandMenuState(std::vector<EditorCommand> commands = {});

  // A rebuilt table while the palette is shown; the query and the highlight stay (a highlight
  // past the end then highlights nothing).
  void setCommands(std::vector<EditorCommand> commands);
  // A changed query highlights the first row again.
  void setQuery(std::string query);
  void moveDown();
  void moveUp();
  // The pointer over a row.
  void hover(int index);
  // Runs the highlighted result; false (nothing run, the palette stays) when none is highlighted.
  bool runHighlighted();
  // Runs the result at `index` (a click), whichever is highlighted.
  bool run(int index);

  const std::string& query() const { return query_; }
  int highlighted() const { return highlighted_; }
  const std::vector<const EditorCommand*>& results() const { return results_; }
  // "Nothing matches “query”" when there are no results; nothing otherwise.
  std::optional<std::string> emptyText() const;

 private:
  void refilter();

  std::vector<EditorCommand> commands_;
  std::string query_;
  int highlighted_ = 0;
  std::vector<const EditorCommand*> results_;
};

}  // namespace vx
