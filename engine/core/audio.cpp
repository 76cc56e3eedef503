// The audio engine's front: resolves resource paths, clamps volumes and forwards to the backend.
// Without a backend every call does nothing (and playEffect returns -1).
#include "engine/core/audio.h"

#include "engine/core/files.h"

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

void Audio::preloadEffect(std::string_view path) {
    if (backend_) backend_->loadEffect(full(path));
}

int Audio::playEffect(std::string_view path, bool loop) {
    return backend_ ? backend_->playEffect(full(path), loop) : -1;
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
