// vinylkeys --calibrate: measures how late the player hears the sound. A click track of 16 beats plays;
// the player presses Space (or taps) on each click; the median of how far each press lands after its
// click is the audio offset, handed to `save` (the program writes it to settings.ini).
#pragma once

#include "engine/core/application.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vk {

struct CalibrationTrack {
    static constexpr int kBeats = 16;
    // Whole frames at 60 a second, so a headless run clicks on exact frame times.
    static constexpr int64_t kLeadInMicros = 2'000'000; // to read the instructions and find the beat
    static constexpr int64_t kBeatMicros = 600'000;     // 100 beats a minute
    // A press further than half a beat from every click is no answer to any of them.
    static constexpr int64_t kFarthestMicros = kBeatMicros / 2;
    // Fewer answered clicks than this measure nothing (the player was not playing along).
    static constexpr int kLeastTaps = kBeats / 2;
};

// The median lateness in whole milliseconds of each click's first press (presses[i] for clicks[i];
// a negative press is none); false with too few presses.
bool medianLatenessMs(const std::vector<int64_t>& clicks, const std::vector<int64_t>& presses, int& ms);

class CalibrationApp : public Application {
public:
    // save gets the offset once measured; it answers where it was kept (for the closing words), or ""
    // when it could not be kept.
    explicit CalibrationApp(std::function<std::string(int offsetMs)> save) : save_(std::move(save)) {}
    bool onLaunched() override;

private:
    std::function<std::string(int)> save_;
};

} // namespace vk
