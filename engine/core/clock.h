// The wall clock the game reads (seconds and microseconds, like gettimeofday), from the backend,
// so a headless run is exact to the microsecond and repeatable.
#pragma once

#include <cstdint>

namespace vk {

struct TimeVal {
    int64_t tv_sec = 0;
    int64_t tv_usec = 0;
};

// Fills tv from the running backend's clock (the system clock before a backend is set); returns 0.
int gettimeofday(TimeVal* tv);
int64_t nowMicros();

} // namespace vk
