// The song-timed script: held back until the song's music is heard, then played against that moment.
#include "platform/linux/song_clock.h"

#include "engine/base/log.h"
#include "engine/backend/headless/recording_audio.h"

#include <algorithm>

namespace vk {
namespace {

// The slash before NeL_Data is part of the match, so a path that starts with the folder name does
// not count.
bool isSongMusic(const AudioCall& call) {
    return call.name == "playMusic" && call.path.find("/NeL_Data/") != std::string::npos;
}

} // namespace

SongClock::SongClock(HeadlessBackend& headless, std::vector<ScriptEvent> script, bool quitWhenDone,
                     int64_t lastShotMicros)
    : headless_(headless), script_(std::move(script)), quitWhenDone_(quitWhenDone),
      lastShot_(lastShotMicros) {
    // frame() stops at the first event not yet due, so the script must be in time order; a stable
    // sort keeps events of equal time as written.
    std::stable_sort(script_.begin(), script_.end(),
                     [](const ScriptEvent& a, const ScriptEvent& b) { return a.atMicros < b.atMicros; });
    headless_.recordingAudio().setOnCall([this](const AudioCall& call) {
        // Only the first match sets the start, so later song music cannot shift the script.
        if (songStart_ < 0 && isSongMusic(call)) songStart_ = headless_.elapsedMicros();
    });
}

SongClock::~SongClock() {
    // The callback holds this, so it must go first; headless_ must outlive this object.
    headless_.recordingAudio().setOnCall(nullptr);
}

void SongClock::frame(int64_t&, std::vector<InputEvent>& out) {
    const int64_t now = headless_.elapsedMicros();
    if (songStart_ < 0) {
        if (now > kSongWaitMicros && !quitSent_) {
            log("the song's music did not start within %lld s; the script timed from it is not played",
                static_cast<long long>(kSongWaitMicros / 1'000'000));
            quit(out);
        }
        return;
    }
    // As the headless backend does: the last event still gets a frame to take effect in.
    if (quitWhenDone_ && next_ == script_.size() && now > lastShot_) quit(out);
    while (next_ < script_.size() && songStart_ + script_[next_].atMicros <= now) {
        const ScriptEvent& e = script_[next_++];
        out.push_back(e.event);
        // Stamped with its due time, not the frame's: song start 2'000'000 plus 500'000 gives
        // 2'500'000 past the epoch, even on a frame at 2'510'000.
        out.back().atMicros = kHeadlessEpochMicros + songStart_ + e.atMicros;
    }
}

void SongClock::quit(std::vector<InputEvent>& out) {
    // The conditions in frame() stay true on later frames, so this keeps the quit to one.
    if (quitSent_) return;
    out.push_back({InputEvent::Kind::Quit, 0, {}});
    quitSent_ = true;
}

} // namespace vk
