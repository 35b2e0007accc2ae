# Platform DOS/paths/exec tests.
