#pragma once
// The kind of a zoom as the editor presents it. It is derived from the zoom's fields and never
// stored, so it has raw values but no JSON of its own.

#include <array>
#include <string_view>

#include "core/Util/EnumTable.h"

namespace vx {

// `automatic` is the kind whose raw value is "auto" (a keyword in C++).
enum class ZoomKind { automatic, manual, follow, loupe };

template <>
struct EnumTable<ZoomKind> {
  static constexpr std::string_view typeName = "ZoomKind";
  static constexpr std::array cases = {
      EnumCase{ZoomKind::automatic, "auto", "Auto"},
      EnumCase{ZoomKind::manual, "manual", "Manual"},
      EnumCase{ZoomKind::follow, "follow", "Follow"},
      EnumCase{ZoomKind::loupe, "loupe", "Glass Loupe"},
  };
};

// The kinds offered by the zoom inspector's picker; `automatic` is only ever made by Auto Polish.
inline constexpr std::array<ZoomKind, 3> pickableZoomKinds = {ZoomKind::manual, ZoomKind::follow,
                                                              ZoomKind::loupe};

// The identity of a kind in lists: its raw value.
constexpr std::string_view id(ZoomKind kind) { return rawValue(kind); }

// The name of the symbol drawn beside the kind.
constexpr std::string_view symbol(ZoomKind kind) {
  switch (kind) {
    case ZoomKind::automatic:
      return "wand.and.stars";
    case ZoomKind::manual:
      return "plus.magnifyingglass";
    case ZoomKind::follow:
      return "cursorarrow.motionlines";
    case ZoomKind::loupe:
      return "magnifyingglass.circle";
  }
  return {};
}

// The sentence the inspector shows under the kind picker.
constexpr std::string_view summary(ZoomKind kind) {
  switch (kind) {
    case ZoomKind::automatic:
      return "Made from your clicks. Re-running Auto Polish replaces it.";
    case ZoomKind::manual:
      return "Zooms to one spot and holds there.";
    case ZoomKind::follow:
      return "Zooms in and re-aims to keep the pointer in view.";
    case ZoomKind::loupe:
      return "A glass lens that follows the cursor and magnifies what's under it. The rest of the screen "
             "stays still.";
  }
  return {};
}

}  // namespace vx
