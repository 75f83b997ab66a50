#include "appmodel/OpenDocument.h"

#include <algorithm>

namespace vx {

void OpenDocument::replace(Replacement next) {
  playhead.set(next.playhead);
  package.set(std::move(next.package));
  project.set(std::move(next.project));
  // A selection names items of the project it was made in.
  selection.set(EditorSelection::none());
  clearHistory();
  isDirty.set(false);
  isUnsaved.set(next.isUnsaved);
}

void OpenDocument::close() {
  project.set(std::nullopt);
  package.set(std::nullopt);
  isUnsaved.set(false);
  isDirty.set(false);
  selection.set(EditorSelection::none());
  clearHistory();
  playhead.set(0);
}

void OpenDocument::clearHistory() {
  undoStack_.mutate([](auto& stack) { stack.clear(); });
  redoStack_.mutate([](auto& stack) { stack.clear(); });
}

void OpenDocument::edit(std::string_view label, const std::function<void(DemoProject&)>& body) {
  change(label, body, false);
}

void OpenDocument::editJoiningLastStep(std::string_view label,
                                       const std::function<void(DemoProject&)>& body) {
  change(label, body, true);
}

void OpenDocument::change(std::string_view label, const std::function<void(DemoProject&)>& body,
                          bool joinsLastStep) {
  if (!project.get()) return;
  const DemoProject& current = *project.get();
  DemoProject working = current;
  body(working);
  if (working == current) return;

  // A gesture keeps the state from before its first change as its one snapshot.
  if (!joinsLastStep && !(gestureDepth_.get() > 0 && gestureHasBaseline_.get())) {
    undoStack_.mutate([&](auto& stack) {
      stack.push_back(Step{current, std::string(label)});
      while (stack.size() > kUndoLimit) stack.pop_front();
    });
    gestureHasBaseline_.set(gestureDepth_.get() > 0);
  }
  redoStack_.mutate([](auto& stack) { stack.clear(); });
  project.setChanged(std::move(working));
  isDirty.set(true);
  if (hooks_.changed) hooks_.changed();
}

void OpenDocument::beginContinuousEdit() {
  gestureDepth_.set(gestureDepth_.get() + 1);
  gestureHasBaseline_.set(false);
}

void OpenDocument::endContinuousEdit() {
  gestureDepth_.set(std::max(gestureDepth_.get() - 1, 0));
  if (gestureDepth_.get() == 0) gestureHasBaseline_.set(false);
}

void OpenDocument::undo() {
  if (hooks_.steppingThroughHistory) hooks_.steppingThroughHistory();
  stepThroughHistory(undoStack_, redoStack_);
}

void OpenDocument::redo() {
  if (hooks_.steppingThroughHistory) hooks_.steppingThroughHistory();
  stepThroughHistory(redoStack_, undoStack_);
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
