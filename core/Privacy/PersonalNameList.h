#pragma once
// The gazetteer of the name tagger: common given names and surnames of many languages, in lower
// case, one per line. Names that are also everyday English words ("Will", "May", "Grace", "Max")
// are left out, since screen text is full of those words.

#include <string_view>

namespace vx::PersonalNameList {

std::string_view givenNames();
std::string_view surnames();

}  // namespace vx::PersonalNameList
