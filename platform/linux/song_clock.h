// A headless run whose input script counts from the song's start: the events wait until the first song
// music plays (menu music lives under sound/, songs under NeL_Data/), then each comes on the first frame
// at or after that moment plus its time. A frame hook that adds these to the frames' input; everything
// else is the headless backend's.
#pragma once

#include "engine/backend/headless/headless_backend.h"
#include "engine/backend/headless/input_script.h"
#include "engine/core/frame_hook.h"

#include <cstdint>
#include <vector>

namespace vk {

class SongClock : public FrameHook {
public:
    // A script timed from the song waits this long for the music; a play that never starts ends the run.
    static constexpr int64_t kSongWaitMicros = 60'000'000;

    // quitWhenDone: send a quit once the script is played and the run has passed lastShotMicros (-1: no
    // screenshots), as the headless backend does for a script timed from the start.
    SongClock(HeadlessBackend& headless, std::vector<ScriptEvent> script, bool quitWhenDone,
              int64_t lastShotMicros);
    ~SongClock() override;
    SongClock(const SongClock&) = delete;
    SongClock& operator=(const SongClock&) = delete;

    // Virtual time of the frame the song's music started in, -1 before it has.
    int64_t songStartMicros() const { return songStart_; }
    bool scriptDone() const { return next_ == script_.size(); }

    void frame(int64_t& micros, std::vector<InputEvent>& events) override;

private:
    void quit(std::vector<InputEvent>& out);

    HeadlessBackend& headless_;
    std::vector<ScriptEvent> script_;
    size_t next_ = 0;
    bool quitWhenDone_ = false, quitSent_ = false;
    int64_t lastShot_ = -1;
    int64_t songStart_ = -1;
};

} // namespace vk
