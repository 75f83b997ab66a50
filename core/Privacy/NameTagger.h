#pragma once
// Finds personal names in a line of text with a gazetteer: a capitalised word that is a known given
// name, joined with up to two capitalised words that follow it after single spaces ("Anna Maria
// Schmidt"), and a known surname after a title ("Dr. Weber"). This is approximate: it misses
// names not in its list and names written in capitals, and it takes a capitalised word after a
// given name for a surname. The classifier runs it only when names are switched on.

#include <string_view>
#include <vector>

#include "core/Privacy/SensitiveMatch.h"

namespace vx::NameTagger {

// The names' UTF-16 ranges, in text order, not overlapping.
std::vector<UTF16Range> personalNames(std::u16string_view text);

}  // namespace vx::NameTagger
