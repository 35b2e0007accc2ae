# Robustness of the whole MIRNAN: damaged and extreme inputs, and the inputs the fuzzer once
# found crashing, each run as a whole program on a small stack.
add_executable(analyzer_robust_tests ${CMAKE_CURRENT_LIST_DIR}/robust_inputs_test.cpp)
target_link_libraries(analyzer_robust_tests PRIVATE mirntest)
gtest_discover_tests(analyzer_robust_tests PROPERTIES TIMEOUT 600)
if(TARGET MIRNAN)
  add_dependencies(analyzer_robust_tests MIRNAN)
endif()

# The fuzzer's pipeline over the seed fixtures (tests/fuzz replays what the fuzzer found).
add_executable(analyzer_fuzz_regressions ${CMAKE_CURRENT_LIST_DIR}/robust_fuzz_test.cpp
               ${PROJECT_SOURCE_DIR}/fuzz/pipeline.cpp)
target_link_libraries(analyzer_fuzz_regressions PRIVATE analyzer_report analyzer_sections analyzer_shell
                      analyzer_core platform mirntest)
gtest_discover_tests(analyzer_fuzz_regressions PROPERTIES TIMEOUT 600)
