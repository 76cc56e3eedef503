// The desktop audio backend on SDL_mixer: one music stream and a pool of effect channels, with
// decoded effects and opened music cached by full path until end() or unloadAllEffects().
#pragma once

#include "engine/core/audio.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <set>
#include <string>

struct Mix_Chunk;
typedef struct _Mix_Music Mix_Music;

namespace vk {

// 44.1 kHz is what every sample of the game is rendered at, so nothing is resampled.
inline constexpr int kMixerRate = 44100;
// A hit is heard up to about three buffers after the mixer is asked for it (the one being mixed and
// the device's two in flight), so the buffer is most of the touch-to-sound delay: 256 samples is
// 5.8 ms a buffer. Where the device refuses it, or cannot keep up, the mixer runs 512 (11.6 ms).
inline constexpr int kMixerBufferSamples = 256;
inline constexpr int kMixerFallbackBufferSamples = 512;
// One mixer channel per effect voice.
inline constexpr int kMixerChannels = kEffectVoices;
// Opened music files kept for playing again: the menus' two and a song's with room to spare. Each holds
// a decoder's state (some 200 KB for an Ogg file), and every song played would add one for the rest of
// the run.
inline constexpr size_t kMixerMusicKept = 4;

// Tells from the moments the device asks for sound whether it has run dry. The device plays at its
// rate from its first request on; whenever more time has passed than the sound handed to it lasts,
// it played silence. The device's clock and the wall clock drift apart by tens of parts per million,
// enough for a lone false alarm every few minutes, so only kUnderrunsToFallBack alarms within
// kUnderrunWindowNanos say that the device cannot keep up with the buffer.
class UnderrunWatch {
public:
    static constexpr int kUnderrunsToFallBack = 3;
    static constexpr int64_t kUnderrunWindowNanos = 10'000'000'000;

    explicit UnderrunWatch(int rate = kMixerRate) : rate_(rate) {}
    // The device asks for `samples` more at `nanos` (a steady clock). True from the request that
    // makes the alarms enough on.
    bool request(int64_t nanos, int samples);
    int underruns() const { return underruns_; }

private:
    int rate_;
    bool started_ = false, tripped_ = false;
    int64_t lastNanos_ = 0;
    double level_ = 0; // samples the device still holds, as far as the clock tells
    int underruns_ = 0;
    int64_t recent_[kUnderrunsToFallBack] = {}; // the times of the last alarms, oldest first
};

class MixerAudio : public AudioBackend {
public:
    // Opens the audio device, unless told to wait for open(); without one every call is silent (one
    // log line says why).
    explicit MixerAudio(bool openNow = true);
    ~MixerAudio() override;
    MixerAudio(const MixerAudio&) = delete;
    MixerAudio& operator=(const MixerAudio&) = delete;

    // Opens the device at kMixerBufferSamples, or kMixerFallbackBufferSamples when that is refused.
    // Answers why there is no sound, or "" when there is. It logs nothing and touches nothing but the
    // audio subsystem, so it may run on a thread while the main thread makes the window (after the
    // main thread has started SDL's video); the caller logs the answer.
    std::string open();
    bool isOpen() const { return open_; }

    // Once a frame, on the main thread: logs the buffer the device runs at once it has asked for its
    // first one, and moves to the larger buffer when the smaller one keeps running dry.
    void service();
    // Reopens the device at kMixerFallbackBufferSamples: decoded effects are kept, the song goes on
    // from where it was, the effects that were sounding stop. False when already there or closed.
    bool fallBack();
    // The samples per buffer the device asks for (as asked until its first request arrives).
    int bufferSamples() const;

    bool loadMusic(const std::string& fullPath) override;
    void playMusic(const std::string& fullPath, bool loop) override;
    void playMusicFrom(const std::string& fullPath, double seconds) override;
    void stopMusic() override;
    void pauseMusic() override;
    void resumeMusic() override;
    void setMusicVolume(float volume) override;
    bool isMusicPlaying() const override;
    // The decoder's position in the song (what the mixer has taken, up to a buffer ahead of what is
    // heard); within the current round of a looping song.
    double musicPositionSeconds() const override;

    bool loadEffect(const std::string& fullPath) override;
    int playEffect(const std::string& fullPath, bool loop) override;
    void stopEffect(int id) override;
    void pauseAllEffects() override;
    void resumeAllEffects() override;
    void stopAllEffects() override;
    void setEffectsVolume(float volume) override;
    void unloadEffect(const std::string& fullPath) override;
    void unloadAllEffects() override;

    void end() override;

    // For tests: how many decoded effects and opened music files are held.
    size_t cachedEffects() const { return effects_.size(); }
    size_t cachedMusic() const { return music_.size(); }

private:
    std::string openMixer(int samples); // Mix_OpenAudioDevice and what goes with it; "" or why not
    static void afterMix(void* self, uint8_t* stream, int len); // on the audio thread
    Mix_Chunk* effect(const std::string& fullPath);
    Mix_Music* music(const std::string& fullPath);
    // Without a device nothing decodes a preloaded file: its first bytes are judged instead, once.
    void checkWithoutDevice(const std::string& fullPath, const char* what);
    void releaseMusic();
    void releaseAll();

    bool open_ = false;
    bool audioStarted_ = false; // SDL's audio subsystem, ours to stop
    std::map<std::string, Mix_Chunk*> effects_;
    std::map<std::string, Mix_Music*> music_;
    std::map<std::string, uint64_t> musicUsed_; // when each was last asked for, counted in asks
    uint64_t musicAsks_ = 0;
    // Files that failed, logged once: a missing sample is asked for at every note that uses it.
    std::set<std::string> missingMusic_, missingEffects_;
    std::set<std::string> checkedWithoutDevice_;
    LateDecodes lateDecodes_;
    float musicVolume_ = 1.0f, effectsVolume_ = 1.0f;
    Mix_Music* playing_ = nullptr; // the music last started, for its position
    std::string playingPath_;
    bool playingLoop_ = false;
    EffectVoices voices_{kMixerChannels};

    int askedSamples_ = 0;
    bool watchDevice_ = false; // off where no device can run dry (SDL's dummy and disk drivers)
    bool sizeLogged_ = false;
    int bytesPerFrame_ = 4;
    // Written by the audio thread, read by service().
    std::atomic<int> deviceSamples_{0};
    std::atomic<bool> runningDry_{false};
    UnderrunWatch watch_; // the audio thread's alone while the device is open
};

} // namespace vk
