// Paths.
