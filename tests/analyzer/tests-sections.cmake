# Tests of the report sections (warnings, hierarchies, cross-references).
add_executable(sections_test ${CMAKE_CURRENT_LIST_DIR}/sections_test.cpp)
target_link_libraries(sections_test PRIVATE analyzer_sections mirntest)
gtest_discover_tests(sections_test)
