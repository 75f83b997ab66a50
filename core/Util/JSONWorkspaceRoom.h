#pragma once
// What a JSONWorkspace keeps, for the JSON layer's own files.

#include <string>

#include "core/Util/JSONDocument.h"
#include "core/Util/JSONTree.h"
#include "core/Util/JSONWorkspace.h"

namespace vx {

struct JSONWorkspace::Room {
  JSONDocument::Storage parsed;
  JSONTree tree{JSONLayout::sorted};
  std::string text;
  std::string input;

  // Whether `text` lies in the input buffer with the parser's padding readable past its end.
  bool isPaddedInput(std::string_view text) const;
};

}  // namespace vx
