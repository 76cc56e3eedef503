// The screenshot schedule shared by the headless backend (virtual time) and the desktop (real time).
// Several shots due in one frame all get that frame, so a fast shot list loses none of its files.
#include "engine/backend/sdl/shots.h"

#include "engine/core/backend.h"
#include "engine/core/log.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace vk {

ShotSchedule::ShotSchedule(std::vector<int64_t> timesMicros, std::string dir)
    : times_(std::move(timesMicros)), dir_(dir.empty() ? std::string(".") : std::move(dir)) {
    std::sort(times_.begin(), times_.end());
}

bool ShotSchedule::due(int64_t elapsedMicros) const {
    return pending() && times_[next_] <= elapsedMicros;
}

std::string ShotSchedule::fileName(int64_t timeMicros) {
    // Milliseconds are what a person types; the name keeps three decimals and pads the seconds.
    const int64_t millis = (timeMicros + 500) / 1000;
    char name[64];
    std::snprintf(name, sizeof name, "shot-%03" PRId64 ".%03" PRId64 ".png", millis / 1000, millis % 1000);
    return name;
}

void ShotSchedule::write(int64_t elapsedMicros, RenderBackend& renderer) {
    if (!due(elapsedMicros)) return;
    std::error_code ec;
    std::filesystem::create_directories(dir_, ec);
    if (ec) log("cannot create the shots folder %s: %s", dir_.c_str(), ec.message().c_str());
    while (due(elapsedMicros)) {
        const std::string path = (std::filesystem::path(dir_) / fileName(times_[next_])).string();
        if (!renderer.saveFrame(path)) log("cannot write the screenshot %s", path.c_str());
        ++next_;
    }
}

} // namespace vk
