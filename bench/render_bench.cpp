// The engine under a play's busiest load, per frame, on the real SDL renderers at 1024 × 768, against
// plain SDL drawing the very same quads.
//
// The scene, built from the game's own art: the stretched background and the judgment line; 300
// notes, each a note sprite flying eased-in from the top band to its lane on the judgment line and
// growing eight times, a target circle fading in at the lane, and a guide that follows the note every
// frame; 40 long-note strip pieces, each following a flying head; 30 hit effects, each a six-frame
// animation and an additive flash that grows while it fades; score, maximum combo and combo digits
// changing every frame; five fingers moving (touch moves through the director's dispatch, each moving
// a glow). Nothing is made or destroyed once it runs: every motion repeats.
//
// Default mode: Google Benchmark runs of the engine and of plain SDL replaying the quads the engine
// drew (one SDL_RenderGeometry per run of one texture and blending, the same calls), on SDL's software
// renderer and on its GL renderer (offscreen video driver; Mesa gives GL without a display), then one
// report per frame: update and draw time, geometry calls, quads, heap allocations and the ratio.
//
// --window SECONDS: the same scene in a real window through the desktop backend, paced as the game is
// (for measuring the process under a display server), then a report of the frames held.
// --whole-quads: frames drawn whole rather than within their outlines, for the like-for-like ratio.
#include "bench_support.h"

#include "engine/backend/desktop/desktop_backend.h"
#include "engine/core/actions.h"
#include "engine/core/digit_label.h"
#include "engine/core/director.h"
#include "engine/base/files.h"
#include "engine/core/layer.h"
#include "engine/core/sprite.h"
#include "tests/support/alloc_count.h"
#include "engine/core/texture.h"

#include <SDL.h>
#include <SDL_image.h>
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using bench::kFrame;
using bench::kHeight;
using bench::kWidth;
using Clock = std::chrono::steady_clock;

constexpr int kNotes = 300, kLongPieces = 40, kHitEffects = 30, kFingers = 5, kLanes = 7;
constexpr float kTravel = 1.0f;            // seconds of a note's flight
constexpr float kStartScale = 0.26666668f; // a new note's scale, grown 8 times by its flight
constexpr float kNoteGrow = 8.0f;
constexpr float kEffectScale = kWidth / 512.0f; // the play stretches its 512 × 384 design
constexpr int kWarmUpFrames = 120;              // every repeating motion has started by then
constexpr int kRecordedFrames = 120;            // the plain loop replays two seconds of frames
constexpr float kTargetRatioGpu = 1.1f, kTargetRatioSoftware = 1.3f;
constexpr int kRepetitions = 5;

constexpr const char* kAtlas = "image/bg_note.png";
constexpr const char* kEffects = "image/note_eff.png";
constexpr const char* kImages[] = {
    "image/bg_512.png",   "image/bg_line.png",          kAtlas, kEffects, "image/ui_num_w.png",
    "image/ui_num_y.png", "image/ui_font_combo_num.png"};

// Atlas rectangles of the play (note atlas and hit-effect texture), in image pixels.
constexpr vk::Rect kNoteRect{0, 323, 46, 46}, kHeadRect{0, 371, 46, 46}, kStripRect{296, 175, 44, 117},
    kCircleRect{332, 0, 50, 50}, kFlashRect{0, 376, 94, 94}, kGaugeRect{202, 0, 128, 17},
    kFeverFrameRect{0, 101, 72, 72}, kPauseRect{0, 0, 99, 99};
// Frame i of a tap note's hit animation: rows of five 94-pixel cells from the texture's corner.
vk::Rect effectFrame(int i) {
    return {float(i % 5) * 94, float(i / 5) * 94, 94, 94};
}

vk::Vec2 laneStart(int lane) {
    return {kWidth / 2.0f + float(lane - kLanes / 2) * kWidth * 0.035f, kHeight * 0.86f};
}
vk::Vec2 laneTarget(int lane) {
    return {kWidth / 2.0f + float(lane - kLanes / 2) * kWidth * 0.13f, kHeight * 0.18f};
}
// Where in its repeating motion the i-th of n pieces starts: spread evenly (golden-ratio steps).
float phase(int i, float period) {
    return std::fmod(float(i) * 0.618034f, 1.0f) * period;
}

