# Platform additions made by the program folders' developers (one target_sources line each).
