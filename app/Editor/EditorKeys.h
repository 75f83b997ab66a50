#pragma once
// The editor's single-key commands and the end of text editing, decided from one key press and
// where it happened: Delete removes the selected zoom, text overlay or privacy region, the arrows
// step the preview a frame (a second with Shift) unless the keyboard is on a control that the arrows
// move, and Escape ends the editing of a text field.
// Nothing acts unless the editor's own window is the active one and no sheet covers it.

#include <optional>

namespace vx::EditorKeys {

enum class Key { deleteBackward, deleteForward, left, right, escape, other };

struct Press {
  Key key = Key::other;
  bool shift = false;
  bool control = false;
  bool alt = false;
  bool meta = false;
};

struct Context {
  bool editorWindowActive = false;
  bool sheetOpen = false;
  bool editingText = false;  // a text field of the active window has the focus
  // The keyboard brought the focus to a control that moves with the arrow keys (a slider, a
  // segmented choice): its ring shows where the keys go, so the arrows are its own.
  bool focusTakesArrows = false;
};

enum class Action {
  pass,            // the key goes on to its widget
  endEditing,      // the text field loses its focus; the key is swallowed
  deleteSelected,  // swallowed only when something was deleted
  step,            // swallowed
};

struct Decision {
  Action action = Action::pass;
  int frames = 0;
  bool operator==(const Decision&) const = default;
};

inline constexpr int kFramesWithoutProject = 30;

// `fps` is the open project's export frame rate (none without a project).
Decision decide(const Press& press, const Context& context, std::optional<int> fps);

// Whether a press at a point of the editor's window ends the editing of a text field: only when a
// field is being edited and the press is outside every text field.
bool pressEndsEditing(const Context& context, bool pressOnTextField);

}  // namespace vx::EditorKeys
