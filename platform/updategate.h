#pragma once
// When a display draws an update of its buffer. A program busy with a long task updates its
// screen thousands of times a second; an update within the gap of the last one drawn is held
// back, and the display draws the held one at the next update after the gap, or before it
// waits or hands the terminal over. Times in milliseconds of a monotonic clock.

namespace plat {

class UpdateGate {
public:
    explicit UpdateGate(long long gapMs) : gap_(gapMs) {}

    // An update at now: true when it is to be drawn now (then call drawn); otherwise it is
    // held. A forced update (a full redraw, a new size) is always drawn.
    bool take(long long now, bool force) {
        if (!force && last_ >= 0 && now - last_ < gap_) {
            held_ = true;
            return false;
        }
        return true;
    }
    void drawn(long long now) {
        last_ = now;
        held_ = false;
    }
    // An update is held back (to be drawn before a wait).
    bool held() const { return held_; }
    // An update is held back and the gap since the last drawing has passed.
    bool heldDue(long long now) const { return held_ && now - last_ >= gap_; }

private:
    long long gap_;
    long long last_ = -1;
    bool held_ = false;
};

}  // namespace plat
