# Platform DOS/paths/exec tests.
add_executable(exec_child exec_child.cpp)
add_executable(largepages_child largepages_child.cpp)
target_link_libraries(largepages_child PRIVATE platform)

add_executable(platform_dos_tests
  paths_test.cpp dos_view_test.cpp dos_replace_test.cpp dos_device_test.cpp user_path_test.cpp textlines_test.cpp textcode_test.cpp exec_test.cpp largepages_test.cpp)
target_link_libraries(platform_dos_tests PRIVATE platform mirntest)
target_compile_definitions(platform_dos_tests PRIVATE
  EXEC_CHILD="$<TARGET_FILE:exec_child>" LARGEPAGES_CHILD="$<TARGET_FILE:largepages_child>")
add_dependencies(platform_dos_tests exec_child largepages_child)
gtest_discover_tests(platform_dos_tests)
