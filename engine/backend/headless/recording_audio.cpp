// The recording audio backend: state a listener would notice, and a log of every call.
// Files are only checked for existence (vk::Files), never decoded, so any file stands in for a sound.
#include "engine/backend/headless/recording_audio.h"

#include "engine/core/clock.h"
#include "engine/base/files.h"
#include "engine/base/log.h"

#include <cinttypes>
#include <cstdio>

namespace vk {

// Builds one log line: a time of 1050000 µs, an effect a.ogg played once with id 3, gives
// "1.050000 playEffect a.ogg once #3". The microseconds are padded to six digits, without which
// 1.05 s would read as 1.50000.
std::string AudioCall::line() const {
    char head[64];
    std::snprintf(head, sizeof head, "%" PRId64 ".%06" PRId64 " ", micros / 1000000, micros % 1000000);
    std::string out = head + name;
    if (!path.empty()) out += " " + path;
    if (name == "playMusic" || name == "playEffect") out += loop ? " loop" : " once";
    if (name == "playMusic" && from > 0) {
        char at[40];
        std::snprintf(at, sizeof at, " from %.3f", from);
        out += at;
    }
    // A playEffect that failed has no voice, so it ends in "missing" instead of an id; stopEffect
    // shows the id it was asked for.
    if ((name == "playEffect" && ok) || name == "stopEffect") out += " #" + std::to_string(id);
    if (name == "setMusicVolume" || name == "setEffectsVolume") {
        char v[32];
        std::snprintf(v, sizeof v, " %.3f", double(volume));
        out += v;
    }
    if (!ok) out += " missing";
    return out;
}

AudioCall RecordingAudio::call(const char* name, const std::string& path) const {
    AudioCall c;
    c.micros = nowMicros();
    c.name = name;
    c.path = path;
    return c;
}

// The call goes to the stream and the listener first, because keeping it moves its contents away.
void RecordingAudio::record(AudioCall c) {
    if (stream_) std::fprintf(stream_, "%s\n", c.line().c_str());
    if (onCall_) onCall_(c);
    if (keepCalls_) calls_.push_back(std::move(c));
}

// Decides whether a file counts as playable. With checkSounds_ the verdict is remembered in
// present_ or missing_, which unloading and end() leave alone, so a file is judged and reported
// once. Without it, existence is asked again on each call for a file not in effects_, so one that
// appears later is found.
bool RecordingAudio::available(const std::string& fullPath, const char* what) {
    if (effects_.count(fullPath) || present_.count(fullPath)) return true;
    std::string why;
    if (checkSounds_) {
        // Judged once: reading a file's first page at every note would be the cost a preload avoids.
        if (missing_.count(fullPath)) return false;
        why = soundFileProblem(fullPath);
        if (why.empty()) present_.insert(fullPath);
    } else if (!Files::shared().exists(fullPath)) {
        why = "no such file";
    }
    if (why.empty()) return true;
    missing_.insert(fullPath);
    loadFailures_.report(what, fullPath, why);
    return false;
}

bool RecordingAudio::loadMusic(const std::string& fullPath) {
    AudioCall c = call("loadMusic", fullPath);
    c.ok = available(fullPath, "music");
    record(c);
    return c.ok;
}

void RecordingAudio::playMusic(const std::string& fullPath, bool loop) {
    playMusicAt(fullPath, loop, 0);
}

void RecordingAudio::playMusicFrom(const std::string& fullPath, double seconds) {
    // A negative or NaN position becomes 0. The call is logged as playMusic, with the position
    // when it is above 0.
    playMusicAt(fullPath, false, seconds > 0 ? seconds : 0);
}

// No sound runs, so the position is kept as the moment the song would have begun: started at clock
// second 100 from 12.5, that is 87.5, and a second later the position is 13.5. A file that is not
// available still ends the music before it.
void RecordingAudio::playMusicAt(const std::string& fullPath, bool loop, double seconds) {
    AudioCall c = call("playMusic", fullPath);
    c.loop = loop;
    c.from = seconds;
    c.ok = available(fullPath, "music");
    musicPlaying_ = c.ok;
    musicPaused_ = false;
    musicStartMicros_ = c.micros - int64_t(seconds * 1e6);
    music_ = c.ok ? fullPath : std::string();
    record(std::move(c));
}

double RecordingAudio::musicPositionSeconds() const {
    if (!musicPlaying_) return 0;
    // While paused, the clock is read as of the pause, which holds the position still.
    const int64_t at = musicPaused_ ? musicPausedMicros_ : nowMicros();
    return double(at - musicStartMicros_) / 1e6;
}

void RecordingAudio::stopMusic() {
    musicPlaying_ = musicPaused_ = false;
    record(call("stopMusic"));
}

void RecordingAudio::pauseMusic() {
    AudioCall c = call("pauseMusic");
    // A second pause must not move musicPausedMicros_, or resumeMusic() would leave part of the
    // silence in the position.
    if (musicPlaying_ && !musicPaused_) {
        musicPaused_ = true;
        musicPausedMicros_ = c.micros;
    }
    record(std::move(c));
}

void RecordingAudio::resumeMusic() {
    AudioCall c = call("resumeMusic");
    // The start moves later by the length of the pause: paused at second 10 and resumed at 14, it
    // shifts by 4 and the position goes on where it stood.
    if (musicPaused_) musicStartMicros_ += c.micros - musicPausedMicros_;
    musicPaused_ = false;
    record(std::move(c));
}

void RecordingAudio::setMusicVolume(float volume) {
    musicVolume_ = volume;
    AudioCall c = call("setMusicVolume");
    c.volume = volume;
    record(std::move(c));
}

bool RecordingAudio::loadEffect(const std::string& fullPath) {
    AudioCall c = call("loadEffect", fullPath);
    c.ok = available(fullPath, "sound");
    if (c.ok) effects_.insert(fullPath);
    record(c);
    return c.ok;
}

int RecordingAudio::playEffect(const std::string& fullPath, bool loop) {
    AudioCall c = call("playEffect", fullPath);
    c.loop = loop;
    c.ok = available(fullPath, "sound");
    // Playing an effect that was not preloaded decodes it on the spot.
    if (c.ok && effects_.insert(fullPath).second) lateDecodes_.note(fullPath);
    c.id = c.ok ? voices_.start(voices_.freeOrOldest()) : -1;
    // Copied out before record() takes the call by move.
    const int id = c.id;
    record(std::move(c));
    return id;
}

void RecordingAudio::stopEffect(int id) {
    AudioCall c = call("stopEffect");
    c.id = id;
    voices_.release(voices_.voiceOf(id));
    record(std::move(c));
}

void RecordingAudio::pauseAllEffects() {
    effectsPaused_ = true;
    record(call("pauseAllEffects"));
}

void RecordingAudio::resumeAllEffects() {
    effectsPaused_ = false;
    record(call("resumeAllEffects"));
}

void RecordingAudio::stopAllEffects() {
    voices_.releaseAll();
    record(call("stopAllEffects"));
}

void RecordingAudio::setEffectsVolume(float volume) {
    effectsVolume_ = volume;
    AudioCall c = call("setEffectsVolume");
    c.volume = volume;
    record(std::move(c));
}

void RecordingAudio::unloadEffect(const std::string& fullPath) {
    // An effect that is not held leaves no line in the log. Voices are not released here, unlike
    // in unloadAllEffects().
    if (effects_.erase(fullPath) == 0) return;
    record(call("unloadEffect", fullPath));
}

void RecordingAudio::unloadAllEffects() {
    voices_.releaseAll();
    effects_.clear();
    record(call("unloadAllEffects"));
}

// Playback state and held effects are cleared, but the volumes and the verdicts on files stay.
void RecordingAudio::end() {
    musicPlaying_ = musicPaused_ = effectsPaused_ = false;
    music_.clear();
    effects_.clear();
    voices_.releaseAll();
    record(call("end"));
}

std::vector<AudioCall> RecordingAudio::callsNamed(const std::string& name) const {
    std::vector<AudioCall> out;
    for (const AudioCall& c : calls_)
        if (c.name == name) out.push_back(c);
    return out;
}

// Writes the calls kept in memory, so those made while keepCalls_ is off are absent. Closing
// flushes what is still buffered, hence its result decides the answer.
bool RecordingAudio::writeLog(const std::string& path) const {
    std::FILE* f = std::fopen(path.c_str(), "w");
    if (!f) return false;
    for (const AudioCall& c : calls_)
        std::fprintf(f, "%s\n", c.line().c_str());
    return std::fclose(f) == 0;
}

} // namespace vk
