# Shared helpers for the library folders.

# The standard library headers most sources use. Parsing them costs more than most of our own
# sources do, so they are precompiled once, by VexmaraLibraryPCH, for every library and benchmark.
# Precompiled headers hold only headers from outside the repository: a precompiled copy of our own
# would rebuild everything on every change to it, and a compiler cache shared between checkouts
# could hand out one made from another checkout's files.
set(VEXMARA_STD_PCH <algorithm> <array> <atomic> <charconv> <chrono> <cmath> <condition_variable>
  <cstddef> <cstdint> <deque> <expected> <filesystem> <functional> <limits> <map> <memory> <mutex>
  <optional> <set> <span> <string> <string_view> <system_error> <thread> <unordered_map>
  <unordered_set> <utility> <variant> <vector>)

# Some libraries' pkg-config flags define _REENTRANT (PulseAudio's, GLib's -pthread), and a
# precompiled header is refused where the macros differ; glibc ignores it, so every target has it.
add_compile_definitions(_REENTRANT)

file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/VexmaraLibraryPCH.cpp
  CONTENT "// Owner of the libraries' shared precompiled header.\n")
add_library(VexmaraLibraryPCH OBJECT ${PROJECT_BINARY_DIR}/VexmaraLibraryPCH.cpp)
target_precompile_headers(VexmaraLibraryPCH PRIVATE ${VEXMARA_STD_PCH})

# Reuses the shared precompiled header of the standard library, or, given headers of its own,
# precompiles those with the standard library's for this target alone.
function(vexmara_precompile target)
  if(ARGN)
    target_precompile_headers(${target} PRIVATE ${VEXMARA_STD_PCH} ${ARGN})
  else()
    target_precompile_headers(${target} REUSE_FROM VexmaraLibraryPCH)
  endif()
endfunction()

# vexmara_unity(<target> [<most>])
# Compiles a target's sources in batches, one compiler run per batch: the headers they share are
# parsed, and the templates they share instantiated and compiled, once a batch instead of once a
# file. A target gets as few batches of at most <most> sources (the libraries' limit unless given;
# 0 for one batch) as hold them, all of about one size, so that no small remainder makes a batch
# of its own. The sizes are reckoned when its folder's CMakeLists.txt ends, with every source added.
set(VEXMARA_LIBRARY_UNITY_LIMIT 32 CACHE STRING "Library sources at most in one unity batch (0: one batch a target)")
function(vexmara_unity target)
  set(most ${VEXMARA_LIBRARY_UNITY_LIMIT})
  if(ARGC GREATER 1)
    set(most ${ARGV1})
  endif()
  if(VEXMARA_UNITY_BUILD)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${most})
    # In a batch the compiler takes every source but the first for a header, and warns when a class
    # of the source holds a type from the source's own anonymous namespace.
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    if(most GREATER 0)
      # (A deferred call reads its arguments when it runs: they are written out here.)
      cmake_language(EVAL CODE "cmake_language(DEFER CALL vexmara_even_unity_batches [[${target}]] ${most})")
    endif()
  endif()
endfunction()
function(vexmara_even_unity_batches target most)
  get_target_property(sources ${target} SOURCES)
  set(count 0)
  foreach(source IN LISTS sources)
    get_source_file_property(alone ${source} SKIP_UNITY_BUILD_INCLUSION)
    if(source MATCHES "\\.(cpp|cc|cxx)$" AND NOT alone)
      math(EXPR count "${count} + 1")
    endif()
  endforeach()
  if(count GREATER 0)
    math(EXPR batches "(${count} + ${most} - 1) / ${most}")
    math(EXPR batch "(${count} + ${batches} - 1) / ${batches}")
    set_target_properties(${target} PROPERTIES UNITY_BUILD_BATCH_SIZE ${batch})
  endif()
endfunction()

# vexmara_apart(<source> ...)
# Keeps sources of the calling folder's targets out of the unity batches, each compiled to an object
# of its own, so that a program links one only if it uses it. The deterministic backends that stand
# beside the real ones for the tests (a test-pattern camera, a test tone, a clock and a main queue
# moved by hand) are kept so: no program that never uses them carries them.
function(vexmara_apart)
  set_source_files_properties(${ARGN} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()

# vexmara_library(<target> <folder> [LIBS ...] [PCH ...] [EXCLUDE ...])
# A static library from every .cpp under <folder> but those EXCLUDE names (a module's); headers are
# included from the repository root ("core/Util/TimeRange.h"). PCH names headers to precompile
# besides the standard library's.
function(vexmara_library target folder)
  cmake_parse_arguments(ARG "" "" "LIBS;PCH;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${folder}/*.cpp)
  if(ARG_EXCLUDE)
    list(REMOVE_ITEM sources ${ARG_EXCLUDE})
  endif()
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${ARG_LIBS})
  vexmara_precompile(${target} ${ARG_PCH})
  vexmara_unity(${target})
endfunction()

# vexmara_module(<target> SOURCES ... [LIBS ...])
# A module the programs load when a job first needs it (platform/module/Modules.h): <target>.so
# beside the application's image, in the build tree as installed, where the image finds it through
# its RUNPATH ($ORIGIN) and every other program of the build tree through its own. Only its entry is
# visible; the libraries it links stay its own.
set(VEXMARA_MODULE_DIR ${PROJECT_BINARY_DIR}/app)
list(APPEND CMAKE_BUILD_RPATH ${VEXMARA_MODULE_DIR})
function(vexmara_module target)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${target} MODULE ${ARG_SOURCES})
  # It needs no RUNPATH (its libraries are the system's): see vexmara_installed_rpath.
  set_target_properties(${target} PROPERTIES PREFIX "" LIBRARY_OUTPUT_DIRECTORY ${VEXMARA_MODULE_DIR}
    POSITION_INDEPENDENT_CODE ON CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON SKIP_BUILD_RPATH ON)
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PRIVATE ${ARG_LIBS})
  # Every symbol it needs is linked in (a missing one fails the build, not a job); none of its
  # static libraries' names is shown. clang's fuzzing runtime lives in the program alone, so a
  # module of the fuzz build leaves its symbols open.
  target_link_options(${target} PRIVATE -Wl,--exclude-libs,ALL)
  if(NOT VEXMARA_FUZZ)
    target_link_options(${target} PRIVATE -Wl,--no-undefined)
  endif()
  set_property(GLOBAL APPEND PROPERTY VEXMARA_MODULES ${target})
endfunction()

# vexmara_installed_rpath(<target> [<RUNPATH>])
# An installed program is built with the RUNPATH it keeps installed (none, or one relative to
# itself), so that installing it changes nothing: CMake would otherwise pad the build tree's RUNPATH
# with a trailing ':', which the loader reads as the working folder, so that every library such a
# program loads was first looked for, a dozen times, wherever it was started from.
function(vexmara_installed_rpath target)
  if(ARGC GREATER 1)
    set_target_properties(${target} PROPERTIES BUILD_WITH_INSTALL_RPATH ON INSTALL_RPATH "${ARGV1}")
  else()
    set_target_properties(${target} PROPERTIES SKIP_BUILD_RPATH ON)
  endif()
endfunction()
