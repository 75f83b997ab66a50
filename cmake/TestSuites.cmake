# Registers a GoogleTest executable with CTest as one test per test suite: ctest runs
# "<executable> --gtest_filter=<Suite>.*" under the name "<target>.<Suite>".
#
# A test process pays for loading its shared libraries (FFmpeg, OpenCV, Tesseract, Mesa, Qt: close
# to 200 of them), which costs more than most of our tests do; one process per suite instead of
# one per test case keeps the suites apart while paying that once per suite. The suites are listed
# when ctest starts (like GoogleTest's PRE_TEST discovery), so a rebuilt executable is never
# listed from a stale copy.
#
# vexmara_add_test_suites(<target> [ENVIRONMENT <VAR=value>...])
set(VEXMARA_TEST_SUITES_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/TestSuitesAdd.cmake)

function(vexmara_add_test_suites target)
  cmake_parse_arguments(ARG "" "" "ENVIRONMENT" ${ARGN})
  set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake)
  file(GENERATE OUTPUT ${include_file} CONTENT
"set(vexmara_suites_executable [==[$<TARGET_FILE:${target}>]==])
set(vexmara_suites_target [==[${target}]==])
set(vexmara_suites_environment [==[${ARG_ENVIRONMENT}]==])
include([==[${VEXMARA_TEST_SUITES_SCRIPT}]==])
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()
