// Screen furniture and command input.
