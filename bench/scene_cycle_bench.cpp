// The footprint of a long run: one process cycles title → select → play (the game playing a whole song
// itself) → select → title, song after song, headless with nothing drawn but with the real mixer on SDL's
// dummy audio driver, so that decoded sounds weigh what they weigh on the desktop. After each return to
// the title it prints the heap in use and the resident size, with what the engine holds: the textures
// the renderer and the cache list, the sprite frames, the effects the mixer keeps decoded. After the
// tenth return the footprint should stay within kSteadyBytes.
#include "app/AppDelegate.h"
#include "app/GameMain.h"
#include "app/PlayStart.h"

#include "NeL/RecordList.h"

#include "engine/backend/headless/headless_backend.h"
#include "engine/backend/desktop/mixer_audio.h"
#include "engine/backend/render/sdl_renderer.h"
#include "engine/core/director.h"
#include "engine/base/files.h"
#include "engine/base/log.h"
#include "engine/core/texture.h"
#include "platform/linux/program.h"

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

constexpr int kShippedSongs = 20;
constexpr int kDefaultCycles = 30;
constexpr int kSteadyAfter = 10;                // returns to the title before the footprint settles
constexpr long kSteadyBytes = 5L * 1024 * 1024; // how far it may move after that
constexpr int kMaxPlayFrames = 60 * 60 * 10;    // ten minutes: no song is as long

long residentBytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

long heapBytes() {
    const struct mallinfo2 m = mallinfo2();
    return long(m.uordblks + m.hblkhd); // the heap's blocks and those with mappings of their own
}

// The headless backend with the mixer's audio in place of the recorder's.
class MixerHeadless : public vk::Backend {
public:
    MixerHeadless(vk::HeadlessBackend& headless, vk::MixerAudio& mixer)
        : headless_(headless), mixer_(mixer) {}
    vk::Size windowSize() const override { return headless_.windowSize(); }
    int64_t nowMicros() const override { return headless_.nowMicros(); }
    void pollInput(std::vector<vk::InputEvent>& out) override { headless_.pollInput(out); }
    bool wantsDraw() const override { return headless_.wantsDraw(); }
    void waitNextFrame(double intervalSeconds) override { headless_.waitNextFrame(intervalSeconds); }
    vk::RenderBackend& renderer() override { return headless_.renderer(); }
    vk::AudioBackend& audio() override { return mixer_; }
    vk::NativeCalls& nativeCalls() override { return headless_.nativeCalls(); }
    bool messageBox(const std::string& message, const std::string& title) override {
        return headless_.messageBox(message, title);
    }

private:
    vk::HeadlessBackend& headless_;
    vk::MixerAudio& mixer_;
};

void frames(int n) {
    for (int i = 0; i < n; ++i)
        vk::Director::shared().step();
}

// Steps until the game is back in the state (and its fade is over), at most `limit` frames.
bool until(int state, int limit) {
    for (int i = 0; i < limit; ++i) {
        if (m_pGameMain && m_pGameMain->m_nState == state && !vk::Director::shared().isInTransition())
            return true;
        vk::Director::shared().step();
    }
    return false;
}

} // namespace

int main(int argc, char** argv) {
    const int cycles = argc > 1 ? std::max(kSteadyAfter + 1, std::atoi(argv[1])) : kDefaultCycles;
    vk::keepLargeBlocksApart(); // as the program does
    vk::setLogSink([](const std::string&) {});
    const std::filesystem::path data = std::filesystem::temp_directory_path() / "vk-scene-cycle-bench";
    std::filesystem::remove_all(data);
    std::filesystem::create_directories(data);
    vk::Files::shared().setWritableDir(data.string());
    vk::Files::shared().setResourceRoot(VK_RESOURCES_DIR);

    vk::HeadlessOptions options;
    std::string error;
    std::unique_ptr<vk::HeadlessBackend> backend = vk::HeadlessBackend::create(options, error);
    if (!backend) {
        std::fprintf(stderr, "scene_cycle_bench: %s\n", error.c_str());
        return 1;
    }
    auto& renderer = static_cast<vk::SdlRenderer&>(backend->renderer());
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    vk::MixerAudio mixer;
    MixerHeadless mixed(*backend, mixer);
    vk::Director& director = vk::Director::shared();
    director.setBackend(&mixed);
    AppDelegate app;
    director.setApplication(&app);
    app.onLaunched();
    frames(180); // the logo fades to the title by itself
    if (!m_pGameMain) {
        std::fprintf(stderr, "scene_cycle_bench: the game never started\n");
        return 1;
    }

    std::printf("%5s %10s %10s %9s %7s %7s %8s\n", "cycle", "heap KB", "rss KB", "renderer", "cache",
                "frames", "effects");
    long steadyHeap = 0, steadyRss = 0, worstHeap = 0, worstRss = 0;
    for (int cycle = 1; cycle <= cycles; ++cycle) {
        CGameMain& game = *m_pGameMain;
        game.changeState(CGameMain::kStateSelect);
        until(CGameMain::kStateSelect, 600);
        frames(60);
        game.m_run.play = vk::PlayRequest{(cycle * 7) % kShippedSongs, cycle % 3, true};
        PlayStart::Apply(game);
        game.changeState(CGameMain::kStatePlay);
        until(CGameMain::kStatePlay, 600);
        // The auto play goes back to the select by itself when the song is over.
        if (!until(CGameMain::kStateSelect, kMaxPlayFrames)) {
            std::fprintf(stderr, "scene_cycle_bench: play %d never ended\n", cycle);
            return 1;
        }
        m_pGameMain->changeState(CGameMain::kStateTitle);
        until(CGameMain::kStateTitle, 600);
        frames(60);
        const long heap = heapBytes(), rss = residentBytes();
        std::printf("%5d %10ld %10ld %9zu %7zu %7zu %8zu %6zu\n", cycle, heap / 1024, rss / 1024,
                    renderer.textureCount(), vk::TextureCache::shared().size(),
                    vk::SpriteFrameCache::shared().size(), mixer.cachedEffects(), mixer.cachedMusic());
        if (cycle == kSteadyAfter) steadyHeap = heap, steadyRss = rss;
        if (cycle > kSteadyAfter) {
            worstHeap = std::max(worstHeap, heap - steadyHeap);
            worstRss = std::max(worstRss, rss - steadyRss);
        }
    }
    std::printf("after return %d: heap grew %ld KB, resident size %ld KB (target: within %ld KB)\n",
                kSteadyAfter, worstHeap / 1024, worstRss / 1024, kSteadyBytes / 1024);
    director.reset();
    director.setApplication(nullptr);
    director.setBackend(nullptr);
    return worstRss <= kSteadyBytes ? 0 : 1;
}
