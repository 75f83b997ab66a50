#pragma once
// What the editor has selected: one item of the document by its id, a whole look section, or
// nothing.

#include <cstddef>
#include <functional>
#include <optional>

#include "core/Util/UUID.h"

namespace vx {

class EditorSelection {
 public:
  // In declaration order; the position is part of the hash.
  enum class Kind { none, clip, zoom, overlay, redaction, background, cursor, camera, audio, captions };

  constexpr EditorSelection() = default;

  static EditorSelection none() { return EditorSelection(Kind::none); }
  static EditorSelection clip(const UUID& id) { return EditorSelection(Kind::clip, id); }
  static EditorSelection zoom(const UUID& id) { return EditorSelection(Kind::zoom, id); }
  static EditorSelection overlay(const UUID& id) { return EditorSelection(Kind::overlay, id); }
  static EditorSelection redaction(const UUID& id) { return EditorSelection(Kind::redaction, id); }
  static EditorSelection background() { return EditorSelection(Kind::background); }
  static EditorSelection cursor() { return EditorSelection(Kind::cursor); }
  static EditorSelection camera() { return EditorSelection(Kind::camera); }
  static EditorSelection audio() { return EditorSelection(Kind::audio); }
  static EditorSelection captions() { return EditorSelection(Kind::captions); }

  Kind kind() const { return kind_; }
  // The item's id for clip, zoom, overlay and redaction; nothing for the other cases.
  const std::optional<UUID>& id() const { return id_; }

  bool operator==(const EditorSelection&) const = default;

 private:
  explicit EditorSelection(Kind kind, std::optional<UUID> id = std::nullopt) : kind_(kind), id_(id) {}

  Kind kind_ = Kind::none;
  std::optional<UUID> id_;
};

}  // namespace vx

// The case's position, then the id for the four cases that carry one.
template <>
struct std::hash<vx::EditorSelection> {
  std::size_t operator()(const vx::EditorSelection& selection) const noexcept;
};
