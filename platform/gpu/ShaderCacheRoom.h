#pragma once
// Mesa keeps the programs it compiles in a shader cache on disk, whose index it maps into memory:
// on a disk with no room left, writing to that mapping kills the process (SIGBUS) the first time a
// program is compiled. Before any context is made the cache is checked, and turned off for this
// run where it cannot grow, so that drawing goes on without it.

#include <cstdint>
#include <filesystem>
#include <optional>

namespace vx::ShaderCacheRoom {

// The room the cache needs on its disk when it has no index yet: the index and a few programs.
inline constexpr std::uintmax_t kNeededBytes = std::uintmax_t{64} << 20;

// Where the driver keeps its cache ("mesa_shader_cache" in MESA_SHADER_CACHE_DIR, else in
// XDG_CACHE_HOME, else in the home folder's ".cache"); nothing when none can be told.
std::optional<std::filesystem::path> cacheFolder();

// Whether the cache at `folder` can take what this run compiles: its index (when there is one) has
// all its blocks on the disk, or the disk has kNeededBytes free where the index would be made.
bool hasRoom(const std::filesystem::path& folder);

// Turns the shader cache off for this process (MESA_SHADER_CACHE_DISABLE) when it has no room;
// true when it did. Called once before any thread starts, since it sets the environment.
bool settle();

}  // namespace vx::ShaderCacheRoom
