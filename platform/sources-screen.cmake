# Screen buffer, CP437, keys, the key script, and the terminal and headless displays.
target_sources(platform PRIVATE
  screen.cpp cp437.cpp keys.cpp keyscript.cpp terminal.cpp
  display_headless.cpp display_curses.cpp)
