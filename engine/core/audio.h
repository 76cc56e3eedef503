// The audio engine the game calls: background music and sound effects by resource path.
// Paths are relative resource paths ("sound/button.ogg"); decoded effects are cached by path.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace vk {

// Why the sound file at fullPath could not be decoded, judged from its first bytes, or "" when it looks
// whole: a missing file, an .ogg whose first Ogg page is not whole or holds no Vorbis or Opus header, a
// .wav without its RIFF/WAVE header. Other kinds are not judged. For where nothing decodes the file
// (headless, no sound device), so that a damaged file is named there too.
std::string soundFileProblem(const std::string& fullPath);

// Names the sound files a backend cannot load: each file once for the run (a missing sample is asked
// for at every note that uses it), and those of one batch of preloads (a chart's samples) together,
// in one line with their count and the first.
class LoadFailures {
public:
    // what: "sound" or "music"; why: the reason, as the decoder or soundFileProblem gives it.
    void report(const char* what, const std::string& fullPath, const std::string& why);
    void beginBatch();
    void endBatch();

private:
    std::set<std::string> named_;
    int batches_ = 0;           // open batches (they nest; the outermost one names its failures)
    size_t held_ = 0;           // failures of the open batch, unnamed yet
    const char* heldWhat_ = ""; // the first of them: what it is
    std::string heldDetail_;    // and its path and reason
};

// What an audio backend does (SDL_mixer on the desktop, a recorder headless). Paths here are full paths.
class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    // Where the backend names the files it cannot load.
    LoadFailures& loadFailures() { return loadFailures_; }

    // Decodes and keeps the file; false (and one log line naming it, see LoadFailures) when it cannot
    // be loaded.
    virtual bool loadMusic(const std::string& fullPath) = 0;
    virtual void playMusic(const std::string& fullPath, bool loop) = 0;
    // Plays the file once from `seconds` into it, as a song picked up where it was stopped.
    virtual void playMusicFrom(const std::string& fullPath, double seconds) = 0;
    virtual void stopMusic() = 0; // keeps the decoded data
    virtual void pauseMusic() = 0;
    virtual void resumeMusic() = 0;
    virtual void setMusicVolume(float volume) = 0; // 0..1
    virtual bool isMusicPlaying() const = 0;
    // Seconds into the song being played: 0 when no music plays, held while it is paused; -1 when
    // the music's format cannot tell.
    virtual double musicPositionSeconds() const = 0;

    // Decodes the whole file now and keeps it, so that playing it later costs no decoding; cached by
    // path, a second load is free.
    virtual bool loadEffect(const std::string& fullPath) = 0;
    // An id for this one play (above 0, not given again for 2^31 − 1 plays), or -1 when nothing plays.
    virtual int playEffect(const std::string& fullPath, bool loop) = 0;
    // Stops the play with this id if it still sounds; an id whose sound has ended, whose voice has
    // gone to a newer sound, or that was never given does nothing.
    virtual void stopEffect(int id) = 0;
    virtual void pauseAllEffects() = 0;
    virtual void resumeAllEffects() = 0;
    virtual void stopAllEffects() = 0;
    virtual void setEffectsVolume(float volume) = 0; // 0..1
    // Stops the file's plays and lets go of its decoded data; nothing for a file not loaded.
    virtual void unloadEffect(const std::string& fullPath) = 0;
    virtual void unloadAllEffects() = 0;

    // Stops music and effects and releases the players and the decoded data.
    virtual void end() = 0;

protected:
    LoadFailures loadFailures_;
};

// A dense chart rings several piano notes at once under the UI sounds; 32 voices leave headroom.
// When all are busy the oldest voice gives way, so a new note is never the one that goes silent.
inline constexpr int kEffectVoices = 32;

// Which play holds each voice of a backend's pool, so that an effect id names one play and never the
// later sound that took its voice. Ids count up from 1 (after 2^31 − 1 plays they start again at 1).
class EffectVoices {
public:
    explicit EffectVoices(int voices = kEffectVoices);
    int size() const { return int(plays_.size()); }
    // Records a new play on the voice and answers its id.
    int start(int voice);
    // The voice still holding this play, or -1.
    int voiceOf(int id) const;
    // A free voice if there is one, else the one whose play started first. The start order is the
    // order of the calls, so plays of one frame never tie.
    int freeOrOldest() const;
    void release(int voice);
    void releaseAll();

private:
    std::vector<int> plays_;      // the id each voice holds; 0: free
    std::vector<uint64_t> order_; // when each voice's play started, counted in plays
    uint64_t started_ = 0;
    int lastId_ = 0;
};

// Effects played before they were preloaded. Each was decoded during a frame, the very delay a preload
// exists to avoid, so each is logged once, naming the file, for the game to be fixed.
class LateDecodes {
public:
    void note(const std::string& fullPath);

private:
    std::set<std::string> logged_;
};

class Audio {
public:
    static Audio& shared();
    void setBackend(AudioBackend* backend) { backend_ = backend; }
    AudioBackend* backend() const { return backend_; }

    void preloadMusic(std::string_view path);
    void playMusic(std::string_view path, bool loop);
    void playMusicFrom(std::string_view path, double seconds); // once, from `seconds` in
    void stopMusic();
    void pauseMusic();
    void resumeMusic();
    void setMusicVolume(float volume); // clamped to 0..1
    float musicVolume() const { return musicVolume_; }
    // Where the playing song is, in seconds (see AudioBackend); 0 without a backend. The audio's own
    // clock, for measuring how far a wall-clock song timer has drifted from what is heard.
    double musicPositionSeconds() const;

    void preloadEffect(std::string_view path);
    // While one lives, preloads are a scene's samples (a chart's): the files they cannot load are named
    // together when it ends, in one line (many samples of a chart missing is one fault, not one per
    // note), and what they decode is let go by removeUnusedSamples once a newer scene has its own.
    class PreloadBatch {
    public:
        explicit PreloadBatch(Audio& audio);
        ~PreloadBatch();
        PreloadBatch(const PreloadBatch&) = delete;
        PreloadBatch& operator=(const PreloadBatch&) = delete;

    private:
        Audio& audio_;
        AudioBackend* backend_;
    };
    // Lets go of the samples the newest scene did not preload (called as a scene empties the engine's
    // caches): each song's samples would otherwise stay decoded for the rest of the run. Effects
    // preloaded outside a batch (the sounds every scene plays) stay.
    void removeUnusedSamples();
    int playEffect(std::string_view path, bool loop = false);
    void stopEffect(int id);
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
    int batches_ = 0;                         // PreloadBatch objects alive
    std::map<std::string, uint64_t> samples_; // full path: the scene that last preloaded it in a batch
    std::set<std::string> kept_;              // full paths preloaded outside a batch
    float musicVolume_ = 1.0f;
    float effectsVolume_ = 1.0f;
};

} // namespace vk
