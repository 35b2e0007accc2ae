target_sources(platform PRIVATE paths.cpp)
