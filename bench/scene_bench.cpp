// The cost of the engine per frame: 500 sprites that move, turn and fade, updated and drawn through
// the director, against a plain SDL loop drawing the same 500 quads on the same renderer.
//
// Both loops clear, draw 500 SDL_RenderGeometry quads of one 64 × 64 texture at 32–62 px, and present.
// Renderers: "software" (SDL's software renderer on an offscreen surface, as headless runs draw)
// and "opengl" (a hidden window on SDL's offscreen video driver, where Mesa gives GL). After the
// Google Benchmark output, a plain report puts the two side by side with their ratio.
#include "bench_support.h"

#include "engine/core/actions.h"
#include "engine/core/director.h"
#include "engine/core/layer.h"
#include "engine/core/sprite.h"
#include "engine/core/texture.h"

#include <SDL.h>
#include <SDL_image.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using bench::kFrame;
using bench::kHeight;
using bench::kWidth;

constexpr int kSprites = 500;
constexpr float kTargetRatio = 1.3f;
// Medians of several runs: a single run on a shared machine can be off by half.
constexpr int kRepetitions = 7;
const std::string kImage = std::string(VK_TEST_DATA_DIR) + "/engine/backend/disc.png";

// Where sprite i starts and goes, how big it is and how fast it turns: the same in both loops.
struct SpritePlan {
    vk::Vec2 from, to;
    float seconds, scale, degreesPerSecond, fadeSeconds;
};

SpritePlan plan(int i) {
    const float a = float(i * 37 % 1000) / 1000.0f, b = float(i * 91 % 1000) / 1000.0f;
    return {{40 + a * (kWidth - 80), 40 + b * (kHeight - 80)},
            {40 + b * (kWidth - 80), 40 + a * (kHeight - 80)},
            1.0f + float(i % 5) * 0.5f,
            0.5f + float(i % 16) / 32.0f, // 32 to 62 px
            45.0f + float(i % 7) * 30.0f,
            0.5f + float(i % 3) * 0.25f};
}

using bench::BenchBackend;
using bench::finish;
using bench::Target;

class SpinLayer : public vk::Layer {
public:
    void update(float dt) override {
        for (size_t i = 0; i < children().size(); ++i) {
            vk::Node* n = children()[i];
            n->setRotation(n->rotation() + plan(int(i)).degreesPerSecond * dt);
        }
    }
};

void engineScene(benchmark::State& state, const std::string& kind) {
    Target target(kind);
    if (!target.renderer) {
        state.SkipWithError(target.error.c_str());
        return;
    }
    BenchBackend backend(std::make_unique<vk::SdlRenderer>(target.renderer));
    vk::Director& director = vk::Director::shared();
    director.setBackend(&backend);
    {
        vk::Scene* scene = vk::Scene::create();
        auto* layer = new SpinLayer;
        layer->init();
        layer->autorelease();
        scene->addChild(layer);
        vk::Texture* texture = vk::TextureCache::shared().add(kImage);
        for (int i = 0; i < kSprites; ++i) {
            const SpritePlan p = plan(i);
            vk::Sprite* s = vk::Sprite::createWithTexture(texture);
            s->setPosition(p.from);
            s->setScale(p.scale);
            layer->addChild(s);
            s->runAction(vk::RepeatForever::create(vk::Sequence::create(
                {vk::MoveTo::create(p.seconds, p.to), vk::MoveTo::create(p.seconds, p.from)})));
            s->runAction(vk::RepeatForever::create(vk::Sequence::create(
                {vk::FadeTo::create(p.fadeSeconds, 64), vk::FadeTo::create(p.fadeSeconds, 255)})));
        }
        layer->scheduleUpdate();
        director.runWithScene(scene);
    }
    for (auto _ : state) {
        director.step();
        finish(target.renderer);
    }
    director.reset();
    director.setBackend(nullptr);
}

