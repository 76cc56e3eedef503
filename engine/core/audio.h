// The audio engine the game calls: background music and sound effects by resource path.
// Paths are relative resource paths ("sound/button.ogg"); decoded effects are cached by path.
#pragma once

#include <string>
#include <string_view>

namespace vk {

// What an audio backend does (SDL_mixer on the desktop, a recorder headless). Paths here are full paths.
class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    // Decodes and keeps the file; false (and one log line naming it) when it cannot be loaded.
    virtual bool loadMusic(const std::string& fullPath) = 0;
    virtual void playMusic(const std::string& fullPath, bool loop) = 0;
    virtual void stopMusic() = 0; // keeps the decoded data
    virtual void pauseMusic() = 0;
    virtual void resumeMusic() = 0;
    virtual void setMusicVolume(float volume) = 0; // 0..1
    virtual bool isMusicPlaying() const = 0;

    virtual bool loadEffect(const std::string& fullPath) = 0; // cached by path; a second load is free
    virtual int playEffect(const std::string& fullPath, bool loop) = 0; // a channel id, or -1
    virtual void pauseAllEffects() = 0;
    virtual void resumeAllEffects() = 0;
    virtual void stopAllEffects() = 0;
    virtual void setEffectsVolume(float volume) = 0; // 0..1
    virtual void unloadAllEffects() = 0;

    // Stops music and effects and releases the players and the decoded data.
    virtual void end() = 0;
};

class Audio {
public:
    static Audio& shared();
    void setBackend(AudioBackend* backend) { backend_ = backend; }
    AudioBackend* backend() const { return backend_; }

    void preloadMusic(std::string_view path);
    void playMusic(std::string_view path, bool loop);
    void stopMusic();
    void pauseMusic();
    void resumeMusic();
    void setMusicVolume(float volume); // clamped to 0..1
    float musicVolume() const { return musicVolume_; }

    void preloadEffect(std::string_view path);
    int playEffect(std::string_view path, bool loop = false);
    void pauseAllEffects();
    void resumeAllEffects();
    void stopAllEffects();
    void setEffectsVolume(float volume); // clamped to 0..1
    float effectsVolume() const { return effectsVolume_; }

    // The full stop: music and every effect end and the players are released; later calls start
    // afresh, with the volumes last set (they are the player's settings, not the players').
    void end();

private:
    AudioBackend* backend_ = nullptr;
    float musicVolume_ = 1.0f;
    float effectsVolume_ = 1.0f;
};

} // namespace vk