// Runs a repeating action already advanced by `ahead` seconds, so the pieces do not move in step.
void runAhead(vk::Node* node, vk::Action* action, float ahead) {
    node->runAction(action);
    action->step(ahead);
}

vk::Action* flight(vk::Vec2 from, vk::Vec2 to) {
    return vk::RepeatForever::create(vk::Sequence::create({
        vk::EaseIn::create(vk::Spawn::create({vk::MoveTo::create(kTravel, to),
                                              vk::ScaleTo::create(kTravel, kStartScale * kNoteGrow)}),
                           1.5f),
        vk::Spawn::create({vk::MoveTo::create(0, from), vk::ScaleTo::create(0, kStartScale)}),
    }));
}

class PlayLayer : public vk::Layer {
public:
    static PlayLayer* create() {
        auto* layer = new PlayLayer;
        layer->init();
        layer->autorelease();
        return layer;
    }

    bool init() override {
        if (!vk::Layer::init()) return false;
        vk::Texture* atlas = vk::TextureCache::shared().add(kAtlas);
        vk::Texture* effects = vk::TextureCache::shared().add(kEffects);
        auto sprite = [](vk::Texture* t, const vk::Rect& r, vk::Node* parent) {
            vk::Sprite* s = vk::Sprite::createWithTexture(t, r);
            parent->addChild(s);
            return s;
        };

        vk::Node* bg = vk::Node::create();
        addChild(bg, 0);
        vk::Sprite* back = vk::Sprite::create("image/bg_512.png");
        back->setPosition(kWidth / 2.0f, kHeight / 2.0f);
        back->setScale(kWidth / 512.0f, kHeight / 384.0f);
        bg->addChild(back);
        vk::Sprite* line = vk::Sprite::create("image/bg_line.png");
        line->setPosition(kWidth / 2.0f, kHeight * 0.18f);
        line->setScale(kWidth / 512.0f, kHeight / 384.0f);
        bg->addChild(line);

        // The note layer, in the order a play adds its pieces: notes, long notes and hit effects mixed.
        vk::Node* notes = vk::Node::create();
        addChild(notes, 1);
        int note = 0, piece = 0;
        for (int group = 0; group < kHitEffects; ++group) {
            for (int k = 0; k < kNotes / kHitEffects; ++k, ++note) {
                const int lane = note % kLanes;
                vk::Sprite* circle = sprite(atlas, kCircleRect, notes);
                circle->setPosition(laneTarget(lane));
                circle->setScale(kEffectScale);
                runAhead(circle,
                         vk::RepeatForever::create(vk::EaseIn::create(vk::FadeIn::create(kTravel), 4.5f)),
                         phase(note, kTravel));
                vk::Sprite* main = sprite(atlas, kNoteRect, notes);
                main->setPosition(laneStart(lane));
                main->setScale(kStartScale);
                runAhead(main, flight(laneStart(lane), laneTarget(lane)), phase(note, kTravel));
                vk::Sprite* guide = sprite(atlas, {}, notes); // a tap note's guide shows nothing
                followers_.push_back({main, guide, 1});
            }
            for (int k = 0; k < (group < kLongPieces - kHitEffects ? 2 : 1); ++k, ++piece) {
                const int lane = (piece * 3) % kLanes;
                const vk::Vec2 from = laneStart(lane), to = laneTarget(lane);
                vk::Sprite* strip = sprite(atlas, kStripRect, notes);
                strip->setAnchorPoint({0.5f, 0});
                strip->setRotation(-std::atan2(from.x - to.x, to.y - from.y) * 57.29578f + 180);
                vk::Sprite* head = sprite(atlas, kHeadRect, notes);
                head->setPosition(from);
                runAhead(head, flight(from, to), phase(piece + kNotes, kTravel));
                followers_.push_back({head, strip, 1.5f});
            }
            const vk::Vec2 at = laneTarget(group % kLanes);
            std::vector<vk::SpriteFrame*> frames;
            for (int f = 0; f < 6; ++f)
                frames.push_back(vk::SpriteFrame::create(effects, effectFrame(f)));
            frames.push_back(vk::SpriteFrame::create(effects, {}));
            vk::Sprite* burst = sprite(effects, effectFrame(0), notes);
            burst->setPosition(at);
            burst->setScale(kEffectScale);
            runAhead(burst,
                     vk::RepeatForever::create(vk::Animate::create(vk::Animation::create(frames, 0.05f))),
                     phase(group, 0.35f));
            vk::Sprite* flash = sprite(effects, kFlashRect, notes);
            flash->setBlendMode(vk::BlendMode::Additive);
            flash->setPosition(at);
            flash->setScale(kEffectScale);
            runAhead(flash,
                     vk::RepeatForever::create(vk::Sequence::create({
                         vk::EaseIn::create(
                             vk::Spawn::create({vk::ScaleBy::create(0.49f, 4), vk::FadeOut::create(0.49f)}),
                             0.49f),
                         vk::ScaleTo::create(0, kEffectScale),
                     })),
                     phase(group, 0.49f));
        }

        vk::Node* ui = vk::Node::create();
        addChild(ui, 2);
        vk::Sprite* gauge = sprite(atlas, kGaugeRect, ui);
        gauge->setAnchorPoint({0, 1});
        gauge->setPosition(kWidth * 0.052f, kHeight * 0.99f);
        gauge->setScale(2);
        vk::Sprite* fever = sprite(atlas, kFeverFrameRect, ui);
        fever->setPosition(kWidth * 0.92f, kHeight * 0.57f);
        fever->setScale(2);
        vk::Sprite* pause = sprite(atlas, kPauseRect, ui);
        pause->setAnchorPoint({0, 1});
        pause->setPosition(0, kHeight);
        pause->setScale(2);
        auto digits = [&](const char* strip, vk::Vec2 at, float scaleY) {
            vk::DigitLabel* label = vk::DigitLabel::create(strip);
            label->setPosition(at);
            label->setDigitScale(1, scaleY);
            ui->addChild(label);
            return label;
        };
        score_ = digits("image/ui_num_w.png", {kWidth * 0.99f, kHeight * 0.91f}, 1);
        maxCombo_ = digits("image/ui_num_w.png", {kWidth * 0.27f, kHeight * 0.91f}, 1);
        digits("image/ui_num_y.png", {kWidth * 0.99f, kHeight * 0.97f}, 1)->setNumber(1234560);
        combo_ = digits("image/ui_font_combo_num.png", {kWidth * 0.5f, kHeight * 0.7f}, 0.6f);
        combo_->setAdvance(combo_->cellWidth() / 1.7f);

        for (auto& finger : fingers_) {
            finger = sprite(effects, kFlashRect, ui);
            finger->setBlendMode(vk::BlendMode::Additive);
            finger->setVisible(false);
        }
        setTouchEnabled(true);
        scheduleUpdate();
        return true;
    }

