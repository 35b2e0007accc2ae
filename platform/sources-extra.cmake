# Platform additions made by the program folders' developers (one target_sources line each).
target_sources(platform PRIVATE privatefile.cpp)
target_sources(platform PRIVATE sysmem.cpp)
target_sources(platform PRIVATE fsidentity.cpp)
target_sources(platform PRIVATE handover.cpp)
target_sources(platform PRIVATE args.cpp)
target_sources(platform PRIVATE textcode.cpp)
