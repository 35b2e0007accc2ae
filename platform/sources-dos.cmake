# DOS half of platform/: strings and paths, the DOS file view, devices, line reader, exec.
target_sources(platform PRIVATE paths.cpp dosview.cpp dosfile.cpp dosfind.cpp textlines.cpp exec.cpp
  statedirs.cpp)
