// Music and effects on SDL_mixer. Volumes 0..1 map to SDL_mixer's 0..128; a failed file is logged
// once and remembered, so a missing sample costs nothing at every note that asks for it.
//
// Cannot do: more than kMixerChannels effects at once (the oldest stops); positional sound; music
// other than one stream at a time. Without an audio device everything is silent.
#include "engine/backend/sdl/mixer_audio.h"

#include "engine/core/log.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

namespace vk {
namespace {
int mixerVolume(float volume) {
    return static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

// The music or the effect of a path from its cache, opened on first use; a file that fails is logged
// once and then answered with null without trying again.
template <class T, class Open>
T* cachedOrOpen(std::map<std::string, T*>& cache, std::set<std::string>& missing, const std::string& fullPath,
                const char* what, Open open) {
    if (auto it = cache.find(fullPath); it != cache.end()) return it->second;
    if (missing.count(fullPath)) return nullptr;
    T* opened = open(fullPath.c_str());
    if (!opened) {
        log("cannot load %s %s: %s", what, fullPath.c_str(), Mix_GetError());
        missing.insert(fullPath);
        return nullptr;
    }
    cache.emplace(fullPath, opened);
    return opened;
}
} // namespace

MixerAudio::MixerAudio() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        log("no audio: %s", SDL_GetError());
        return;
    }
    Mix_Init(MIX_INIT_OGG);
    if (Mix_OpenAudio(kMixerRate, MIX_DEFAULT_FORMAT, 2, kMixerBufferSamples) != 0) {
        log("no audio device, sound is off: %s", Mix_GetError());
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    Mix_AllocateChannels(kMixerChannels);
    open_ = true;
    setMusicVolume(musicVolume_);
    setEffectsVolume(effectsVolume_);
}

MixerAudio::~MixerAudio() {
    if (!open_) return;
    releaseAll();
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void MixerAudio::releaseAll() {
    Mix_HaltMusic();
    Mix_HaltChannel(-1);
    playing_ = nullptr;
    voices_.releaseAll();
    for (auto& [path, m] : music_)
        Mix_FreeMusic(m);
    music_.clear();
    for (auto& [path, c] : effects_)
        Mix_FreeChunk(c);
    effects_.clear();
    missingMusic_.clear();
    missingEffects_.clear();
}

Mix_Music* MixerAudio::music(const std::string& fullPath) {
    if (!open_) return nullptr;
    return cachedOrOpen(music_, missingMusic_, fullPath, "music",
                        [](const char* path) { return Mix_LoadMUS(path); });
}

Mix_Chunk* MixerAudio::effect(const std::string& fullPath) {
    if (!open_) return nullptr;
    return cachedOrOpen(effects_, missingEffects_, fullPath, "sound",
                        [](const char* path) { return Mix_LoadWAV(path); });
}

bool MixerAudio::loadMusic(const std::string& fullPath) {
    return music(fullPath) != nullptr;
}

void MixerAudio::playMusic(const std::string& fullPath, bool loop) {
    Mix_Music* m = music(fullPath);
    if (!m) return;
    if (Mix_PlayMusic(m, loop ? -1 : 1) != 0) {
        log("cannot play music %s: %s", fullPath.c_str(), Mix_GetError());
        return;
    }
    playing_ = m;
    Mix_VolumeMusic(mixerVolume(musicVolume_));
}

void MixerAudio::stopMusic() {
    if (open_) Mix_HaltMusic();
}

void MixerAudio::pauseMusic() {
    if (open_) Mix_PauseMusic();
}

void MixerAudio::resumeMusic() {
    if (open_) Mix_ResumeMusic();
}

void MixerAudio::setMusicVolume(float volume) {
    musicVolume_ = std::clamp(volume, 0.0f, 1.0f);
    if (open_) Mix_VolumeMusic(mixerVolume(musicVolume_));
}

bool MixerAudio::isMusicPlaying() const {
    return open_ && Mix_PlayingMusic() && !Mix_PausedMusic();
}

double MixerAudio::musicPositionSeconds() const {
    // Mix_PlayingMusic stays true while paused, and a paused decoder does not move.
    if (!open_ || !playing_ || !Mix_PlayingMusic()) return 0;
    const double at = Mix_GetMusicPosition(playing_);
    return at >= 0 ? at : -1;
}

bool MixerAudio::loadEffect(const std::string& fullPath) {
    return effect(fullPath) != nullptr;
}

int MixerAudio::playEffect(const std::string& fullPath, bool loop) {
    Mix_Chunk* c = effect(fullPath);
    if (!c) return -1;
    const int loops = loop ? -1 : 0;
    int channel = Mix_PlayChannel(-1, c, loops);
    if (channel < 0) {
        // Every channel is busy, so every voice holds a play and this is the oldest. SDL_mixer's own
        // "oldest" compares millisecond start times, so notes of one frame tie; our order does not.
        const int oldest = voices_.freeOrOldest();
        Mix_HaltChannel(oldest);
        channel = Mix_PlayChannel(oldest, c, loops);
    }
    return voices_.start(channel);
}

void MixerAudio::stopEffect(int id) {
    const int channel = voices_.voiceOf(id);
    if (!open_ || channel < 0) return;
    Mix_HaltChannel(channel);
    voices_.release(channel);
}

void MixerAudio::pauseAllEffects() {
    if (!open_) return;
    // SDL_mixer marks a paused channel with the tick count of the pause, so a pause made while SDL's
    // millisecond counter reads 0 (its first millisecond, or when the 32-bit count wraps after 49.7
    // days) does not take and the sounds play on. Waiting out that one millisecond avoids it.
    while (SDL_GetTicks() == 0)
        SDL_Delay(1);
    Mix_Pause(-1);
}

void MixerAudio::resumeAllEffects() {
    if (open_) Mix_Resume(-1);
}

void MixerAudio::stopAllEffects() {
    if (open_) Mix_HaltChannel(-1);
    voices_.releaseAll();
}

void MixerAudio::setEffectsVolume(float volume) {
    effectsVolume_ = std::clamp(volume, 0.0f, 1.0f);
    if (open_) Mix_Volume(-1, mixerVolume(effectsVolume_));
}

void MixerAudio::unloadAllEffects() {
    if (!open_) return;
    Mix_HaltChannel(-1);
    voices_.releaseAll();
    for (auto& [path, c] : effects_)
        Mix_FreeChunk(c);
    effects_.clear();
}

// The device stays open: reopening it takes long enough to be heard, and the pause menu plays its
// button sound right after the full stop.
void MixerAudio::end() {
    if (open_) releaseAll();
}

} // namespace vk
