# The command line, the report stream and its page model, the listing, MIRN.SCR and the
# error path's clean-up.
add_executable(analyzer_shell_tests
  shell_cmdline_test.cpp
  shell_report_test.cpp
  shell_listing_test.cpp)
target_link_libraries(analyzer_shell_tests PRIVATE analyzer_shell mirntest)
gtest_discover_tests(analyzer_shell_tests)
