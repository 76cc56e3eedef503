// The audio engine's front: resolves resource paths, clamps volumes and forwards to the backend.
// Without a backend every call does nothing (and playEffect returns -1).
#include "engine/core/audio.h"

#include "engine/base/files.h"
#include "engine/base/log.h"
#include "engine/core/scene_cache.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <climits>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string_view>

namespace vk {
namespace {
// Preloads and plays both resolve their path here, so the same resource path gives the backend the
// same key for its cache and for samples_ and kept_.
std::string full(std::string_view path) {
    return Files::shared().fullPath(path);
}

// NaN and anything below 0 are silence; anything above 1 is full volume.
float clampVolume(float v) {
    // Every comparison with NaN is false, so asking v >= 0 first sends NaN to the silent branch;
    // asking v < 0 first would let it through.
    return v >= 0 ? (v <= 1 ? v : 1.0f) : 0.0f;
}

// Only text is lowered, so tail must be given in lower case: "A.OGG" matches ".ogg", but nothing
// matches ".OGG".
bool endsWith(std::string_view text, std::string_view tail) {
    if (text.size() < tail.size()) return false;
    return std::equal(tail.rbegin(), tail.rend(), text.rbegin(),
                      [](char a, char b) { return a == char(std::tolower(static_cast<unsigned char>(b))); });
}

// The CRC of an Ogg page (polynomial 0x04C11DB7, no reflection, computed with the CRC field as zeros).
uint32_t oggCrc(const unsigned char* bytes, size_t size) {
    // Built once, on the first call. Entry i is what a leading byte i leaves after eight shifts:
    // for i = 1, seven shifts bring the bit to the top and the eighth drops it, leaving
    // 0x04C11DB7.
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t r = i << 24;
            for (int bit = 0; bit < 8; ++bit)
                r = (r & 0x80000000u) ? (r << 1) ^ 0x04C11DB7u : r << 1;
            t[i] = r;
        }
        return t;
    }();
    uint32_t crc = 0;
    for (size_t i = 0; i < size; ++i)
        crc = (crc << 8) ^ table[((crc >> 24) ^ bytes[i]) & 0xFF];
    return crc;
}

// The first page of an Ogg stream: 27 bytes of header, a segment table, then the first packet, which
// must be a Vorbis or Opus identification header. "" when it is so.
std::string oggHeaderProblem(const std::vector<unsigned char>& b) {
    constexpr size_t kPageHeader = 27;
    if (b.size() < kPageHeader || std::memcmp(b.data(), "OggS", 4) != 0) return "not an Ogg stream";
    // Byte 4 is the stream version, and bit 0x02 of byte 5 marks the first page of a logical
    // stream.
    if (b[4] != 0 || (b[5] & 0x02) == 0) return "not the start of an Ogg stream";
    const size_t segments = b[26];
    // The segment table must be wholly present before the loop below reads its lengths.
    if (b.size() < kPageHeader + segments) return "its first Ogg page is cut short";
    size_t body = 0;
    for (size_t i = 0; i < segments; ++i)
        body += b[kPageHeader + i];
    const size_t page = kPageHeader + segments + body;
    if (b.size() < page) return "its first Ogg page is cut short";
    // The checksum is defined over the page with its own CRC field zeroed, so the zeroing is done
    // on a copy and the caller's bytes stay as read.
    std::vector<unsigned char> copy(b.begin(), b.begin() + long(page));
    const uint32_t stored =
        uint32_t(copy[22]) | uint32_t(copy[23]) << 8 | uint32_t(copy[24]) << 16 | uint32_t(copy[25]) << 24;
    std::fill(copy.begin() + 22, copy.begin() + 26, 0);
    if (oggCrc(copy.data(), copy.size()) != stored) return "its first Ogg page fails its checksum";
    const unsigned char* packet = copy.data() + kPageHeader + segments;
    // The length test comes first so that the compared bytes lie inside the page body. Byte 11 of
    // a Vorbis header and byte 9 of an Opus one hold the channel count, which cannot be 0.
    const bool vorbis = body >= 30 && std::memcmp(packet, "\x01vorbis", 7) == 0 && packet[11] > 0;
    const bool opus = body >= 19 && std::memcmp(packet, "OpusHead", 8) == 0 && packet[9] > 0;
    return vorbis || opus ? "" : "its Ogg stream holds no Vorbis or Opus sound";
}
} // namespace

std::string soundFileProblem(const std::string& fullPath) {
    // The longest first page an Ogg stream can have: its header, 255 segments of 255 bytes.
    constexpr size_t kFirstBytes = 27 + 255 + 255 * 255;
    std::ifstream in(fullPath, std::ios::binary);
    if (!in) return Files::shared().exists(fullPath) ? "cannot be read" : "no such file";
    std::vector<unsigned char> head(kFirstBytes);
    in.read(reinterpret_cast<char*>(head.data()), std::streamsize(head.size()));
    // A file shorter than the buffer ends the read early; cutting head to the bytes received makes
    // the size checks below measure real data.
    head.resize(size_t(in.gcount()));
    if (endsWith(fullPath, ".ogg")) return oggHeaderProblem(head);
    // Bytes 4 to 7, the RIFF chunk size, are not compared. The size test must stay first, since
    // head may be empty.
    if (endsWith(fullPath, ".wav") && (head.size() < 12 || std::memcmp(head.data(), "RIFF", 4) != 0 ||
                                       std::memcmp(&head[8], "WAVE", 4) != 0))
        return "not a RIFF/WAVE file";
    return "";
}