// The same motion computed by hand and drawn with SDL directly: what the engine costs on top.
void plainSdl(benchmark::State& state, const std::string& kind) {
    Target target(kind);
    if (!target.renderer) {
        state.SkipWithError(target.error.c_str());
        return;
    }
    SDL_Renderer* r = target.renderer;
    SDL_Surface* image = IMG_Load(kImage.c_str());
    SDL_Texture* texture = image ? SDL_CreateTextureFromSurface(r, image) : nullptr;
    if (image) SDL_FreeSurface(image);
    if (!texture) {
        state.SkipWithError("cannot load the sprite image");
        return;
    }
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear); // as the engine sets its textures
    std::vector<SpritePlan> plans;
    for (int i = 0; i < kSprites; ++i)
        plans.push_back(plan(i));
    std::vector<float> rotation(kSprites, 0.0f);
    double t = 0;
    static const int indices[6] = {0, 1, 3, 1, 2, 3}; // the triangles the engine draws
    for (auto _ : state) {
        t += kFrame;
        SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
        SDL_RenderClear(r);
        for (int i = 0; i < kSprites; ++i) {
            const SpritePlan& p = plans[i];
            const double leg = std::fmod(t, 2.0 * p.seconds) / p.seconds; // 0..2: there and back
            const float f = float(leg <= 1 ? leg : 2 - leg);
            const float x = p.from.x + (p.to.x - p.from.x) * f, y = p.from.y + (p.to.y - p.from.y) * f;
            const double fade = std::fmod(t, 2.0 * p.fadeSeconds) / p.fadeSeconds;
            const float g = float(fade <= 1 ? fade : 2 - fade);
            const auto alpha = Uint8(std::lround(255 - 191 * g));
            rotation[i] += p.degreesPerSecond * float(kFrame);
            const float rad = rotation[i] * float(M_PI) / 180.0f, c = std::cos(rad), s = std::sin(rad);
            const float h = 32 * p.scale;
            const SDL_Color colour{255, 255, 255, alpha};
            auto corner = [&](float dx, float dy, float u, float v) {
                // Clockwise on screen, y up, then to window coordinates.
                return SDL_Vertex{
                    {x + dx * c + dy * s, float(kHeight) - (y - dx * s + dy * c)}, colour, {u, v}};
            };
            const SDL_Vertex quad[4] = {corner(-h, -h, 0, 1), corner(h, -h, 1, 1), corner(h, h, 1, 0),
                                        corner(-h, h, 0, 0)};
            SDL_RenderGeometry(r, texture, quad, 4, indices, 6);
        }
        SDL_RenderPresent(r);
        finish(r);
    }
    SDL_DestroyTexture(texture);
}

} // namespace

int main(int argc, char** argv) {
    // Only the offscreen driver gives GL without a display; the software target needs no video at all.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    SDL_Init(SDL_INIT_VIDEO);
    const char* kinds[] = {"software", "opengl"};
    bench::registerOnRenderers(kinds, {{"engine/", engineScene}, {"plain_sdl/", plainSdl}}, kRepetitions);
    bench::Collecting reporter;
    bench::runInterleaved(argc, argv, reporter);

    std::printf("\n%d sprites, %dx%d, per frame (update + draw + present)\n", kSprites, kWidth, kHeight);
    std::printf("%-10s %12s %12s %8s\n", "renderer", "engine ms", "plain ms", "ratio");
    for (const char* kind : kinds) {
        const auto e = reporter.ms.find(std::string("engine/") + kind);
        const auto p = reporter.ms.find(std::string("plain_sdl/") + kind);
        if (e == reporter.ms.end() || p == reporter.ms.end()) {
            std::printf("%-10s %12s %12s %8s\n", kind, "-", "-", "-");
            continue;
        }
        const double ratio = e->second / p->second;
        std::printf("%-10s %12.2f %12.2f %8.2f%s\n", kind, e->second, p->second, ratio,
                    ratio <= kTargetRatio ? "" : "  (above the 1.3 target)");
    }
    benchmark::Shutdown();
    SDL_Quit();
    return 0;
}
