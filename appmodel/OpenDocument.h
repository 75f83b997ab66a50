#pragma once
// The open project as the editor works on it: the document with its package, whether it is saved
// and where it lives, the editor's selection and playhead, and the one way it changes (edits,
// gestures, undo and redo over whole-document snapshots). Main thread only; the model holds the
// one instance.

#include <cstddef>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "appmodel/EditorSelection.h"
#include "appmodel/Observable.h"
#include "appmodel/ProjectTicket.h"
#include "core/Project/DemoProject.h"
#include "core/Project/ProjectPackage.h"

namespace vx {

class OpenDocument {
 public:
  static constexpr std::size_t kUndoLimit = 60;

  // What the holder does around a change of the document.
  struct Hooks {
    // After every change made by an edit, an undo or a redo (the autosave).
    std::function<void()> changed;
    // Before an undo or a redo moves to another snapshot (work still on its way to the document is
    // withdrawn, since it would land over the step the user went back or forward to).
    std::function<void()> steppingThroughHistory;
  };

  // One step of the history: the document on the far side of an edit, and the edit's name
  // ("Add Zoom"), which the Edit menu and the toolbar show ("Undo Add Zoom").
  struct Step {
    DemoProject project;
    std::string label;
    bool operator==(const Step&) const = default;
  };
  using History = Observable<std::deque<Step>, ObserveRule::always>;

  // What becomes the open document in place of the one before.
  struct Replacement {
    ProjectPackage package;
    DemoProject project;
    double playhead = 0;
    // A recording not yet kept on the shelf.
    bool isUnsaved = false;
  };

  explicit OpenDocument(Hooks hooks) : hooks_(std::move(hooks)) {}

  Observable<std::optional<DemoProject>> project;
  Observable<std::optional<ProjectPackage>, ObserveRule::always> package;
  Observable<bool> isUnsaved{false};
  Observable<EditorSelection> selection;
  Observable<bool> isDirty{false};
  // Whole-document snapshots, oldest first; changed in place, telling observers every time. Read
  // and observed from outside; only the document's own operations change them.
  const History& undoStack = undoStack_;
  const History& redoStack = redoStack_;
  const Observable<int>& gestureDepth = gestureDepth_;
  const Observable<bool>& gestureHasBaseline = gestureHasBaseline_;
  Observable<double> playhead{0};
  Observable<bool> isPlaying{false};

  // Another project becomes the open one: at `playhead` (set first, so the editor starts the new
  // project where it arrives), with nothing selected, no history and no unsaved edit.
  void replace(Replacement next);
  // No project is open any more.
  void close();

  // The one way the open project changes: `body` edits a copy, and when the copy differs it
  // becomes the project, with an undo snapshot (one per gesture, at most 60), redo cleared, the
  // project dirty and an autosave scheduled. The label names the change for people: a gesture's
  // step keeps the label of its first change.
  void edit(std::string_view label, const std::function<void(DemoProject&)>& body);
  void beginContinuousEdit();
  void endContinuousEdit();
  void undo();
  void redo();
  // The name of the edit an undo or a redo would step over; none with nothing to step over.
  std::optional<std::string> undoLabel() const;
  std::optional<std::string> redoLabel() const;
  // An edit that joins the newest undo step instead of making one (work that finishes after the
  // gesture it was asked in has ended, while nothing came after that gesture).
  void editJoiningLastStep(std::string_view label, const std::function<void(DemoProject&)>& body);

  // The open project, for work that applies its result later; nothing without one.
  std::optional<ProjectTicket> openProjectTicket() const;
  // Whether the project `ticket` was taken for is still the open one.
  bool isOpen(const ProjectTicket& ticket) const;

 private:
  void change(std::string_view label, const std::function<void(DemoProject&)>& body, bool joinsLastStep);
  // The newest snapshot of `from` becomes the project, which goes onto `to`.
  void stepThroughHistory(History& from, History& to);
  void clearHistory();

  const Hooks hooks_;
  History undoStack_;
  History redoStack_;
  Observable<int> gestureDepth_{0};
  Observable<bool> gestureHasBaseline_{false};
};

}  // namespace vx