    void update(float) override {
        for (const Follower& f : followers_) {
            f.guide->setPosition(f.main->position());
            f.guide->setScale(f.main->scale(), f.main->scale() * f.stretch);
        }
        points_ = points_ > 9'000'000 ? 0 : points_ + 240 * (1 + hits_ % 5);
        hits_ = hits_ >= 9999 ? 0 : hits_ + 1;
        score_->setNumber(points_);
        combo_->setNumber(hits_);
        maxCombo_->setNumber(std::max(hits_, maxCombo_->number()));
    }
    void ccTouchesBegan(const vk::TouchSet& touches, vk::TouchEvent*) override { follow(touches); }
    void ccTouchesMoved(const vk::TouchSet& touches, vk::TouchEvent*) override { follow(touches); }

private:
    struct Follower {
        vk::Sprite* main;
        vk::Sprite* guide;
        float stretch; // of the guide's height against the note's scale
    };
    void follow(const vk::TouchSet& touches) {
        for (vk::Touch* t : touches) {
            if (t->id() < 0 || t->id() >= kFingers) continue;
            fingers_[t->id()]->setVisible(true);
            fingers_[t->id()]->setPosition(t->location());
        }
    }
    std::vector<Follower> followers_;
    vk::Sprite* fingers_[kFingers] = {};
    vk::DigitLabel *score_ = nullptr, *combo_ = nullptr, *maxCombo_ = nullptr;
    int points_ = 0, hits_ = 0;
};

vk::Scene* playScene() {
    vk::Scene* scene = vk::Scene::create();
    scene->addChild(PlayLayer::create());
    return scene;
}

