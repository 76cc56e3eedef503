// Music and effects on SDL_mixer. Volumes 0..1 map to SDL_mixer's 0..128; a failed file is logged
// once and remembered, so a missing sample costs nothing at every note that asks for it.
//
// Cannot do: more than kMixerChannels effects at once (the oldest stops); positional sound; music
// other than one stream at a time. Without an audio device everything is silent.
#include "engine/backend/desktop/mixer_audio.h"

#include "engine/base/log.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace vk {
namespace {
int mixerVolume(float volume) {
    return static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

// The music or the effect of a path from its cache, opened on first use; a file that fails is named
// once and then answered with null without trying again.
template <class T, class Open>
T* cachedOrOpen(std::map<std::string, T*>& cache, std::set<std::string>& missing, LoadFailures& failures,
                const std::string& fullPath, const char* what, Open open) {
    if (auto it = cache.find(fullPath); it != cache.end()) return it->second;
    if (missing.count(fullPath)) return nullptr;
    T* opened = open(fullPath.c_str());
    if (!opened) {
        failures.report(what, fullPath, Mix_GetError());
        missing.insert(fullPath);
        return nullptr;
    }
    cache.emplace(fullPath, opened);
    return opened;
}
} // namespace

// ---- underrun watch ----

bool UnderrunWatch::request(int64_t nanos, int samples) {
    // What the device holds when it asks: a device paced by its own playing asks when one buffer is
    // left of the two SDL keeps in flight, so one buffer is what it is trusted with at the start,
    // after an alarm, and whenever it asks early (it began playing later than its first request, or
    // its clock runs fast of ours).
    const double queued = samples;
    if (!started_) {
        level_ = queued;
    } else {
        level_ -= double(nanos - lastNanos_) * rate_ / 1e9;
        if (level_ < -queued / 2) {
            // Half a buffer's time and more without sound: far beyond the jitter of a thread's wake-up.
            ++underruns_;
            for (int i = 0; i + 1 < kUnderrunsToFallBack; ++i)
                recent_[i] = recent_[i + 1];
            recent_[kUnderrunsToFallBack - 1] = nanos;
            if (underruns_ >= kUnderrunsToFallBack && nanos - recent_[0] <= kUnderrunWindowNanos)
                tripped_ = true;
            level_ = queued;
        }
        level_ = std::min(level_, queued);
    }
    started_ = true;
    lastNanos_ = nanos;
    level_ += samples;
    return tripped_;
}

// ---- device ----

MixerAudio::MixerAudio(bool openNow) {
    if (!openNow) return;
    if (const std::string why = open(); !why.empty()) log("%s", why.c_str());
}

MixerAudio::~MixerAudio() {
    if (open_) {
        releaseAll();
        Mix_CloseAudio();
        Mix_Quit();
    }
    if (audioStarted_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

std::string MixerAudio::open() {
    if (open_) return {};
    if (!audioStarted_) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return std::string("no audio: ") + SDL_GetError();
        audioStarted_ = true;
    }
    Mix_Init(MIX_INIT_OGG);
    std::string why = openMixer(kMixerBufferSamples);
    if (!why.empty()) why = openMixer(kMixerFallbackBufferSamples);
    if (!why.empty()) {
        // SDL's audio stays started until this goes: stopping it waits for SDL's device-watching
        // thread (up to a tenth of a second with ALSA), which start-up has no need to wait for.
        Mix_Quit();
        return "no audio device, sound is off: " + why;
    }
    open_ = true;
    setMusicVolume(musicVolume_);
    setEffectsVolume(effectsVolume_);
    return {};
}

std::string MixerAudio::openMixer(int samples) {
    // The device may choose its own buffer size: it is the device's size that sets the delay, and
    // the mixer running at it spares SDL a conversion stream in between.
    const int changes =
        SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE | SDL_AUDIO_ALLOW_SAMPLES_CHANGE;
    if (Mix_OpenAudioDevice(kMixerRate, MIX_DEFAULT_FORMAT, 2, samples, nullptr, changes) != 0)
        return Mix_GetError();
    int rate = kMixerRate, channels = 2;
    Uint16 format = MIX_DEFAULT_FORMAT;
    Mix_QuerySpec(&rate, &format, &channels);
    bytesPerFrame_ = std::max(1, int(SDL_AUDIO_BITSIZE(format)) / 8 * channels);
    const char* driver = SDL_GetCurrentAudioDriver();
    const std::string name = driver ? driver : "";
    watchDevice_ = name != "dummy" && name != "disk";
    watch_ = UnderrunWatch(rate);
    askedSamples_ = samples;
    sizeLogged_ = false;
    deviceSamples_.store(0);
    runningDry_.store(false);
    Mix_AllocateChannels(kMixerChannels);
    Mix_SetPostMix(&MixerAudio::afterMix, this); // takes the audio lock: what it reads is set before
    return {};
}

void MixerAudio::afterMix(void* self, uint8_t*, int len) {
    auto* a = static_cast<MixerAudio*>(self);
    const int samples = len / a->bytesPerFrame_;
    a->deviceSamples_.store(samples, std::memory_order_relaxed);
    if (!a->watchDevice_ || a->runningDry_.load(std::memory_order_relaxed)) return;
    using namespace std::chrono;
    const int64_t now = duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
    if (a->watch_.request(now, samples)) a->runningDry_.store(true);
}

int MixerAudio::bufferSamples() const {
    const int device = deviceSamples_.load(std::memory_order_relaxed);
    return device > 0 ? device : askedSamples_;
}

void MixerAudio::service() {
    if (!open_) return;
    if (!sizeLogged_ && deviceSamples_.load(std::memory_order_relaxed) > 0) {
        sizeLogged_ = true;
        int rate = kMixerRate, channels = 2;
        Uint16 format = 0;
        Mix_QuerySpec(&rate, &format, &channels);
        const int samples = bufferSamples();
        const char* driver = SDL_GetCurrentAudioDriver();
        log("sound: %d-sample mixer buffers (%.1f ms) on the %s audio driver", samples,
            1000.0 * samples / rate, driver ? driver : "unknown");
    }
    if (runningDry_.load() && bufferSamples() < kMixerFallbackBufferSamples) {
        log("sound: the device ran dry %d times within %d s at %d samples: moving to %d",
            UnderrunWatch::kUnderrunsToFallBack, int(UnderrunWatch::kUnderrunWindowNanos / 1'000'000'000),
            bufferSamples(), kMixerFallbackBufferSamples);
        fallBack();
    }
}

bool MixerAudio::fallBack() {
    if (!open_ || askedSamples_ >= kMixerFallbackBufferSamples) return false;
    const bool songOn = playing_ && Mix_PlayingMusic();
    const bool songPaused = songOn && Mix_PausedMusic();
    const double at = songOn ? Mix_GetMusicPosition(playing_) : 0;
    const std::string song = playingPath_;
    const bool loop = playingLoop_;
    int rate0 = 0, channels0 = 0, rate = 0, channels = 0;
    Uint16 format0 = 0, format = 0;
    Mix_QuerySpec(&rate0, &format0, &channels0);

    // Music streams from its file through the device's format, so it is opened afresh; a decoded
    // effect is plain samples and stays good while the format does.
    releaseMusic();
    Mix_HaltChannel(-1);
    voices_.releaseAll();
    Mix_CloseAudio();
    if (const std::string why = openMixer(kMixerFallbackBufferSamples); !why.empty()) {
        log("sound is off: the device cannot be opened again: %s", why.c_str());
        for (auto& [path, c] : effects_)
            Mix_FreeChunk(c);
        effects_.clear();
        open_ = false;
        Mix_Quit();
        return false;
    }
    Mix_QuerySpec(&rate, &format, &channels);
    if (rate != rate0 || format != format0 || channels != channels0) {
        for (auto& [path, c] : effects_)
            Mix_FreeChunk(c);
        effects_.clear();
    }
    setEffectsVolume(effectsVolume_);
    const float volume = musicVolume_;
    if (songOn) {
        // Silent until it is back where it was (and paused, if it was), so no stray start is heard.
        setMusicVolume(0);
        playMusic(song, loop);
        if (at > 0) Mix_SetMusicPosition(at);
        if (songPaused) Mix_PauseMusic();
    }
    setMusicVolume(volume);
    return true;
}

void MixerAudio::releaseMusic() {
    Mix_HaltMusic();
    for (auto& [path, m] : music_)
        Mix_FreeMusic(m);
    music_.clear();
    musicUsed_.clear();
    playing_ = nullptr;
}

void MixerAudio::releaseAll() {
    releaseMusic();
    Mix_HaltChannel(-1);
    voices_.releaseAll();
    for (auto& [path, c] : effects_)
        Mix_FreeChunk(c);
    effects_.clear();
    missingMusic_.clear();
    missingEffects_.clear();
}

Mix_Music* MixerAudio::music(const std::string& fullPath) {
    if (!open_) return nullptr;
    Mix_Music* m = cachedOrOpen(music_, missingMusic_, loadFailures_, fullPath, "music",
                                [](const char* path) { return Mix_LoadMUS(path); });
    if (!m) return nullptr;
    musicUsed_[fullPath] = ++musicAsks_;
    // Past the limit the music asked for longest ago goes, unless it is the one playing.
    while (music_.size() > kMixerMusicKept) {
        auto oldest = music_.end();
        for (auto it = music_.begin(); it != music_.end(); ++it)
            if (it->second != playing_ && it->second != m &&
                (oldest == music_.end() || musicUsed_[it->first] < musicUsed_[oldest->first]))
                oldest = it;
        if (oldest == music_.end()) break;
        Mix_FreeMusic(oldest->second);
        musicUsed_.erase(oldest->first);
        music_.erase(oldest);
    }
    return m;
}

Mix_Chunk* MixerAudio::effect(const std::string& fullPath) {
    if (!open_) return nullptr;
    return cachedOrOpen(effects_, missingEffects_, loadFailures_, fullPath, "sound",
                        [](const char* path) { return Mix_LoadWAV(path); });
}

void MixerAudio::checkWithoutDevice(const std::string& fullPath, const char* what) {
    if (open_ || !checkedWithoutDevice_.insert(fullPath).second) return;
    if (const std::string why = soundFileProblem(fullPath); !why.empty())
        loadFailures_.report(what, fullPath, why);
}

bool MixerAudio::loadMusic(const std::string& fullPath) {
    checkWithoutDevice(fullPath, "music");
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
    playingPath_ = fullPath;
    playingLoop_ = loop;
    Mix_VolumeMusic(mixerVolume(musicVolume_));
}

void MixerAudio::playMusicFrom(const std::string& fullPath, double seconds) {
    playMusic(fullPath, false);
    // Ogg, the songs' format, can seek; a format that cannot plays from its start.
    if (open_ && seconds > 0 && Mix_PlayingMusic() && Mix_SetMusicPosition(seconds) != 0)
        log("cannot play music %s from %.3f s: %s", fullPath.c_str(), seconds, Mix_GetError());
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
    checkWithoutDevice(fullPath, "sound");
    return effect(fullPath) != nullptr;
}

int MixerAudio::playEffect(const std::string& fullPath, bool loop) {
    const bool decoded = effects_.count(fullPath) != 0;
    Mix_Chunk* c = effect(fullPath);
    if (!c) return -1;
    if (!decoded) lateDecodes_.note(fullPath);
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

void MixerAudio::unloadEffect(const std::string& fullPath) {
    const auto it = effects_.find(fullPath);
    if (it == effects_.end()) return;
    // A chunk must not be freed while a channel plays it; the voices that held it are free again.
    for (int channel = 0; channel < voices_.size(); ++channel) {
        if (Mix_GetChunk(channel) != it->second) continue;
        Mix_HaltChannel(channel);
        voices_.release(channel);
    }
    Mix_FreeChunk(it->second);
    effects_.erase(it);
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
