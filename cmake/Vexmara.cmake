# Shared helpers for the library folders.

# vexmara_library(<target> <folder> [LIBS ...] [PCH ...])
# A static library from every .cpp under <folder>; headers are included from the repository root
# ("core/Util/TimeRange.h").
function(vexmara_library target folder)
  cmake_parse_arguments(ARG "" "" "LIBS;PCH" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${folder}/*.cpp)
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${ARG_LIBS})
  if(ARG_PCH)
    target_precompile_headers(${target} PRIVATE ${ARG_PCH})
  endif()
endfunction()