void LoadFailures::report(const char* what, const std::string& fullPath, const std::string& why) {
    // The path is remembered before the batch is considered, so a file already held or logged is
    // neither counted nor named again.
    if (!named_.insert(fullPath).second) return;
    const std::string detail = fullPath + ": " + why;
    if (batches_ == 0) {
        log("cannot load %s %s; it plays nothing", what, detail.c_str());
    } else if (held_++ == 0) {
        // Only the pointer is kept, so what must outlive the batch, as a string literal does.
        heldWhat_ = what;
        heldDetail_ = detail;
    }
}

void LoadFailures::beginBatch() {
    ++batches_;
}

void LoadFailures::endBatch() {
    // The decrement sits inside the condition: with two batches open, the first end takes 2 to 1
    // and returns, and the second reaches 0 and logs. An end without a begin leaves the count at
    // 0.
    if (batches_ == 0 || --batches_ > 0 || held_ == 0) return;
    if (held_ == 1) {
        log("cannot load %s %s; it plays nothing", heldWhat_, heldDetail_.c_str());
    } else {
        log("cannot load %zu sounds, the first %s; they play nothing", held_, heldDetail_.c_str());
    }
    held_ = 0;
    heldDetail_.clear();
}

// At least one voice is made, so freeOrOldest has an index 0 to answer. order_ takes its size from
// plays_, which must therefore stay declared before it.
EffectVoices::EffectVoices(int voices) : plays_(size_t(std::max(voices, 1)), 0), order_(plays_.size(), 0) {}

int EffectVoices::start(int voice) {
    if (voice < 0 || voice >= size()) return -1;
    // Wrapping to 1 skips 0, which marks a free voice in plays_.
    lastId_ = lastId_ == INT_MAX ? 1 : lastId_ + 1;
    plays_[voice] = lastId_;
    // Age has its own 64-bit counter because ids wrap: after a wrap the newest play would have the
    // smallest id.
    order_[voice] = ++started_;
    return lastId_;
}

int EffectVoices::voiceOf(int id) const {
    // Without this test, id 0 would match the first free voice.
    if (id <= 0) return -1;
    const auto it = std::find(plays_.begin(), plays_.end(), id);
    return it == plays_.end() ? -1 : int(it - plays_.begin());
}

// Only chooses; the voice is claimed by start. With all voices held and start orders 5, 3, 4, the
// answer is voice 1. A released voice keeps its old order, which doesn't matter because free
// voices are returned first.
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
    // Never deleted, so it can still be used while other static objects are destroyed at exit.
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
    // Stored even without a backend, so musicVolume() reports the clamped setting and end() can
    // send it again.
    musicVolume_ = clampVolume(volume);
    if (backend_) backend_->setMusicVolume(musicVolume_);
}

double Audio::musicPositionSeconds() const {
    return backend_ ? backend_->musicPositionSeconds() : 0.0;
}

void Audio::preloadEffect(std::string_view path) {
    if (!backend_) return;
    std::string fullPath = full(path);
    backend_->loadEffect(fullPath);
    if (batches_ > 0) {
        // Preloading the same sample again overwrites its stamp, which is how a sample shared by
        // two scenes survives the change.
        samples_[std::move(fullPath)] = internal::sceneGeneration();
    } else {
        kept_.insert(std::move(fullPath));
    }
}

void Audio::removeUnusedSamples() {
    const uint64_t newest = internal::sceneGeneration();
    for (auto it = samples_.begin(); it != samples_.end();) {
        if (it->second == newest) {
            ++it;
            continue;
        }
        // With the newest generation at 5, a sample stamped 4 is unloaded and one stamped 5 stays.
        // A path also in kept_ loses only its entry here, not its decoded data.
        if (backend_ && !kept_.count(it->first)) backend_->unloadEffect(it->first);
        it = samples_.erase(it);
    }
}

// The backend is remembered so that the destructor closes the batch on the same LoadFailures that
// opened it, even if setBackend is called meanwhile; that backend must outlive this object.
Audio::PreloadBatch::PreloadBatch(Audio& audio) : audio_(audio), backend_(audio.backend()) {
    ++audio_.batches_;
    if (backend_) backend_->loadFailures().beginBatch();
}

Audio::PreloadBatch::~PreloadBatch() {
    --audio_.batches_;
    if (backend_) backend_->loadFailures().endBatch();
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
    // Must come before the volumes are sent, since it releases the players that held them.
    backend_->end();
    // The player's volumes are settings, not players: the fresh players keep them.
    backend_->setMusicVolume(musicVolume_);
    backend_->setEffectsVolume(effectsVolume_);
}

} // namespace vk