// Where finger k is at frame n, in window coordinates.
vk::Vec2 fingerAt(int k, long n) {
    const double t = double(n) * kFrame;
    return {float(kWidth * (0.2 + 0.15 * k) + 40 * std::sin(t * 3 + k)),
            float(kHeight * 0.8 + 30 * std::cos(t * 2 + k))};
}

bool g_touches = true;  // off with --no-touches: the fingers stay where they are
bool g_outlines = true; // off with --whole-quads: every quad drawn whole, as plain SDL draws them

void fingerInput(long frame, std::vector<vk::InputEvent>& out) {
    if (!g_touches) return;
    const auto kind = frame <= 1 ? vk::InputEvent::Kind::TouchDown : vk::InputEvent::Kind::TouchMove;
    for (int k = 0; k < kFingers; ++k)
        out.push_back({kind, k, fingerAt(k, frame)});
}

// ---- recording what the engine draws, for the plain loop ----

struct RecordedRun {
    vk::TextureId texture;
    SDL_BlendMode blend;
    SDL_Texture* sdl = nullptr; // the plain loop's own texture of the same image
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;
};
using RecordedFrame = std::vector<RecordedRun>;

// The SDL renderer with a clock on each frame's drawing, and a recorder of its runs as plain SDL
// geometry (window coordinates, texture coordinates of the whole image).
class TimedRenderer : public vk::SdlRenderer {
public:
    explicit TimedRenderer(SDL_Renderer* r) : SdlRenderer(r) {}
    Clock::time_point drawStart;
    uint64_t allocationsAtDraw = 0;
    RecordedFrame* recording = nullptr;
    std::map<vk::TextureId, std::pair<int, int>> sizes; // of the textures runs may use
    size_t quads = 0;                                   // of the frame being drawn
    double pixels = 0; // the area its quads cover on screen, overlaps counted each time

protected:
    void clearFrame(vk::Color4 clear) override {
        drawStart = Clock::now();
        allocationsAtDraw = vk::testing::allocationsOnThisThread();
        quads = 0;
        pixels = 0;
        SdlRenderer::clearFrame(clear);
    }
    void drawRun(vk::TextureId texture, vk::Blending blending, const vk::Quad* q, size_t count) override {
        quads += count;
        for (size_t i = 0; i < count; ++i)
            pixels += onScreen(q[i]);
        if (recording) record(texture, blending, q, count);
        SdlRenderer::drawRun(texture, blending, q, count);
    }

private:
    // The quad's area within the screen: exact for the upright quads that most are (the area of a
    // turned one is scaled by the share of its bounds on screen).
    static double onScreen(const vk::Quad& q) {
        double area = 0, minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
        for (int k = 0; k < 4; ++k) {
            const vk::Vec2 a = q.corners[k], b = q.corners[(k + 1) % 4];
            area += double(a.x) * b.y - double(b.x) * a.y;
            minX = std::min(minX, double(a.x)), maxX = std::max(maxX, double(a.x));
            minY = std::min(minY, double(a.y)), maxY = std::max(maxY, double(a.y));
        }
        const double bounds = (maxX - minX) * (maxY - minY);
        const double seen = std::max(0.0, std::min(maxX, double(kWidth)) - std::max(minX, 0.0)) *
                            std::max(0.0, std::min(maxY, double(kHeight)) - std::max(minY, 0.0));
        return bounds > 0 ? std::fabs(area) / 2 * seen / bounds : 0;
    }
    void record(vk::TextureId texture, vk::Blending blending, const vk::Quad* q, size_t count) {
        const auto size = sizes.find(texture);
        if (size == sizes.end()) return;
        const float w = float(size->second.first), h = float(size->second.second);
        RecordedRun run{texture,
                        blending == vk::Blending::Opaque     ? SDL_BLENDMODE_NONE
                        : blending == vk::Blending::Additive ? SDL_BLENDMODE_ADD
                                                             : SDL_BLENDMODE_BLEND,
                        nullptr,
                        {},
                        {}};
        for (size_t i = 0; i < count; ++i) {
            if (q[i].colour.a == 0) continue; // the renderer leaves these out too
            const SDL_Color c{q[i].colour.r, q[i].colour.g, q[i].colour.b, q[i].colour.a};
            const float u0 = q[i].src.minX() / w, u1 = q[i].src.maxX() / w;
            const float v0 = q[i].src.minY() / h, v1 = q[i].src.maxY() / h;
            const float uv[4][2] = {{u0, v1}, {u1, v1}, {u1, v0}, {u0, v0}};
            const int base = int(run.vertices.size());
            for (int k = 0; k < 4; ++k)
                run.vertices.push_back(
                    {{q[i].corners[k].x, float(kHeight) - q[i].corners[k].y}, c, {uv[k][0], uv[k][1]}});
            for (int k : {0, 1, 3, 1, 2, 3})
                run.indices.push_back(base + k);
        }
        if (!run.indices.empty()) recording->push_back(std::move(run));
    }
};

