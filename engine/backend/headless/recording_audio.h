// An audio backend that plays nothing and records every call with the clock's time (vk::nowMicros,
// virtual when headless) and its arguments: the headless program's audio and the tests' witness.
#pragma once

#include "engine/core/audio.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace vk {

struct AudioCall {
    int64_t micros = 0; // vk::nowMicros() when the call was made
    std::string name;   // the AudioBackend method: "loadMusic", "playEffect", "end", …
    std::string path;   // full path, for the calls that take one
    bool loop = false;  // playMusic, playEffect
    float volume = 0;   // setMusicVolume, setEffectsVolume
    int id = 0;         // playEffect: the id it answered (-1: nothing played); stopEffect: the id asked for
    bool ok = true;     // false when the file was missing (nothing was loaded or played)
    double from = 0;    // playMusic: the seconds into the song it started from

    // One line: seconds with microseconds, the name, then the arguments the call has, e.g.
    // "1700000001.250000 playEffect /res/sound/button.ogg once #3", "… stopEffect #3",
    // "… playMusic /res/song.ogg once from 12.345" or "… setMusicVolume 0.500".
    std::string line() const;
};

class RecordingAudio : public AudioBackend {
public:
    bool loadMusic(const std::string& fullPath) override;
    void playMusic(const std::string& fullPath, bool loop) override;
    void playMusicFrom(const std::string& fullPath, double seconds) override;
    void stopMusic() override;
    void pauseMusic() override;
    void resumeMusic() override;
    void setMusicVolume(float volume) override;
    bool isMusicPlaying() const override { return musicPlaying_ && !musicPaused_; }
    // The virtual time the song has played: it follows the engine's clock, holds while paused and is 0
    // once stopped. The recorder never decodes, so it cannot know a song's length: a song played
    // once goes on counting until it is stopped.
    double musicPositionSeconds() const override;

    bool loadEffect(const std::string& fullPath) override;
    int playEffect(const std::string& fullPath, bool loop) override;
    void stopEffect(int id) override;
    void pauseAllEffects() override;
    void resumeAllEffects() override;
    void stopAllEffects() override;
    void setEffectsVolume(float volume) override;
    // Forgets the decoded file: a later play of it decodes it again. Its plays go on (the recorder
    // cannot tell one play's sound from another's).
    void unloadEffect(const std::string& fullPath) override;
    void unloadAllEffects() override;
    void end() override;

    // On: a file is also judged by its first bytes (soundFileProblem), as a decoder would refuse it, and
    // one that fails is named and counts as missing. Off (tests' stand-in files): existence is enough.
    void setCheckSounds(bool on) { checkSounds_ = on; }

    // Where each call's line() goes as it is made (null: nowhere), and whether calls() keeps them. A long
    // run keeps nothing: a call held for the run's end is memory that grows with every note.
    void setStream(std::FILE* stream) { stream_ = stream; }
    void setKeepCalls(bool on) { keepCalls_ = on; }

    // Called with every call as it is recorded (the headless program streams its audio log so).
    void setOnCall(std::function<void(const AudioCall&)> fn) { onCall_ = std::move(fn); }
    const std::vector<AudioCall>& calls() const { return calls_; }
    std::vector<AudioCall> callsNamed(const std::string& name) const;
    void clearCalls() { calls_.clear(); }
    // Every call as line(), one per line; false when the file cannot be written.
    bool writeLog(const std::string& path) const;

    // What a listener would hear now.
    const std::string& music() const { return music_; } // the last music played (full path), if any
    float musicVolume() const { return musicVolume_; }
    float effectsVolume() const { return effectsVolume_; }
    bool effectsPaused() const { return effectsPaused_; }
    // Effects decoded so far (each path once, however often it is loaded or played).
    size_t decodedEffects() const { return effects_.size(); }
    // Whether the play with this id still holds a voice. The recorder cannot know how long a sound
    // is, so a play lasts until it is stopped or its voice goes to a newer sound (the pool is as
    // large as the mixer's).
    bool isEffectSounding(int id) const { return voices_.voiceOf(id) >= 0; }

private:
    AudioCall call(const char* name, const std::string& path = {}) const; // stamped with the clock
    void playMusicAt(const std::string& fullPath, bool loop, double seconds);
    void record(AudioCall call);
    // Whether the file is there (and, checking, looks whole); one that is not is named once per path.
    bool available(const std::string& fullPath, const char* what);

    std::vector<AudioCall> calls_;
    std::function<void(const AudioCall&)> onCall_;
    std::set<std::string> effects_;
    std::set<std::string> present_; // checking: files judged whole
    std::set<std::string> missing_; // files not there (checking: or not whole)
    bool checkSounds_ = false;
    std::FILE* stream_ = nullptr;
    bool keepCalls_ = true;
    std::string music_;
    bool musicPlaying_ = false, musicPaused_ = false, effectsPaused_ = false;
    float musicVolume_ = 1, effectsVolume_ = 1;
    int64_t musicStartMicros_ = 0; // clock reading at which the song would have started, pauses left out
    int64_t musicPausedMicros_ = 0;
    EffectVoices voices_;
    LateDecodes lateDecodes_;
};

} // namespace vk
