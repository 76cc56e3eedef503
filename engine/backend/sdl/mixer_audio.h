// The desktop audio backend on SDL_mixer: one music stream and a pool of effect channels, with
// decoded effects and opened music cached by full path until end() or unloadAllEffects().
#pragma once

#include "engine/core/audio.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>

struct Mix_Chunk;
typedef struct _Mix_Music Mix_Music;

namespace vk {

// 44.1 kHz is what every sample of the game is rendered at, so nothing is resampled.
inline constexpr int kMixerRate = 44100;
// A hit must sound within a frame or two of the touch: 512 samples is 11.6 ms of latency.
inline constexpr int kMixerBufferSamples = 512;
// One mixer channel per effect voice.
inline constexpr int kMixerChannels = kEffectVoices;

class MixerAudio : public AudioBackend {
public:
    // Opens the audio device; without one every call is silent (one log line says why).
    MixerAudio();
    ~MixerAudio() override;
    MixerAudio(const MixerAudio&) = delete;
    MixerAudio& operator=(const MixerAudio&) = delete;

    bool isOpen() const { return open_; }

    bool loadMusic(const std::string& fullPath) override;
    void playMusic(const std::string& fullPath, bool loop) override;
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
    void unloadAllEffects() override;

    void end() override;

    // For tests: how many decoded effects and opened music files are held.
    size_t cachedEffects() const { return effects_.size(); }
    size_t cachedMusic() const { return music_.size(); }

private:
    Mix_Chunk* effect(const std::string& fullPath);
    Mix_Music* music(const std::string& fullPath);
    void releaseAll();

    bool open_ = false;
    std::map<std::string, Mix_Chunk*> effects_;
    std::map<std::string, Mix_Music*> music_;
    // Files that failed, logged once: a missing sample is asked for at every note that uses it.
    std::set<std::string> missingMusic_, missingEffects_;
    float musicVolume_ = 1.0f, effectsVolume_ = 1.0f;
    Mix_Music* playing_ = nullptr; // the music last started, for its position
    EffectVoices voices_{kMixerChannels};
};

} // namespace vk
