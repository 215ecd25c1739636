#pragma once

#include <cstdint>

namespace tolvan {

class Clock;

// Epoch milliseconds that never repeat and never go back: the clock's time, or one more
// than the last value given when the clock has not passed it (two calls in the same
// millisecond, or a clock set back).
class RelojMonotono {
public:
    explicit RelojMonotono(Clock& clock) : clock_(clock) {}

    int64_t ahora();
    // The last value given; 0 before the first call.
    int64_t ultimo() const { return ultimo_; }

private:
    Clock& clock_;
    int64_t ultimo_ = 0;
};

}  // namespace tolvan
