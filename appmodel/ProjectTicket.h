#pragma once
// Which project a piece of work started for. Work that finishes later applies its result only when
// the same project is still open (OpenDocument::isOpen), so a result never lands in a project opened,
// built or closed in the meantime.

#include <filesystem>

#include "core/Util/UUID.h"

namespace vx {

struct ProjectTicket {
  UUID projectID;
  std::filesystem::path package;

  bool operator==(const ProjectTicket&) const = default;
};

}  // namespace vx
