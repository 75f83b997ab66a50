# Registers a GoogleTest executable with CTest as one test per test suite: ctest runs
# "<executable> --gtest_filter=<Suite>.*" under the name "<target>.<Suite>".
#
# A test process pays for loading its shared libraries (FFmpeg, OpenCV, Tesseract, Mesa, Qt: close
# to 200 of them) and for the sanitizers' start and leak check, which costs more than most of our
# suites take; so small neighbouring suites share a process, up to VEXMARA_TEST_GROUP_CASES test
# cases, under the name "<target>.<FirstSuite>..<LastSuite>" (a suite alone keeps
# "<target>.<Suite>"; the test's LABELS list its suites). The suites are listed when ctest starts
# (like GoogleTest's PRE_TEST discovery), so a rebuilt executable is never listed from a stale copy.
#
# vexmara_add_test_suites(<target> [ENVIRONMENT <VAR=value>...])
set(VEXMARA_TEST_SUITES_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/TestSuitesAdd.cmake)
set(VEXMARA_TEST_GROUP_CASES 32 CACHE STRING "Test cases at most in one test process, unless one suite has more")

function(vexmara_add_test_suites target)
  cmake_parse_arguments(ARG "" "" "ENVIRONMENT" ${ARGN})
  set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake)
  file(GENERATE OUTPUT ${include_file} CONTENT
"set(vexmara_suites_executable [==[$<TARGET_FILE:${target}>]==])
set(vexmara_suites_target [==[${target}]==])
set(vexmara_suites_environment [==[${ARG_ENVIRONMENT}]==])
set(vexmara_suites_group_cases ${VEXMARA_TEST_GROUP_CASES})
include([==[${VEXMARA_TEST_SUITES_SCRIPT}]==])
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()
