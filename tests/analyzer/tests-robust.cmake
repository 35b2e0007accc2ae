# Robustness of the whole MIRNAN: damaged and extreme inputs, and the inputs the fuzzer once
# found crashing (fuzz/regressions), each run as a whole program on a small stack.
add_executable(analyzer_robust_tests ${CMAKE_CURRENT_LIST_DIR}/robust_inputs_test.cpp)
target_link_libraries(analyzer_robust_tests PRIVATE mirntest)
gtest_discover_tests(analyzer_robust_tests PROPERTIES TIMEOUT 600)
if(TARGET MIRNAN)
  add_dependencies(analyzer_robust_tests MIRNAN)
endif()
