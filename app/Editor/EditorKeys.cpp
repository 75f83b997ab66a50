#include "app/Editor/EditorKeys.h"

namespace vx::EditorKeys {

Decision decide(const Press& press, const Context& context, std::optional<int> fps) {
  if (!context.editorWindowActive || context.sheetOpen) return {};
  if (context.editingText) {
    if (press.key == Key::escape) return {Action::endEditing, 0};
    return {};
  }
  if (press.control || press.alt || press.meta) return {};
  switch (press.key) {
    case Key::deleteBackward:
    case Key::deleteForward:
      return {Action::deleteSelected, 0};
    case Key::left:
    case Key::right: {
      if (context.focusTakesArrows) return {};
      const int count = press.shift ? fps.value_or(kFramesWithoutProject) : 1;
      return {Action::step, press.key == Key::left ? -count : count};
    }
    case Key::escape:
    case Key::other:
      break;
  }
  return {};
}

bool pressEndsEditing(const Context& context, bool pressOnTextField) {
  return context.editorWindowActive && !context.sheetOpen && context.editingText && !pressOnTextField;
}

}  // namespace vx::EditorKeys
