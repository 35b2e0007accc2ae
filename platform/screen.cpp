// Screen buffer.
