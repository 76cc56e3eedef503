// The screenshot schedule shared by the headless backend (virtual time) and the desktop (real time).
// Several shots due in one frame all get that frame, so a fast shot list loses none of its files.
#include "engine/backend/render/shots.h"

#include "engine/core/backend.h"
#include "engine/base/log.h"

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace vk {
namespace {
std::string folderOrCurrent(std::string dir) {
    return dir.empty() ? std::string(".") : dir;
}
} // namespace

ShotSchedule::ShotSchedule(std::vector<int64_t> timesMicros, std::string dir)
    : times_(std::move(timesMicros)), dir_(folderOrCurrent(std::move(dir))) {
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

bool ShotSchedule::prepareFolder(const std::string& dir, std::string& error) {
    const std::filesystem::path folder = folderOrCurrent(dir);
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        error = "cannot create the shots folder " + folder.string() + ": " + ec.message();
        return false;
    }
    // A file of our own, made and removed at once: the folder may exist and still refuse files.
    std::string probe = (folder / ".vinylkeys-shot-XXXXXX").string();
    const int fd = mkstemp(probe.data());
    if (fd < 0) {
        error = "cannot write in the shots folder " + folder.string() + ": " + std::strerror(errno);
        return false;
    }
    ::close(fd);
    ::unlink(probe.c_str());
    return true;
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
