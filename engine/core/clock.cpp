// The wall clock the game reads: the backend's (virtual when headless), else the system's.
// Reading it through the backend is what makes a headless run repeatable to the microsecond.
#include "engine/core/clock.h"

#include "engine/core/backend.h"
#include "engine/core/director.h"

#include <chrono>

namespace vk {

int64_t nowMicros() {
    const Director& director = Director::shared();
    if (director.backend()) return director.nowMicros();
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

int gettimeofday(TimeVal* tv) {
    if (!tv) return -1;
    const int64_t us = nowMicros();
    tv->tv_sec = us / 1000000;
    tv->tv_usec = us % 1000000;
    return 0;
}

} // namespace vk
