# Screen buffer, CP437, keys, the key script, key decoding, and the terminal and headless
# displays.
target_sources(platform PRIVATE
  screen.cpp cp437.cpp keys.cpp keyscript.cpp keydecode.cpp signals.cpp terminal.cpp
  display_headless.cpp display_curses.cpp viewpan.cpp linedraw.cpp)
set(CURSES_NEED_NCURSES TRUE)
set(CURSES_NEED_WIDE TRUE)
find_package(Curses REQUIRED)
target_include_directories(platform PRIVATE ${CURSES_INCLUDE_DIRS})
target_link_libraries(platform PRIVATE ${CURSES_LIBRARIES})
