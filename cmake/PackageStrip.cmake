# Run by cpack over the staged package before it is packed (CPACK_PRE_BUILD_SCRIPTS): takes the
# compiler's .comment and .note sections out of the programs and modules, as Debian's dh_strip
# does; the build id stays. Their symbols and debug information are left to cpack, which moves
# them into the debug symbols package (CPACK_DEBIAN_DEBUGINFO_PACKAGE) and strips the rest.
find_program(VEXMARA_OBJCOPY NAMES objcopy REQUIRED)
file(GLOB_RECURSE staged LIST_DIRECTORIES false "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
foreach(file IN LISTS staged)
  if(IS_SYMLINK "${file}")
    continue()
  endif()
  file(READ "${file}" magic LIMIT 4 HEX)
  if(NOT magic STREQUAL "7f454c46")
    continue()
  endif()
  execute_process(COMMAND ${VEXMARA_OBJCOPY} --remove-section=.comment --remove-section=.note "${file}"
                  COMMAND_ERROR_IS_FATAL ANY)
endforeach()
