# Tests of the report sections (warnings, hierarchies, cross-references).
add_executable(sections_test ${CMAKE_CURRENT_LIST_DIR}/sections_test.cpp)
target_link_libraries(sections_test PRIVATE analyzer_sections mirntest)
gtest_discover_tests(sections_test)

# Whole reports of MIRNAN against golden report files.
add_executable(sections_report_test ${CMAKE_CURRENT_LIST_DIR}/sections_report_test.cpp)
target_link_libraries(sections_report_test PRIVATE mirntest platform)
gtest_discover_tests(sections_report_test)
if(TARGET MIRNAN)
  add_dependencies(sections_report_test MIRNAN)
endif()
