#pragma once
// What a JSONWorkspace keeps, for the JSON layer's own files.

#include <string>

#include "core/Util/JSONDocument.h"
#include "core/Util/JSONStream.h"
#include "core/Util/JSONWorkspace.h"

namespace vx {

struct JSONWorkspace::Room {
  JSONDocument::Storage parsed;
  JSONStream stream{JSONLayout::sorted};
  std::string input;

  // Whether `text` lies in the input buffer with the parser's padding readable past its end.
  bool isPaddedInput(std::string_view text) const;
};

}  // namespace vx
