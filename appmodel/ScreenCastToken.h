#pragma once
// The desktop portal's restore token, kept in the settings so that the person chooses the screen
// in the portal's dialog once and later recordings skip it.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "appmodel/SettingsStore.h"

namespace vx::ScreenCastToken {

inline constexpr std::string_view storageKey = "com.vexmara.screenCastRestoreToken";

// The portal makes its tokens of printable ASCII (a UUID); anything else in the settings was not
// written by it, and the portal could not take it (a D-Bus string must be UTF-8).
inline constexpr std::size_t kLongestToken = 512;

inline bool isPlausible(std::string_view token) {
  if (token.empty() || token.size() > kLongestToken) return false;
  for (const char c : token)
    if (c < 0x21 || c > 0x7E) return false;
  return true;
}

// The kept token; nothing (the portal then asks again) when there is none or it is not one the
// portal could have made.
inline std::optional<std::string> load(const SettingsStore& store) {
  auto token = store.data(storageKey);
  if (!token || !isPlausible(*token)) return std::nullopt;
  return token;
}

inline void save(SettingsStore& store, std::string token) { store.setData(storageKey, std::move(token)); }

}  // namespace vx::ScreenCastToken
