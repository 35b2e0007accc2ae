# Tests of the analysis core: tables, scanner, scope analysis, final passes.
add_executable(core_tests
  ${CMAKE_CURRENT_LIST_DIR}/core_tables_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/core_scanner_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/core_analysis_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/core_literal_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/core_scope_rules_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/literal_final.cpp
  ${CMAKE_CURRENT_LIST_DIR}/core_large_test.cpp)
target_link_libraries(core_tests PRIVATE analyzer_core bench_corpus mirntest)
gtest_discover_tests(core_tests DISCOVERY_TIMEOUT 60)

# Adversarial call graphs, each analyzed in well under a second; the timeout only catches a
# walk that blows up again.
add_executable(core_callgraph_tests ${CMAKE_CURRENT_LIST_DIR}/core_callgraph_test.cpp)
target_link_libraries(core_callgraph_tests PRIVATE analyzer_core bench_corpus mirntest)
gtest_discover_tests(core_callgraph_tests DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 120)
