// Touch to sound on the real mixer (SDL's disk driver, which asks for sound at a device's pace and
// writes it nowhere): how long after playEffect the mixer first mixes the sound, per buffer size, and
// what playing an effect costs the frame when it was preloaded and when it was not.
//
// The mixed-after figure is the mixer's share only: the device still holds up to two buffers in flight
// before it is heard, and a touch waits up to one frame for the frame that plays its sound.
#include "engine/backend/desktop/mixer_audio.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

const std::string kBeep = std::string(VK_TEST_DATA_DIR) + "/engine/backend/beep.wav";
const std::string kPianoDir = std::string(VK_RESOURCES_DIR) + "/NeL_Data/built_in/Piano/";

// Stamps the first mix that carries any sound after it is armed.
struct Ear {
    std::atomic<bool> armed{false};
    std::atomic<int64_t> heardNanos{0};
};

void SDLCALL listen(int, void* stream, int len, void* udata) {
    auto* ear = static_cast<Ear*>(udata);
    if (!ear->armed.load(std::memory_order_acquire)) return;
    const auto* s = static_cast<const int16_t*>(stream);
    if (std::any_of(s, s + len / 2, [](int16_t v) { return v != 0; })) {
        ear->heardNanos.store(Clock::now().time_since_epoch().count(), std::memory_order_relaxed);
        ear->armed.store(false, std::memory_order_release);
    }
}

std::unique_ptr<vk::MixerAudio> openMixer(benchmark::State& state, int samples) {
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
    auto audio = std::make_unique<vk::MixerAudio>();
    if (!audio->isOpen()) {
        state.SkipWithError("no audio device");
        return nullptr;
    }
    if (samples > vk::kMixerBufferSamples) audio->fallBack();
    return audio;
}

void mixedAfter(benchmark::State& state) {
    auto audio = openMixer(state, int(state.range(0)));
    if (!audio) return;
    audio->loadEffect(kBeep);
    Ear ear;
    Mix_RegisterEffect(MIX_CHANNEL_POST, listen, nullptr, &ear);
    std::mt19937 random(7);
    const double buffer = double(audio->bufferSamples()) / vk::kMixerRate;
    double worst = 0;
    for (auto _ : state) {
        // Touches land at any moment of the mixer's cycle.
        const auto until = Clock::now() + std::chrono::duration<double>(
                                              std::uniform_real_distribution<double>(0, buffer)(random));
        while (Clock::now() < until) {
        }
        ear.armed.store(true, std::memory_order_release);
        const auto start = Clock::now();
        const int id = audio->playEffect(kBeep, false);
        while (ear.armed.load(std::memory_order_acquire)) {
            if (Clock::now() - start > std::chrono::seconds(1)) {
                state.SkipWithError("the sound was never mixed");
                return;
            }
        }
        const double seconds = double(ear.heardNanos.load() - start.time_since_epoch().count()) / 1e9;
        worst = std::max(worst, seconds);
        state.SetIterationTime(seconds);
        audio->stopEffect(id);
    }
    Mix_UnregisterEffect(MIX_CHANNEL_POST, listen);
    state.counters["buffer_ms"] = buffer * 1e3;
    state.counters["worst_ms"] = worst * 1e3;
}
BENCHMARK(mixedAfter)->Arg(256)->Arg(512)->UseManualTime()->Iterations(300)->Unit(benchmark::kMillisecond);

// playEffect of a piano sample as a hit plays it: from the cache, or decoded on the spot.
void playEffectCost(benchmark::State& state) {
    auto audio = openMixer(state, vk::kMixerBufferSamples);
    if (!audio) return;
    const bool preloaded = state.range(0) != 0;
    const std::string sample = kPianoDir + "Piano_039_D#3.ogg";
    if (preloaded) audio->loadEffect(sample);
    for (auto _ : state) {
        const int id = audio->playEffect(sample, false);
        state.PauseTiming();
        audio->stopEffect(id);
        if (!preloaded) audio->unloadAllEffects();
        state.ResumeTiming();
    }
    state.SetLabel(preloaded ? "preloaded" : "decoded during the frame");
}
BENCHMARK(playEffectCost)->Arg(1)->Arg(0)->Iterations(200)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
