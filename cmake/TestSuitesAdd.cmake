# Run by ctest (see TestSuites.cmake): lists the suites of one test executable and adds a test for
# each, with the cost cmake/TestCosts.cmake gives its suites. Expects vexmara_suites_executable,
# vexmara_suites_target and vexmara_suites_environment.

if(NOT EXISTS "${vexmara_suites_executable}")
  # Not built (yet): a test that fails and says so, rather than silently nothing.
  add_test("${vexmara_suites_target}.NOT_BUILT" "${vexmara_suites_executable}")
  return()
endif()

execute_process(
  COMMAND "${vexmara_suites_executable}" --gtest_list_tests
  OUTPUT_VARIABLE listing ERROR_VARIABLE listing_errors RESULT_VARIABLE listing_result TIMEOUT 60)
if(NOT listing_result EQUAL 0)
  # The listing itself failed (a crash at start-up, a missing library): the same command as a
  # test, so the failure and its output show in the run.
  add_test("${vexmara_suites_target}.LISTING_FAILED" "${vexmara_suites_executable}" --gtest_list_tests)
  return()
endif()

# Suite lines are the unindented ones, "Suite." or "Instance/Suite." with an optional comment
# ("  # TypeParam = int"); test lines are indented. Anything else (a banner) is ignored.
# Consecutive suites share a process until the group would hold more than
# vexmara_suites_group_cases test cases; a larger suite runs alone.
include(${CMAKE_CURRENT_LIST_DIR}/TestCosts.cmake)
set(suite_cost_names "")
set(suite_cost_seconds "")
while(vexmara_suite_costs)
  list(POP_FRONT vexmara_suite_costs cost_name cost_seconds)
  list(APPEND suite_cost_names "${cost_name}")
  list(APPEND suite_cost_seconds "${cost_seconds}")
endwhile()

string(REPLACE ";" "," listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(group_suites "")
set(group_cases 0)
set(suite "")
set(suite_cases 0)

macro(vexmara_flush_group)
  if(group_suites)
    list(GET group_suites 0 first)
    list(LENGTH group_suites count)
    if(count EQUAL 1)
      set(name "${vexmara_suites_target}.${first}")
    else()
      list(GET group_suites -1 last)
      set(name "${vexmara_suites_target}.${first}..${last}")
    endif()
    list(TRANSFORM group_suites APPEND ".*" OUTPUT_VARIABLE patterns)
    list(JOIN patterns ":" filter)
    add_test("${name}" "${vexmara_suites_executable}" "--gtest_filter=${filter}")
    set_tests_properties("${name}" PROPERTIES ENVIRONMENT "${vexmara_suites_environment}"
                                              LABELS "${group_suites}")
    set(cost 0)
    foreach(member IN LISTS group_suites)
      list(FIND suite_cost_names "${member}" at)
      if(at GREATER -1)
        list(GET suite_cost_seconds ${at} seconds)
        math(EXPR cost "${cost} + ${seconds}")
      endif()
    endforeach()
    if(cost GREATER 0)
      set_tests_properties("${name}" PROPERTIES COST ${cost})
    endif()
  endif()
  set(group_suites "")
  set(group_cases 0)
endmacro()

macro(vexmara_end_suite)
  if(suite)
    math(EXPR together "${group_cases} + ${suite_cases}")
    if(group_suites AND together GREATER vexmara_suites_group_cases)
      vexmara_flush_group()
    endif()
    list(APPEND group_suites "${suite}")
    math(EXPR group_cases "${group_cases} + ${suite_cases}")
  endif()
endmacro()

foreach(line IN LISTS lines)
  if(line MATCHES "^([A-Za-z_][A-Za-z0-9_/]*)\\.( .*)?$")
    vexmara_end_suite()
    set(suite "${CMAKE_MATCH_1}")
    set(suite_cases 0)
  elseif(suite AND line MATCHES "^  [A-Za-z0-9_/]")
    math(EXPR suite_cases "${suite_cases} + 1")
  endif()
endforeach()
vexmara_end_suite()
vexmara_flush_group()
