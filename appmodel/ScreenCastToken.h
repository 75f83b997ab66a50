#pragma once
// The desktop portal's restore token, kept in the settings so that the person chooses the screen
// in the portal's dialog once and later recordings skip it.

#include <optional>
#include <string>
#include <string_view>

#include "appmodel/SettingsStore.h"

namespace vx::ScreenCastToken {

inline constexpr std::string_view storageKey = "com.vexmara.screenCastRestoreToken";

inline std::optional<std::string> load(const SettingsStore& store) {
  auto token = store.data(storageKey);
  if (!token || token->empty()) return std::nullopt;
  return token;
}

inline void save(SettingsStore& store, std::string token) { store.setData(storageKey, std::move(token)); }

}  // namespace vx::ScreenCastToken
