# Run by ctest (see TestSuites.cmake): lists the suites of one test executable and adds a test for
# each. Expects vexmara_suites_executable, vexmara_suites_target and vexmara_suites_environment.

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
string(REPLACE ";" "," listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
foreach(line IN LISTS lines)
  if(line MATCHES "^([A-Za-z_][A-Za-z0-9_/]*)\\.( .*)?$")
    set(suite "${CMAKE_MATCH_1}")
    set(name "${vexmara_suites_target}.${suite}")
    add_test("${name}" "${vexmara_suites_executable}" "--gtest_filter=${suite}.*")
    set_tests_properties("${name}" PROPERTIES ENVIRONMENT "${vexmara_suites_environment}")
  endif()
endforeach()
