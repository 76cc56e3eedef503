// The disk cost per frame of keeping the save record current while a volume knob is dragged: a whole
// write of the record for every move event, against the frame's moves put off to one write at its end
// (Files::writeAtFrameEnd, made by the director as the frame ends). A finger or a mouse gives 1 to 16
// move events in a 60 Hz frame; each write syncs the 484-byte record and its folder to the disk.
// The record goes to a folder under the system's temporary folder (VK_BENCH_DIR to choose another disk).
#include "engine/base/files.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr std::size_t kRecordBytes = 484;
constexpr int kMovesPerFrame[] = {1, 2, 4, 8, 16};
constexpr int kRepetitions = 3;

std::filesystem::path benchFolder() {
    const char* chosen = std::getenv("VK_BENCH_DIR");
    std::filesystem::path base =
        chosen && *chosen ? std::filesystem::path(chosen) : std::filesystem::temp_directory_path();
    std::string pattern = (base / "vk-save-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        std::perror("vk_bench_save: cannot make a folder");
        std::exit(1);
    }
    return pattern;
}

const std::filesystem::path& folder() {
    static const std::filesystem::path path = benchFolder();
    return path;
}

// Each move changes the knob's bytes, as a drag does.
void move(std::vector<unsigned char>& record, int i) {
    record[460] = static_cast<unsigned char>(i);
}

void writeEveryMove(benchmark::State& state) {
    const std::string path = (folder() / "newData.dat").string();
    std::vector<unsigned char> record(kRecordBytes, 0);
    const int moves = static_cast<int>(state.range(0));
    for (auto _ : state) {
        for (int i = 0; i < moves; ++i) {
            move(record, i);
            vk::Files::writeAtomic(path, record);
        }
    }
}

void writeAtFrameEnd(benchmark::State& state) {
    const std::string path = (folder() / "newData.dat").string();
    std::vector<unsigned char> record(kRecordBytes, 0);
    const int moves = static_cast<int>(state.range(0));
    vk::Files& files = vk::Files::shared();
    for (auto _ : state) {
        for (int i = 0; i < moves; ++i) {
            move(record, i);
            files.writeAtFrameEnd(path, record);
        }
        files.flushFrameWrites();
    }
}

// Keeps Google Benchmark's console output and remembers each run's median milliseconds per frame.
class Collecting : public benchmark::ConsoleReporter {
public:
    Collecting() : ConsoleReporter(OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (!run.error_occurred && run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                ms[run.run_name.function_name + "/" + run.run_name.args] = run.GetAdjustedRealTime();
    }
    std::map<std::string, double> ms;
};

} // namespace

int main(int argc, char** argv) {
    using Loop = void (*)(benchmark::State&);
    const std::pair<const char*, Loop> loops[] = {{"every_move", writeEveryMove},
                                                  {"frame_end", writeAtFrameEnd}};
    for (auto [name, fn] : loops) {
        auto* b = benchmark::RegisterBenchmark(name, fn);
        for (int moves : kMovesPerFrame)
            b->Arg(moves);
        b->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Repetitions(kRepetitions)
            ->ReportAggregatesOnly(true);
    }
    benchmark::Initialize(&argc, argv);
    Collecting reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\nsave work per frame of a drag, ms (median), record in %s\n", folder().c_str());
    std::printf("%-16s %12s %12s\n", "moves per frame", "every move", "frame end");
    for (int moves : kMovesPerFrame) {
        const std::string arg = std::to_string(moves);
        const auto every = reporter.ms.find("every_move/" + arg), end = reporter.ms.find("frame_end/" + arg);
        if (every == reporter.ms.end() || end == reporter.ms.end()) continue;
        std::printf("%-16d %12.3f %12.3f\n", moves, every->second, end->second);
    }
    benchmark::Shutdown();
    std::error_code ec;
    std::filesystem::remove_all(folder(), ec);
    return 0;
}
