// What the benchmarks share: SDL renderers of both kinds at 1024 × 768, an engine backend with a
// virtual clock that draws every frame, the wait for a frame to be really drawn, and a Google
// Benchmark reporter that keeps each benchmark's median.
#pragma once

#include "engine/backend/render/sdl_renderer.h"
#include "engine/core/backend.h"
#include "engine/base/native_call.h"
#include "engine/backend/headless/recording_audio.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <map>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace bench {

constexpr int kWidth = 1024, kHeight = 768;
constexpr double kFrame = 1.0 / 60.0;

// Waits until the renderer has really drawn the frame: GL queues its work, and a frame that is
// only queued would make the cheaper loop look cheaper still. Reading one pixel back waits for all.
inline void finish(SDL_Renderer* r) {
    Uint32 pixel = 0;
    const SDL_Rect one{0, 0, 1, 1};
    SDL_RenderReadPixels(r, &one, SDL_PIXELFORMAT_ARGB8888, &pixel, 4);
    benchmark::DoNotOptimize(pixel);
}

// An SDL renderer of the kind asked for, with what it draws on: "software" (SDL's software
// renderer on an offscreen surface, as headless runs draw) or "opengl" (a hidden window on SDL's
// offscreen video driver, where Mesa gives GL without a display).
struct Target {
    SDL_Window* window = nullptr;
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::string error;

    explicit Target(const std::string& kind) {
        if (kind == "software") {
            surface = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_RGB888);
            if (surface) renderer = SDL_CreateSoftwareRenderer(surface);
        } else {
            window = SDL_CreateWindow("bench", 0, 0, kWidth, kHeight, SDL_WINDOW_HIDDEN | SDL_WINDOW_OPENGL);
            if (window) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
            SDL_RendererInfo info;
            if (renderer &&
                (SDL_GetRendererInfo(renderer, &info) != 0 || std::string(info.name) != "opengl")) {
                SDL_DestroyRenderer(renderer);
                renderer = nullptr;
            }
        }
        if (!renderer) error = std::string("no ") + kind + " renderer: " + SDL_GetError();
    }
    ~Target() {
        if (renderer) SDL_DestroyRenderer(renderer);
        if (window) SDL_DestroyWindow(window);
        if (surface) SDL_FreeSurface(surface);
    }
    Target(const Target&) = delete;
    Target& operator=(const Target&) = delete;
};

// The engine's view of a benchmark target: a virtual clock and every frame drawn, with the renderer
// the caller makes (an SdlRenderer or one derived from it).
class BenchBackend : public vk::Backend {
public:
    explicit BenchBackend(std::unique_ptr<vk::SdlRenderer> r) : renderer_(std::move(r)) {}
    vk::Size windowSize() const override { return {float(kWidth), float(kHeight)}; }
    int64_t nowMicros() const override {
        return 1'700'000'000'000'000 + std::llround(double(frames_) * kFrame * 1e6);
    }
    void pollInput(std::vector<vk::InputEvent>& out) override {
        if (input_) input_(frames_, out);
    }
    bool wantsDraw() const override { return true; }
    void waitNextFrame(double) override { ++frames_; }
    vk::RenderBackend& renderer() override { return *renderer_; }
    vk::AudioBackend& audio() override { return audio_; }
    vk::NativeCalls& nativeCalls() override { return vk::noNativeCalls(); }
    bool messageBox(const std::string&, const std::string&) override { return false; }

    vk::SdlRenderer& sdlRenderer() { return *renderer_; }
    // Input for each frame (given the frame number), as a platform would deliver it.
    using Input = void (*)(long frame, std::vector<vk::InputEvent>& out);
    void setInput(Input input) { input_ = input; }

private:
    std::unique_ptr<vk::SdlRenderer> renderer_;
    vk::RecordingAudio audio_;
    long frames_ = 0;
    Input input_ = nullptr;
};

// Keeps Google Benchmark's console output and remembers each benchmark's medians: its time per
// iteration in milliseconds (wall, and CPU of its own thread) and its counters.
class Collecting : public benchmark::ConsoleReporter {
public:
    Collecting() : ConsoleReporter(OO_Tabular) {} // no colour codes: the output goes into reports
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred || run.run_type != Run::RT_Aggregate || run.aggregate_name != "median")
                continue;
            const std::string name = run.run_name.function_name;
            ms[name] = run.GetAdjustedRealTime();   // in the benchmark's unit: milliseconds
            cpuMs[name] = run.GetAdjustedCPUTime(); // of the benchmark's own thread
            for (const auto& [counter, value] : run.counters)
                counters[name][counter] = value.value;
        }
    }
    std::map<std::string, double> ms, cpuMs;
    std::map<std::string, std::map<std::string, double>> counters;
};

// A benchmark loop run on one kind of renderer ("software" or "opengl").
using RendererLoop = void (*)(benchmark::State&, const std::string&);

// Registers every loop on every kind of renderer, as "<prefix><kind>", timed by the wall clock in
// milliseconds and reported as the aggregates of `repetitions` runs; a minTime above 0 sets each run's
// least time.
inline void registerOnRenderers(std::span<const char* const> kinds,
                                std::initializer_list<std::pair<const char*, RendererLoop>> loops,
                                int repetitions, double minTime = 0) {
    for (const char* kind : kinds)
        for (const auto& [prefix, loop] : loops) {
            auto* b =
                benchmark::RegisterBenchmark((prefix + std::string(kind)).c_str(), loop, std::string(kind));
            b->Unit(benchmark::kMillisecond)
                ->UseRealTime()
                ->Repetitions(repetitions)
                ->ReportAggregatesOnly(true);
            if (minTime > 0) b->MinTime(minTime);
        }
}

// Runs the registered benchmarks into reporter, their runs taking turns, so that a busy moment of a
// shared machine hits every loop alike.
inline void runInterleaved(int argc, char** argv, Collecting& reporter) {
    std::vector<char*> args(argv, argv + argc);
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave);
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    benchmark::RunSpecifiedBenchmarks(&reporter);
}

} // namespace bench
