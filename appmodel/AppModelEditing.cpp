// The one edit transaction of the open project, and undo and redo over whole-document snapshots.
#include <algorithm>
#include <optional>
#include <utility>

#include "appmodel/AppModel.h"
#include "appmodel/ProjectFiles.h"

namespace vx {

namespace {

// Undo and redo: the newest snapshot of `from` becomes the project, which goes onto `to`.
template <class Stack>
void stepThroughHistory(AppModel& model, Stack& from, Stack& to) {
  if (from->empty() || !model.project.get()) return;
  std::optional<DemoProject> snapshot;
  from.mutate([&](auto& stack) {
    snapshot = std::move(stack.back());
    stack.pop_back();
  });
  to.mutate([&](auto& stack) { stack.push_back(*model.project.get()); });
  model.project.set(std::move(snapshot));
  model.isDirty.set(true);
  model.projectFiles().scheduleSave();
}

}  // namespace

void AppModel::edit(std::string_view, const std::function<void(DemoProject&)>& body) {
  if (!project.get()) return;
  const DemoProject& current = *project.get();
  DemoProject working = current;
  body(working);
  if (working == current) return;

  // A gesture keeps the state from before its first change as its one snapshot.
  if (!(gestureDepth.get() > 0 && gestureHasBaseline.get())) {
    undoStack.mutate([&](auto& stack) {
      stack.push_back(current);
      while (stack.size() > kUndoLimit) stack.pop_front();
    });
    gestureHasBaseline.set(gestureDepth.get() > 0);
  }
  redoStack.mutate([](auto& stack) { stack.clear(); });
  project.setChanged(std::move(working));
  isDirty.set(true);
  projectFiles_->scheduleSave();
}

void AppModel::beginContinuousEdit() {
  gestureDepth.set(gestureDepth.get() + 1);
  gestureHasBaseline.set(false);
}

void AppModel::endContinuousEdit() {
  gestureDepth.set(std::max(gestureDepth.get() - 1, 0));
  if (gestureDepth.get() == 0) gestureHasBaseline.set(false);
}

// A smoothing still on its way would land over the step the user went back or forward to.
void AppModel::undo() {
  withdrawCursorSmoothing();
  stepThroughHistory(*this, undoStack, redoStack);
}

void AppModel::redo() {
  withdrawCursorSmoothing();
  stepThroughHistory(*this, redoStack, undoStack);
}

}  // namespace vx
