// The play scene's own work per frame — spawning, flights, judgments, score and combo digits — at the
// densest second of william_tell at level 3, played by the perfect player on the headless backend with
// nothing drawn (target: 0.2 ms a frame or less). Each run starts the game afresh, plays up to that second
// and times its 60 frames; after the Google Benchmark output a plain line gives the median against the
// target.
#include "app/AppDelegate.h"
#include "app/GameMain.h"

#include "NeL/PlayRules.h"
#include "NeL/RecordList.h"
#include "nel_reader.h"
#include "perfect_play.h"
#include "platform/linux/song_clock.h"

#include "engine/backend/headless/headless_backend.h"
#include "engine/backend/headless/input_script.h"
#include "engine/core/director.h"
#include "engine/base/files.h"
#include "engine/base/log.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr const char* kSong = "william_tell";
constexpr int kLevel = 2; // the game's 0..2: the fastest notes
constexpr int kWidth = 1024, kHeight = 768;
constexpr int kFramesTimed = 60;
constexpr double kTargetMs = 0.2;
constexpr int kRepetitions = 15;

struct Song {
    int number = -1;
    vkchart::PlayChart chart;
    float densestMs = 0; // where the busiest second of the music begins
    int densestCount = 0;
};

Song loadSong() {
    Song song;
    song.number = vkchart::visitCatalogueChart(
        VK_RESOURCES_DIR, kSong, [&](const CRecordData& c) { song.chart = vkchart::playChartFromLoaded(c); });
    std::vector<float> times;
    for (const vkchart::ChartEvent& e : song.chart.events)
        times.push_back(PlayRules::EventMs(song.chart.msPerTick, song.chart.ticksPerBar, e.bar, e.tick));
    std::sort(times.begin(), times.end());
    for (size_t i = 0, j = 0; i < times.size(); ++i) {
        while (j < times.size() && times[j] < times[i] + 1000)
            ++j;
        if (int(j - i) > song.densestCount) song.densestCount = int(j - i), song.densestMs = times[i];
    }
    return song;
}

std::vector<vk::ScriptEvent> perfectEvents(const Song& song) {
    const vk::Size size(kWidth, kHeight);
    const vkchart::PerfectPlan plan = vkchart::planPerfectPlay(song.chart, kLevel, size);
    std::vector<vk::ScriptEvent> events;
    std::string error;
    vk::parseInputScript(vkchart::perfectScript(plan, size, kSong), "perfect", events, error);
    return events;
}

// One play from the launch to the densest second; answers the seconds its next 60 frames took.
double timeDensestSecond(const Song& song, const std::vector<vk::ScriptEvent>& script) {
    vk::HeadlessOptions options;
    options.width = kWidth;
    options.height = kHeight;
    std::string error;
    std::unique_ptr<vk::HeadlessBackend> inner = vk::HeadlessBackend::create(options, error);
    if (!inner) return -1;
    vk::SongClock songClock(*inner, script, false, -1);
    vk::Director& director = vk::Director::shared();
    director.setBackend(inner.get());
    director.addFrameHook(&songClock);
    vk::RunDescription run;
    run.play = vk::PlayRequest{song.number, kLevel, false};
    AppDelegate app(run);
    director.setApplication(&app);
    app.onLaunched();
    while (songClock.songStartMicros() < 0 && inner->frames() < 100'000)
        director.step();
    const int64_t from = songClock.songStartMicros() + int64_t(song.densestMs) * 1000;
    while (inner->elapsedMicros() < from)
        director.step();
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kFramesTimed; ++i)
        director.step();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    director.reset();
    director.setApplication(nullptr);
    director.removeFrameHook(&songClock);
    director.setBackend(nullptr);
    delete m_pGameMain; // the game keeps it for the whole run; here every run is a new game
    m_pGameMain = nullptr;
    _nel_record_list::__clear();
    return seconds;
}

double g_medianMs = -1;

class Collecting : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            if (r.aggregate_name == "median") g_medianMs = r.GetAdjustedRealTime() / 1000;
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

int main(int argc, char** argv) {
    vk::setLogSink([](const std::string&) {});
    const std::filesystem::path data = std::filesystem::temp_directory_path() / "vk-play-bench";
    std::filesystem::create_directories(data);
    vk::Files::shared().setWritableDir(data.string());
    vk::Files::shared().setResourceRoot(VK_RESOURCES_DIR);
    const Song song = loadSong();
    if (song.number < 0 || song.chart.events.empty()) {
        std::fprintf(stderr, "play_bench: %s is not built in %s\n", kSong, VK_RESOURCES_DIR);
        return 1;
    }
    const std::vector<vk::ScriptEvent> script = perfectEvents(song);
    benchmark::RegisterBenchmark("play/update_per_frame/densest_second",
                                 [&](benchmark::State& state) {
                                     for (auto _ : state) {
                                         const double s = timeDensestSecond(song, script);
                                         if (s < 0) {
                                             state.SkipWithError("no headless backend");
                                             break;
                                         }
                                         state.SetIterationTime(s / kFramesTimed);
                                     }
                                 })
        ->UseManualTime()
        ->Iterations(1)
        ->Repetitions(kRepetitions)
        ->ReportAggregatesOnly(true)
        ->Unit(benchmark::kMicrosecond);
    int count = argc;
    benchmark::Initialize(&count, argv);
    Collecting reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::printf("\n%s level 3, %dx%d: %d events in the busiest second (from %.1f s); the game's frame "
                "without drawing: %.3f ms median (target %.1f ms)%s\n",
                kSong, kWidth, kHeight, song.densestCount, song.densestMs / 1000, g_medianMs, kTargetMs,
                g_medianMs >= 0 && g_medianMs <= kTargetMs ? "" : "  ABOVE TARGET");
    std::filesystem::remove_all(data);
    return 0;
}
