#pragma once
// Who holds Vexmara's copyright and under which licence people get it: what each program's
// "--version" says after its name, and what the package's copyright file and AppStream data say.

#include <string_view>

namespace vx::LicenceNotice {

// The licence's SPDX identifier.
inline constexpr std::string_view kLicence = "GPL-3.0-or-later";
// The notice, four lines ending in a new line.
inline constexpr std::string_view kNotice =
    "Copyright (C) 2026 Vexmara\n"
    "Licence GPL-3.0-or-later: GNU GPL version 3 or later <https://www.gnu.org/licenses/gpl-3.0.html>.\n"
    "This is free software: you are free to change and redistribute it.\n"
    "There is NO WARRANTY, to the extent permitted by law.\n";

}  // namespace vx::LicenceNotice
