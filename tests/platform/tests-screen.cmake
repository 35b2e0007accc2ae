# Platform screen/keys/display tests.
add_executable(screen_probe screen_probe.cpp)
target_link_libraries(screen_probe PRIVATE platform)

add_executable(platform_screen_tests
  screen_buffer_test.cpp key_script_test.cpp key_decode_test.cpp headless_test.cpp
  update_gate_test.cpp view_pan_test.cpp)
target_link_libraries(platform_screen_tests PRIVATE platform mirntest)
target_compile_definitions(platform_screen_tests PRIVATE
  SCREEN_PROBE="$<TARGET_FILE:screen_probe>")
add_dependencies(platform_screen_tests screen_probe)
gtest_discover_tests(platform_screen_tests)

# The real terminal path, through tmux.
add_executable(platform_tmux_tests tmux_screen_test.cpp)
target_link_libraries(platform_tmux_tests PRIVATE mirntest)
target_compile_definitions(platform_tmux_tests PRIVATE SCREEN_PROBE="$<TARGET_FILE:screen_probe>")
add_dependencies(platform_tmux_tests screen_probe)
gtest_discover_tests(platform_tmux_tests)
