// A private scratch file: created exclusively (never over an existing name or through a
// symbolic link) with owner-only access (0600), close-on-exec, held open until it is removed.
// It is locked (flock) while held, so a file left by a process that was killed can be told
// from one in use: only the former can be locked by somebody else.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace plat {

class PrivateFile {
public:
    PrivateFile() = default;
    ~PrivateFile();   // closes and removes the file if it is still there
    PrivateFile(const PrivateFile&) = delete;
    PrivateFile& operator=(const PrivateFile&) = delete;

    // Creates the file named by a DOS path. Returns a DOS result code: 0, 3 (path not found),
    // 5 (access denied, also when the name already exists), 101 (disk full) ...
    int create(std::string_view dosPath);
    bool isOpen() const { return fd_ >= 0; }
    int write(const void* data, size_t count);   // whole count or an error code
    int read(void* data, size_t count, size_t& got);
    int seek(int64_t position);
    int sync();
    // Closes the file and deletes it. Safe to call from a signal handler's clean-up: it uses
    // only the descriptor and the host path kept since create.
    void remove();

private:
    int fd_ = -1;
    char hostPath_[4096] = {};
    int signalSlot_ = -1;   // the path held for an exit from inside a signal handler
};

// The process's data size in bytes (resident data and heap), at least 1: the amount a DOS
// program would have to swap out to give its memory to a child.
long long processDataSize();

// Removes the file named by a DOS path when it is a private file left by a process that has
// ended (a regular file of this user that nobody holds locked). True when it was removed.
bool removeAbandonedPrivateFile(std::string_view dosPath);

}  // namespace plat