// The engine running the play-like scene on a target, with every frame's cost measured.
class EngineRun {
public:
    explicit EngineRun(SDL_Renderer* sdl) {
        auto renderer = std::make_unique<TimedRenderer>(sdl);
        renderer_ = renderer.get();
        renderer_->setCountingFill(true);
        renderer_->setOutlines(g_outlines);
        backend_ = std::make_unique<bench::BenchBackend>(std::move(renderer));
        backend_->setInput(fingerInput);
        vk::Director::shared().setBackend(backend_.get());
        vk::Director::shared().runWithScene(playScene());
        for (const char* image : kImages)
            if (vk::Texture* t = vk::TextureCache::shared().find(image))
                renderer_->sizes[t->id()] = {t->width(), t->height()};
        for (int i = 0; i < kWarmUpFrames; ++i)
            frame();
    }
    ~EngineRun() {
        vk::Director::shared().reset();
        vk::Director::shared().setBackend(nullptr);
    }
    // A frame's cost: input and update (everything before the drawing starts), then the drawing.
    struct Cost {
        double updateMs, drawMs;
        uint64_t updateAllocations, drawAllocations;
    };
    Cost frame() {
        const uint64_t before = vk::testing::allocationsOnThisThread();
        const Clock::time_point start = Clock::now();
        vk::Director::shared().step();
        bench::finish(renderer_->sdlRenderer());
        const Clock::time_point end = Clock::now();
        const uint64_t after = vk::testing::allocationsOnThisThread();
        const auto ms = [](Clock::duration d) {
            return std::chrono::duration<double, std::milli>(d).count();
        };
        return {ms(renderer_->drawStart - start), ms(end - renderer_->drawStart),
                renderer_->allocationsAtDraw - before, after - renderer_->allocationsAtDraw};
    }
    TimedRenderer& renderer() { return *renderer_; }

private:
    TimedRenderer* renderer_;
    std::unique_ptr<bench::BenchBackend> backend_;
};

void engineLoop(benchmark::State& state, const std::string& kind) {
    bench::Target target(kind);
    if (!target.renderer) {
        state.SkipWithError(target.error.c_str());
        return;
    }
    EngineRun run(target.renderer);
    double update = 0, draw = 0, calls = 0, quads = 0, pixels = 0, filled = 0, updateAllocations = 0,
           drawAllocations = 0;
    for (auto _ : state) {
        const EngineRun::Cost c = run.frame();
        update += c.updateMs, draw += c.drawMs;
        updateAllocations += double(c.updateAllocations), drawAllocations += double(c.drawAllocations);
        calls += run.renderer().geometryCalls(), quads += double(run.renderer().quads);
        pixels += run.renderer().pixels;
        filled += run.renderer().filledPixels();
    }
    using C = benchmark::Counter;
    state.counters["update_ms"] = C(update, C::kAvgIterations);
    state.counters["draw_ms"] = C(draw, C::kAvgIterations);
    state.counters["geometry_calls"] = C(calls, C::kAvgIterations);
    state.counters["quads"] = C(quads, C::kAvgIterations);
    state.counters["megapixels"] = C(pixels / 1e6, C::kAvgIterations);
    state.counters["filled_megapixels"] = C(filled / 1e6, C::kAvgIterations);
    state.counters["update_allocs"] = C(updateAllocations, C::kAvgIterations);
    state.counters["draw_allocs"] = C(drawAllocations, C::kAvgIterations);
}

