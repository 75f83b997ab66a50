#include "appmodel/OpenDocument.h"

#include <algorithm>

namespace vx {

void OpenDocument::edit(std::string_view label, const std::function<void(DemoProject&)>& body) {
  if (!project.get()) return;
  const DemoProject& current = *project.get();
  DemoProject working = current;
  body(working);
  if (working == current) return;

  // A gesture keeps the state from before its first change as its one snapshot.
  if (!(gestureDepth.get() > 0 && gestureHasBaseline.get())) {
    undoStack.mutate([&](auto& stack) {
      stack.push_back(Step{current, std::string(label)});
      while (stack.size() > kUndoLimit) stack.pop_front();
    });
    gestureHasBaseline.set(gestureDepth.get() > 0);
  }
  redoStack.mutate([](auto& stack) { stack.clear(); });
  project.setChanged(std::move(working));
  isDirty.set(true);
  if (hooks_.changed) hooks_.changed();
}

void OpenDocument::beginContinuousEdit() {
  gestureDepth.set(gestureDepth.get() + 1);
  gestureHasBaseline.set(false);
}

void OpenDocument::endContinuousEdit() {
  gestureDepth.set(std::max(gestureDepth.get() - 1, 0));
  if (gestureDepth.get() == 0) gestureHasBaseline.set(false);
}

void OpenDocument::undo() {
  if (hooks_.steppingThroughHistory) hooks_.steppingThroughHistory();
  stepThroughHistory(undoStack, redoStack);
}

void OpenDocument::redo() {
  if (hooks_.steppingThroughHistory) hooks_.steppingThroughHistory();
  stepThroughHistory(redoStack, undoStack);
}

std::optional<std::string> OpenDocument::undoLabel() const {
  if (undoStack->empty()) return std::nullopt;
  return undoStack->back().label;
}

std::optional<std::string> OpenDocument::redoLabel() const {
  if (redoStack->empty()) return std::nullopt;
  return redoStack->back().label;
}

void OpenDocument::stepThroughHistory(History& from, History& to) {
  if (from->empty() || !project.get()) return;
  std::optional<Step> step;
  from.mutate([&](auto& stack) {
    step = std::move(stack.back());
    stack.pop_back();
  });
  // The step over the same edit, the other way.
  to.mutate([&](auto& stack) { stack.push_back(Step{*project.get(), step->label}); });
  project.set(std::move(step->project));
  isDirty.set(true);
  if (hooks_.changed) hooks_.changed();
}

std::optional<ProjectTicket> OpenDocument::openProjectTicket() const {
  if (!project.get() || !package.get()) return std::nullopt;
  return ProjectTicket{project->value().id, package->value().url};
}

bool OpenDocument::isOpen(const ProjectTicket& ticket) const { return openProjectTicket() == ticket; }

}  // namespace vx
