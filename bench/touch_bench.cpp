// The cost of delivering touches: a scene shaped like the play (a touch-enabled play layer holding a
// background, a note layer of 300 sprites, an interface layer with 40 sprites and the pause button's
// menu, and the hidden result and pause layers with their menus), stepped by the director on the test
// backend without drawing. Each frame carries one touch event of a tap-drag-lift cycle (down, ten
// moves, up) off every button, so it reaches the play layer; the same frames without input give the
// baseline. Reported per frame: time, and heap allocations per touch event.
#include "engine/core/director.h"
#include "engine/core/layer.h"
#include "engine/core/menu.h"
#include "engine/core/sprite.h"
#include "tests/support/alloc_count.h"
#include "tests/support/test_backend.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kNotes = 300, kInterfaceSprites = 40;
constexpr int kCycle = 12; // down, ten moves, up

class PlayLayer : public vk::Layer {
public:
    void ccTouchesBegan(const vk::TouchSet& t, vk::TouchEvent*) override { seen += t.size(); }
    void ccTouchesMoved(const vk::TouchSet& t, vk::TouchEvent*) override { seen += t.size(); }
    void ccTouchesEnded(const vk::TouchSet& t, vk::TouchEvent*) override { seen += t.size(); }
    size_t seen = 0;
};

vk::Menu* buttonMenu(vk::Vec2 at) {
    vk::MenuItemImage* item = vk::MenuItemImage::create("image/btn.png", "image/btn.png", [](vk::Ref*) {});
    item->setPosition(at);
    return vk::Menu::create({item});
}

PlayLayer* buildPlay() {
    vk::Scene* scene = vk::Scene::create();
    auto* play = new PlayLayer;
    play->init();
    play->autorelease();
    play->setTouchEnabled(true);
    scene->addChild(play);
    vk::Layer* layers[5];
    for (int z = 0; z < 5; ++z) {
        layers[z] = vk::Layer::create();
        play->addChild(layers[z], z, z);
    }
    for (int i = 0; i < kNotes; ++i)
        layers[1]->addChild(vk::Sprite::create("image/note.png"));
    for (int i = 0; i < kInterfaceSprites; ++i)
        layers[2]->addChild(vk::Sprite::create("image/note.png"));
    layers[2]->addChild(buttonMenu({50, 718}));
    layers[3]->addChild(buttonMenu({300, 100}));
    layers[4]->addChild(buttonMenu({500, 350}));
    layers[3]->setVisible(false);
    layers[4]->setVisible(false);
    vk::Director::shared().runWithScene(scene);
    return play;
}

void touchFrames(benchmark::State& state, bool withTouches) {
    vk::testing::TestEngine engine;
    engine.renderer().addImage("image/btn.png", 100, 50);
    engine.renderer().addImage("image/note.png", 46, 46);
    engine.backend().setDrawing(false);
    PlayLayer* play = buildPlay();
    auto send = [&](long frame) {
        if (!withTouches) return;
        const int step = int(frame % kCycle);
        const vk::Vec2 at{600.0f + float(step), 500};
        if (step == 0)
            engine.backend().touchDown(0, at);
        else if (step == kCycle - 1)
            engine.backend().touchUp(0, at);
        else
            engine.backend().touchMove(0, at);
    };
    long frame = 0;
    for (; frame < 10 * kCycle; ++frame) { // warm up: every buffer at its working size
        send(frame);
        engine.frames(1);
    }
    uint64_t allocations = 0;
    for (auto _ : state) {
        send(frame++);
        vk::testing::AllocationCount count;
        vk::Director::shared().step();
        allocations += count.sinceStart();
    }
    state.counters["allocs/frame"] = benchmark::Counter(double(allocations) / double(state.iterations()));
    if (withTouches && play->seen == 0) state.SkipWithError("the touches never reached the play layer");
}

BENCHMARK_CAPTURE(touchFrames, idle, false);
BENCHMARK_CAPTURE(touchFrames, oneTouchEventPerFrame, true);

} // namespace

BENCHMARK_MAIN();