// Plain SDL: the frames the engine drew, replayed as the same geometry calls on the same renderer.
void plainLoop(benchmark::State& state, const std::string& kind) {
    bench::Target target(kind);
    if (!target.renderer) {
        state.SkipWithError(target.error.c_str());
        return;
    }
    std::vector<RecordedFrame> frames(kRecordedFrames);
    std::map<vk::TextureId, std::string> paths;
    {
        EngineRun run(target.renderer);
        for (RecordedFrame& f : frames) {
            run.renderer().recording = &f;
            run.frame();
        }
        run.renderer().recording = nullptr;
        for (const char* image : kImages)
            if (vk::Texture* t = vk::TextureCache::shared().find(image)) paths[t->id()] = image;
    }
    SDL_Renderer* r = target.renderer;
    std::map<vk::TextureId, SDL_Texture*> textures;
    for (const auto& [id, path] : paths) {
        SDL_Surface* image = IMG_Load(vk::Files::shared().fullPath(path).c_str());
        SDL_Texture* t = image ? SDL_CreateTextureFromSurface(r, image) : nullptr;
        if (image) SDL_FreeSurface(image);
        if (!t) {
            state.SkipWithError(("cannot load " + path).c_str());
            return;
        }
        SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
        textures[id] = t;
    }
    for (RecordedFrame& f : frames)
        for (RecordedRun& run : f)
            run.sdl = textures[run.texture];
    // As a program of its own would: a texture's blend mode is set when it changes.
    std::map<SDL_Texture*, SDL_BlendMode> blends;
    size_t n = 0;
    for (auto _ : state) {
        SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
        SDL_RenderClear(r);
        for (const RecordedRun& run : frames[n++ % frames.size()]) {
            SDL_Texture* t = run.sdl;
            if (auto b = blends.find(t); b == blends.end() || b->second != run.blend) {
                SDL_SetTextureBlendMode(t, run.blend);
                blends[t] = run.blend;
            }
            SDL_RenderGeometry(r, t, run.vertices.data(), int(run.vertices.size()), run.indices.data(),
                               int(run.indices.size()));
        }
        SDL_RenderPresent(r);
        bench::finish(r);
    }
    for (auto& [id, t] : textures)
        SDL_DestroyTexture(t);
}

int benchmarks(int argc, char** argv) {
    // Only the offscreen driver gives GL without a display; the software target needs no video at all.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    SDL_Init(SDL_INIT_VIDEO);
    const char* kinds[] = {"software", "opengl"};
    bench::registerOnRenderers(kinds, {{"play_engine/", engineLoop}, {"play_plain_sdl/", plainLoop}},
                               kRepetitions, 1.0);
    bench::Collecting reporter;
    bench::runInterleaved(argc, argv, reporter);

    std::printf("\nplay-like scene, %dx%d, per frame (medians of %d runs)\n", kWidth, kHeight, kRepetitions);
    std::printf("%s; cpu: of the benchmark's own thread (a GL driver also works on threads of its own)\n",
                g_touches ? "five fingers moving" : "no touches (--no-touches)");
    std::printf("quads Mpx: the screen area of the quads, which plain SDL fills; filled: what the engine's\n"
                "triangles fill, frames cut to the outline of what they show\n");
    std::printf("%-9s %9s %8s %8s %8s %6s %8s %8s %6s %6s %5s %6s %14s\n", "renderer", "update ms", "draw ms",
                "frame ms", "plain ms", "ratio", "cpu ms", "plain cpu", "calls", "quads", "Mpx", "filled",
                "allocs upd/drw");
    for (const char* kind : kinds) {
        const std::string e = std::string("play_engine/") + kind, p = std::string("play_plain_sdl/") + kind;
        if (!reporter.ms.count(e) || !reporter.ms.count(p)) {
            std::printf("%-9s (not run)\n", kind);
            continue;
        }
        auto& c = reporter.counters[e];
        const double ratio = reporter.ms[e] / reporter.ms[p];
        const float target = std::string(kind) == "software" ? kTargetRatioSoftware : kTargetRatioGpu;
        std::printf("%-9s %9.2f %8.2f %8.2f %8.2f %6.2f %8.2f %8.2f %6.0f %6.0f %5.1f %6.1f %7.1f/%-6.1f%s\n",
                    kind, c["update_ms"], c["draw_ms"], reporter.ms[e], reporter.ms[p], ratio,
                    reporter.cpuMs[e], reporter.cpuMs[p], c["geometry_calls"], c["quads"], c["megapixels"],
                    c["filled_megapixels"], c["update_allocs"], c["draw_allocs"],
                    ratio <= target ? "" : "  (ratio above target)");
    }
    benchmark::Shutdown();
    SDL_Quit();
    return 0;
}

