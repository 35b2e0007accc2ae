target_sources(platform PRIVATE screen.cpp)
