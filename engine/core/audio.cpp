// The audio engine's front: resolves resource paths, clamps volumes and forwards to the backend.
// Without a backend every call does nothing (and playEffect returns -1).
#include "engine/core/audio.h"

#include "engine/base/files.h"
#include "engine/base/log.h"

#include <algorithm>
#include <climits>

namespace vk {
namespace {
std::string full(std::string_view path) {
    return Files::shared().fullPath(path);
}

// NaN and anything below 0 are silence; anything above 1 is full volume.
float clampVolume(float v) {
    return v >= 0 ? (v <= 1 ? v : 1.0f) : 0.0f;
}
} // namespace

EffectVoices::EffectVoices(int voices) : plays_(size_t(std::max(voices, 1)), 0), order_(plays_.size(), 0) {}

int EffectVoices::start(int voice) {
    if (voice < 0 || voice >= size()) return -1;
    lastId_ = lastId_ == INT_MAX ? 1 : lastId_ + 1;
    plays_[voice] = lastId_;
    order_[voice] = ++started_;
    return lastId_;
}

int EffectVoices::voiceOf(int id) const {
    if (id <= 0) return -1;
    const auto it = std::find(plays_.begin(), plays_.end(), id);
    return it == plays_.end() ? -1 : int(it - plays_.begin());
}

int EffectVoices::freeOrOldest() const {
    int oldest = 0;
    for (int v = 0; v < size(); ++v) {
        if (plays_[v] == 0) return v;
        if (order_[v] < order_[oldest]) oldest = v;
    }
    return oldest;
}

void EffectVoices::release(int voice) {
    if (voice >= 0 && voice < size()) plays_[voice] = 0;
}

void EffectVoices::releaseAll() {
    std::fill(plays_.begin(), plays_.end(), 0);
}

void LateDecodes::note(const std::string& fullPath) {
    if (logged_.insert(fullPath).second)
        log("sound %s was played before it was preloaded: decoded during a frame", fullPath.c_str());
}

Audio& Audio::shared() {
    static Audio* audio = new Audio;
    return *audio;
}

void Audio::preloadMusic(std::string_view path) {
    if (backend_) backend_->loadMusic(full(path));
}

void Audio::playMusic(std::string_view path, bool loop) {
    if (backend_) backend_->playMusic(full(path), loop);
}

void Audio::playMusicFrom(std::string_view path, double seconds) {
    if (backend_) backend_->playMusicFrom(full(path), seconds);
}

void Audio::stopMusic() {
    if (backend_) backend_->stopMusic();
}

void Audio::pauseMusic() {
    if (backend_) backend_->pauseMusic();
}

void Audio::resumeMusic() {
    if (backend_) backend_->resumeMusic();
}

void Audio::setMusicVolume(float volume) {
    musicVolume_ = clampVolume(volume);
    if (backend_) backend_->setMusicVolume(musicVolume_);
}

double Audio::musicPositionSeconds() const {
    return backend_ ? backend_->musicPositionSeconds() : 0.0;
}

void Audio::preloadEffect(std::string_view path) {
    if (backend_) backend_->loadEffect(full(path));
}

int Audio::playEffect(std::string_view path, bool loop) {
    return backend_ ? backend_->playEffect(full(path), loop) : -1;
}

void Audio::stopEffect(int id) {
    if (backend_) backend_->stopEffect(id);
}

void Audio::pauseAllEffects() {
    if (backend_) backend_->pauseAllEffects();
}

void Audio::resumeAllEffects() {
    if (backend_) backend_->resumeAllEffects();
}

void Audio::stopAllEffects() {
    if (backend_) backend_->stopAllEffects();
}

void Audio::setEffectsVolume(float volume) {
    effectsVolume_ = clampVolume(volume);
    if (backend_) backend_->setEffectsVolume(effectsVolume_);
}

void Audio::end() {
    if (!backend_) return;
    backend_->end();
    // The player's volumes are settings, not players: the fresh players keep them.
    backend_->setMusicVolume(musicVolume_);
    backend_->setEffectsVolume(effectsVolume_);
}

} // namespace vk
