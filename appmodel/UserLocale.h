#pragma once
// The locale the user asked for, as the environment names it, in the form speech recognition and
// transcripts store ("de_DE" for LC_ALL, LC_MESSAGES or LANG set to "de_DE.UTF-8@euro").

#include <optional>
#include <string>
#include <string_view>

namespace vx {

// The identifier of the first of LC_ALL, LC_MESSAGES and LANG that is set and not empty, without
// its encoding and modifier; "en_US" when that one is "C" or "POSIX" or none is set.
std::string userLocaleIdentifier();
// The same rule for given values (nothing for an unset variable).
std::string localeIdentifier(std::optional<std::string_view> lcAll,
                             std::optional<std::string_view> lcMessages,
                             std::optional<std::string_view> lang);

}  // namespace vx
