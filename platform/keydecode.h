// Terminal input to BIOS key words. Bytes come in with the time they arrived; an Esc that
// starts no sequence is a key of its own once kEscDelayMs pass without another byte, and
// Esc + letter is Alt + letter. Everything is decided by the fixed tables in keydecode.cpp,
// so the decoding is tested by feeding bytes and times. Internal to platform/.
#pragma once
#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "platform/keys.h"

namespace plat {

inline constexpr int kEscDelayMs = 25;

// A key word, with the pointer position for mouse buttons.
struct InputEvent {
    KeyWord key;
    bool mouse = false;
    int col = 0, row = 0;   // mouse position from 1
    bool operator==(const InputEvent&) const = default;
};

class KeyDecoder {
public:
    explicit KeyDecoder(bool utf8 = true) : utf8_(utf8) {}

    void feed(std::string_view bytes, long long nowMs);
    // The next decoded event, if one is complete (or resolved by the Esc delay) at nowMs.
    std::optional<InputEvent> next(long long nowMs);
    // Bytes held back waiting for the rest of a sequence?
    bool pending() const { return !buf_.empty(); }
    // Milliseconds until held-back bytes resolve by themselves (0 when already due), or -1.
    int msUntilResolved(long long nowMs) const;
    void clear();

private:
    std::string buf_;
    long long lastByteMs_ = 0;
    bool utf8_;
    unsigned heldButtons_ = 0;   // 1 left, 2 middle, 4 right

    // Decodes the head of buf_: the bytes used (0 = incomplete), and the event if any.
    size_t decodeHead(bool timedOut, std::optional<InputEvent>& out);
    size_t decodeEscape(bool timedOut, std::optional<InputEvent>& out);
    size_t decodeSequence(bool timedOut, std::optional<InputEvent>& out);
    size_t decodeChar(bool timedOut, std::optional<InputEvent>& out);
    std::optional<InputEvent> mouseEvent(unsigned code, int col, int row, bool release);
};

}  // namespace plat