// ---- in a window ----

// CPU seconds the process has used so far, on all its threads (the GL driver's too).
double processCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

int windowed(double seconds) {
    std::string error;
    vk::DesktopOptions options;
    options.title = "Vinyl Keys play benchmark";
    std::unique_ptr<vk::DesktopBackend> backend = vk::DesktopBackend::create(options, error);
    if (!backend) {
        std::fprintf(stderr, "no window: %s\n", error.c_str());
        return 1;
    }
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(backend->sdlRenderer().sdlRenderer(), &info);
    backend->sdlRenderer().setCountingFill(true);
    backend->sdlRenderer().setOutlines(g_outlines);
    vk::Director& director = vk::Director::shared();
    director.setBackend(backend.get());
    director.runWithScene(playScene());

    const Clock::time_point start = Clock::now();
    Clock::time_point last = start, steady = start;
    long frames = 0, late = 0;
    double worstMs = 0, steadyCpu = 0;
    uint64_t steadyAllocations = 0;
    while (std::chrono::duration<double>(Clock::now() - start).count() < seconds) {
        for (int k = 0; g_touches && k < kFingers; ++k) {
            SDL_Event e{};
            e.type = frames == 0 ? SDL_FINGERDOWN : SDL_FINGERMOTION;
            e.tfinger.touchId = 1;
            e.tfinger.fingerId = k;
            const vk::Vec2 at = fingerAt(k, frames);
            e.tfinger.x = at.x / kWidth, e.tfinger.y = at.y / kHeight;
            SDL_PushEvent(&e);
        }
        vk::testing::AllocationCount scope;
        director.step();
        const Clock::time_point now = Clock::now();
        if (frames == kWarmUpFrames) steady = now, steadyCpu = processCpuSeconds();
        if (frames > kWarmUpFrames) {
            steadyAllocations += scope.sinceStart();
            const double ms = std::chrono::duration<double, std::milli>(now - last).count();
            worstMs = std::max(worstMs, ms);
            late += ms > 1.5 * kFrame * 1000;
        }
        last = now;
        ++frames;
    }
    const auto secondsOf = [](Clock::duration d) { return std::chrono::duration<double>(d).count(); };
    const long counted = std::max(1L, frames - kWarmUpFrames - 1);
    const double cpu = frames > kWarmUpFrames ? processCpuSeconds() - steadyCpu : 0;
    const vk::SdlRenderer& renderer = backend->sdlRenderer();
    std::printf("window %dx%d on %s (vsync %s, %s), %s: %ld frames in %.2f s; after the first %d: %.1f fps, "
                "%ld late (over 1.5 intervals), worst %.1f ms, %.2f allocations a frame, drawn at %d%% "
                "resolution (the last frame filled %.1f Mpx), %.2f CPU-s/s, %.1f CPU-ms a frame\n",
                kWidth, kHeight, info.name ? info.name : "?", backend->hasVsync() ? "on" : "off",
                renderer.drawsOnCpu() ? "pixels filled on the CPU" : "pixels filled by a GPU",
                g_touches ? "five fingers moving" : "no touches", frames, secondsOf(last - start),
                kWarmUpFrames, double(counted) / std::max(1e-9, secondsOf(last - steady)), late, worstMs,
                double(steadyAllocations) / double(counted), int(std::lround(renderer.renderScale() * 100)),
                renderer.filledPixels() / 1e6, cpu / std::max(1e-9, secondsOf(last - steady)),
                cpu * 1000 / double(counted));
    director.reset();
    director.setBackend(nullptr);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    vk::Files::shared().setResourceRoot(VK_RESOURCES_DIR);
    std::vector<char*> args;
    double window = 0;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--no-touches") == 0) {
            g_touches = false;
        } else if (std::strcmp(argv[i], "--whole-quads") == 0) {
            g_outlines = false;
        } else if (std::strcmp(argv[i], "--window") == 0 && i + 1 < argc) {
            window = std::atof(argv[++i]);
        } else {
            args.push_back(argv[i]);
        }
    }
    if (window > 0) return windowed(window);
    return benchmarks(int(args.size()), args.data());
}
