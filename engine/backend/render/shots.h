// Screenshots at chosen times of a run (--shot T,… --shots DIR): which frame is captured, and the
// PNG it is written to, named by the requested time (shot-001.000.png for 1 s).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vk {

class RenderBackend;

class ShotSchedule {
public:
    ShotSchedule() = default;
    // Times in microseconds since the run started; the folder is created when the first shot is written.
    ShotSchedule(std::vector<int64_t> timesMicros, std::string dir);

    // Whether a frame at this time is captured: the first frame at or after a shot's time.
    bool due(int64_t elapsedMicros) const;
    // Writes the renderer's last frame for every shot that is due and drops them from the schedule.
    // A shot that cannot be written logs one line; the run goes on.
    void write(int64_t elapsedMicros, RenderBackend& renderer);

    bool pending() const { return next_ < times_.size(); }
    int64_t lastTimeMicros() const { return times_.empty() ? 0 : times_.back(); }
    static std::string fileName(int64_t timeMicros);

    // Makes the screenshot folder (empty: the current one) and checks a file can be written in it, so a
    // run that cannot keep its screenshots is refused before it starts. False with error set otherwise.
    static bool prepareFolder(const std::string& dir, std::string& error);

private:
    std::vector<int64_t> times_; // ascending
    size_t next_ = 0;
    std::string dir_;
};

} // namespace vk
