#pragma once
// The folder names of project packages: the project's name made safe for a file name, numbered
// when the plain name is taken.

#include <string>
#include <string_view>

namespace vx::PackageName {

// Every "/" and ":" becomes "-"; nothing else changes.
std::string fileSafe(std::string_view name);

// "My demo.recproj" for the first candidate (1 or less), "My demo 2.recproj", "My demo 3.recproj"…
// after it. `safeName` is already file-safe.
std::string candidate(std::string_view safeName, int number);

}  // namespace vx::PackageName
