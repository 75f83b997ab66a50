#pragma once
// How an inspector control reads and writes one field of a settings record of the open project
// (the cursor, the screen style, the camera). A get reads the document anew every time, falling back
// to the record's defaults while no project is open; a set edits only when the value changes, so
// an unchanged value records no undo step, clears no redo history and schedules no save.

#include <string>
#include <utility>

#include "app/Model/FiniteValue.h"
#include "appmodel/OpenDocument.h"
#include "core/Project/CameraSettings.h"
#include "core/Project/CursorSettings.h"
#include "core/Project/DemoProject.h"
#include "core/Project/ScreenStyle.h"

namespace vx {

template <class Record, class T>
class FieldBinding {
 public:
  using Section = Record DemoProject::*;
  using Field = T Record::*;

  FieldBinding(OpenDocument& document, Section section, Field field, Record fallback, std::string label)
      : document_(&document),
        section_(section),
        field_(field),
        fallback_(std::move(fallback)),
        label_(std::move(label)) {}

  T get() const {
    const auto& project = document_->project.get();
    return project ? (*project).*section_.*field_ : fallback_.*field_;
  }

  // Nothing happens for a value equal to the current one, or one that is not finite.
  void set(const T& value) const {
    if (!FiniteValue::holds(value)) return;
    const auto& project = document_->project.get();
    if (project && (*project).*section_.*field_ == value) return;
    const auto section = section_;
    const auto field = field_;
    document_->edit(label_, [&](DemoProject& p) { p.*section.*field = value; });
  }

 private:
  OpenDocument* document_;
  Section section_;
  Field field_;
  Record fallback_;
  std::string label_;
};

namespace FieldBindings {

template <class T>
FieldBinding<CursorSettings, T> cursor(OpenDocument& document, T CursorSettings::*field) {
  return {document, &DemoProject::cursor, field, CursorSettings{}, "Change Cursor"};
}
template <class T>
FieldBinding<ScreenStyle, T> screen(OpenDocument& document, T ScreenStyle::*field) {
  return {document, &DemoProject::screen, field, ScreenStyle{}, "Change Screen"};
}
template <class T>
FieldBinding<CameraSettings, T> camera(OpenDocument& document, T CameraSettings::*field) {
  return {document, &DemoProject::camera, field, CameraSettings{}, "Change Camera"};
}

}  // namespace FieldBindings

}  // namespace vx
