# Run by cpack over the staged package before it is packed (CPACK_PRE_BUILD_SCRIPTS): strips the
# programs and modules as Debian's dh_strip does. Symbols and debug information go, and the
# compiler's .comment and .note sections with them; the build id stays. Modules also lose the
# symbols that no relocation needs.
find_program(VEXMARA_STRIP NAMES strip REQUIRED)
file(GLOB_RECURSE staged LIST_DIRECTORIES false "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
foreach(file IN LISTS staged)
  if(IS_SYMLINK "${file}")
    continue()
  endif()
  file(READ "${file}" magic LIMIT 4 HEX)
  if(NOT magic STREQUAL "7f454c46")
    continue()
  endif()
  set(options --remove-section=.comment --remove-section=.note)
  if(file MATCHES "\\.so$")
    list(APPEND options --strip-unneeded)
  endif()
  execute_process(COMMAND ${VEXMARA_STRIP} ${options} "${file}" COMMAND_ERROR_IS_FATAL ANY)
endforeach()
