// The shared SDL renderer on the software renderer over an offscreen surface (as headless draws):
// images, quads with their orientation, rotation and opacity, rectangles, text and saved frames; and
// the software and GL renderers side by side, which must blend to the same picture.
#include "engine/backend/render/sdl_renderer.h"
#include "tests/support/test_picture.h"
#include "tests/support/backend_support.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <memory>
#include <string>
#include <vector>

namespace vk {
namespace {

using test::Picture;
using test::Rgb;

constexpr Rgb kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255}, kWhite{255, 255, 255}, kBlack{0, 0, 0};

// Draws the quads as they come (consecutive ones are one run), then again with an invisible fill after
// each, which makes every quad its own run; both frames must match pixel for pixel. Answers the
// geometry calls of the first frame.
int expectRunLooksLikeSingleQuads(SdlRenderer& r, TextureId id, const std::vector<Quad>& quads,
                                  const test::ScratchDir& dir, const char* name) {
    Picture pictures[2] = {Picture(""), Picture("")};
    int calls[2] = {0, 0};
    for (int separate = 0; separate < 2; ++separate) {
        r.beginFrame({0, 0, 0, 255});
        for (const Quad& q : quads) {
            r.drawQuad(id, q.src, q.corners, q.colour);
            if (separate) r.fillRect(Rect(0, 0, 1, 1), {0, 0, 0, 0});
        }
        r.endFrame();
        calls[separate] = r.geometryCalls();
        const std::string path = dir.file(std::string(name) + std::to_string(separate) + ".png");
        EXPECT_TRUE(r.saveFrame(path)) << name;
        pictures[separate] = Picture(path);
    }
    const Picture &run = pictures[0], &single = pictures[1];
    EXPECT_TRUE(run.ok() && single.ok()) << name;
    int differing = 0;
    for (int y = 0; y < run.height; ++y)
        for (int x = 0; x < run.width; ++x)
            differing += run.at(x, y) != single.at(x, y);
    EXPECT_EQ(differing, 0) << name << ": pixels that differ between one run and single quads";
    EXPECT_EQ(calls[1], int(quads.size())) << name << ": drawn one by one";
    return calls[0];
}

// Overlapping translucent quads of the four quadrant colours: the order they land in shows.
std::vector<Quad> overlapping(int count, float step) {
    std::vector<Quad> quads;
    for (int i = 0; i < count; ++i) {
        const float x = 4 + step * float(i), y = 6 + step * float(i) / 2;
        quads.push_back({Rect(float(i % 2) * 16, float(i / 2 % 2) * 16, 16, 16),
                         {{x, y}, {x + 24, y}, {x + 24, y + 24}, {x, y + 24}},
                         {255, 255, 255, uint8_t(150 + 20 * (i % 5))}});
    }
    return quads;
}

// A 64 × 64 opaque surface with the software renderer on it.
class SoftwareTarget : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(output_.sdl, nullptr);
        renderer_ = std::make_unique<SdlRenderer>(output_.sdl);
        renderer_->setReadBack(true);
    }
    void TearDown() override { renderer_.reset(); }
    // Draws one frame and returns it as saved to a PNG.
    template <class F> Picture frame(F draw) {
        renderer_->beginFrame({0, 0, 0, 255});
        draw(*renderer_);
        renderer_->endFrame();
        const std::string path = dir_.file("frame.png");
        EXPECT_TRUE(renderer_->saveFrame(path));
        return Picture(path);
    }
    TextureId quadrants(int& w, int& h) {
        return renderer_->loadTexture(test::fixture("quadrants.png"), w, h);
    }

    test::ScratchDir dir_{"renderer"};
    test::SoftwareOutput output_{64, 64};
    std::unique_ptr<SdlRenderer> renderer_;
};

TEST_F(SoftwareTarget, LoadsPngsAndRefusesWhatIsNotOne) {
    int w = -1, h = -1;
    EXPECT_NE(quadrants(w, h), 0u);
    EXPECT_EQ(w, 32);
    EXPECT_EQ(h, 32);
    for (const std::string& bad : {test::fixture("no-such.png"), test::fixture("beep.wav")}) {
        int bw = -1, bh = -1;
        EXPECT_EQ(renderer_->loadTexture(bad, bw, bh), 0u) << bad;
        EXPECT_EQ(bw, -1) << "a failed load leaves the size untouched";
        EXPECT_EQ(bh, -1);
    }
}

// Opaque means no pixel with alpha below 255, whatever the image's format.
TEST_F(SoftwareTarget, ImagesWithoutAClearPixelAreOpaque) {
    auto save = [&](const char* name, Uint32 format, int clearAlpha) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, SDL_BITSPERPIXEL(format), format);
        if (!s) return std::string();
        SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 10, 200, 30, 255));
        if (clearAlpha >= 0) {
            const SDL_Rect one{5, 6, 1, 1};
            SDL_FillRect(s, &one, SDL_MapRGBA(s->format, 10, 200, 30, Uint8(clearAlpha)));
        }
        const std::string path = dir_.file(name);
        EXPECT_EQ(IMG_SavePNG(s, path.c_str()), 0) << name;
        SDL_FreeSurface(s);
        return path;
    };
    const struct {
        std::string path;
        bool opaque;
    } cases[] = {
        {save("rgba.png", SDL_PIXELFORMAT_RGBA32, -1), true},
        {save("rgba-one-254.png", SDL_PIXELFORMAT_RGBA32, 254), false},
        {save("rgba-one-clear.png", SDL_PIXELFORMAT_RGBA32, 0), false},
        {save("rgb.png", SDL_PIXELFORMAT_RGB24, -1), true},
        {test::fixture("disc.png"), false}, // a disc on clear corners
    };
    for (const auto& c : cases) {
        int w = 0, h = 0;
        const TextureId id = renderer_->loadTexture(c.path, w, h);
        ASSERT_NE(id, 0u) << c.path;
        EXPECT_EQ(renderer_->isOpaque(id), c.opaque) << c.path;
    }
    EXPECT_TRUE(renderer_->isOpaque(renderer_->solidTexture(2, 2, {1, 2, 3, 255})));
    EXPECT_FALSE(renderer_->isOpaque(renderer_->solidTexture(2, 2, {1, 2, 3, 254})));
    int w = 0, h = 0;
    EXPECT_FALSE(renderer_->isOpaque(renderer_->textTexture("Hi", TextStyle{}, w, h)));
    EXPECT_FALSE(renderer_->isOpaque(9999)) << "an unknown texture";
}

// The image's top-left quadrant is red, top-right green, bottom-left blue, bottom-right white.
// Corners are given in GL coordinates (y up): bottom-left, bottom-right, top-right, top-left.
struct QuadCase {
    const char* name;
    Vec2 corners[4];
    Rgb topLeft, topRight, bottomLeft, bottomRight; // of the drawn square [16, 48]² on screen
};

void PrintTo(const QuadCase& c, std::ostream* os) {
    *os << c.name;
}

class QuadOrientation : public SoftwareTarget, public ::testing::WithParamInterface<QuadCase> {};

TEST_P(QuadOrientation, LandsWhereItsCornersSay) {
    const QuadCase& c = GetParam();
    int w = 0, h = 0;
    const TextureId id = quadrants(w, h);
    const Picture p = frame([&](RenderBackend& r) {
        r.drawQuad(id, Rect(0, 0, 32, 32), c.corners, {255, 255, 255, 255});
    });
    ASSERT_TRUE(p.ok());
    // Sample the middle of each quadrant of the square, in GL coordinates.
    EXPECT_EQ(p.atGl(24, 40), c.topLeft) << c.name;
    EXPECT_EQ(p.atGl(40, 40), c.topRight) << c.name;
    EXPECT_EQ(p.atGl(24, 24), c.bottomLeft) << c.name;
    EXPECT_EQ(p.atGl(40, 24), c.bottomRight) << c.name;
    EXPECT_EQ(p.atGl(4, 4), kBlack) << "nothing outside the quad";
    EXPECT_EQ(p.atGl(60, 60), kBlack);
}

INSTANTIATE_TEST_SUITE_P(
    Corners, QuadOrientation,
    ::testing::Values(
        QuadCase{"upright", {{16, 16}, {48, 16}, {48, 48}, {16, 48}}, kRed, kGreen, kBlue, kWhite},
        // Turned 90° clockwise on screen: the image's top-left corner lands top right.
        QuadCase{"clockwise", {{16, 48}, {16, 16}, {48, 16}, {48, 48}}, kBlue, kRed, kWhite, kGreen},
        QuadCase{"anticlockwise", {{48, 16}, {48, 48}, {16, 48}, {16, 16}}, kGreen, kWhite, kRed, kBlue},
        QuadCase{"half_turn", {{48, 48}, {16, 48}, {16, 16}, {48, 16}}, kWhite, kBlue, kGreen, kRed},
        // Mirrored by a negative x scale, and by a negative y scale.
        QuadCase{"mirrored", {{48, 16}, {16, 16}, {16, 48}, {48, 48}}, kGreen, kRed, kWhite, kBlue},
        QuadCase{"flipped", {{16, 48}, {48, 48}, {48, 16}, {16, 16}}, kBlue, kWhite, kRed, kGreen}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SoftwareTarget, SourceRectangleIsInImagePixelsFromTheTop) {
    int w = 0, h = 0;
    const TextureId id = quadrants(w, h);
    const Vec2 whole[4] = {{0, 0}, {64, 0}, {64, 64}, {0, 64}};
    const Picture p = frame([&](RenderBackend& r) {
        r.drawQuad(id, Rect(16, 0, 16, 16), whole, {255, 255, 255, 255});
    });
    for (auto [x, y] : {std::pair{2, 2}, {61, 61}, {32, 32}})
        EXPECT_EQ(p.atGl(x, y), kGreen) << x << "," << y;
}

TEST_F(SoftwareTarget, ColourMultipliesAndAlphaBlends) {
    int w = 0, h = 0;
    const TextureId id = quadrants(w, h);
    const Vec2 whole[4] = {{0, 0}, {64, 0}, {64, 64}, {0, 64}};
    // Half opacity on black: every channel about halves. ±2 covers the renderer's 8-bit rounding.
    Picture half = frame([&](RenderBackend& r) {
        r.drawQuad(id, Rect(0, 0, 32, 32), whole, {255, 255, 255, 128});
    });
    EXPECT_TRUE(test::near(half.atGl(10, 54), {128, 0, 0}, 2)) << half.atGl(10, 54);
    EXPECT_TRUE(test::near(half.atGl(54, 10), {128, 128, 128}, 2)) << half.atGl(54, 10);
    // A colour tints: white × (255, 0, 255) is magenta.
    Picture tinted = frame([&](RenderBackend& r) {
        r.drawQuad(id, Rect(0, 0, 32, 32), whole, {255, 0, 255, 255});
    });
    EXPECT_EQ(tinted.atGl(54, 10), (Rgb{255, 0, 255}));
    // Fully transparent draws nothing, and costs no geometry call either.
    Picture none = frame([&](RenderBackend& r) {
        r.drawQuad(id, Rect(0, 0, 32, 32), whole, {255, 255, 255, 0});
        r.drawQuad(id, Rect(0, 0, 32, 32), whole, {255, 255, 255, 0}, Blending::Additive);
    });
    EXPECT_EQ(none.atGl(54, 10), kBlack);
    EXPECT_EQ(renderer_->geometryCalls(), 0);
}

TEST_F(SoftwareTarget, FillRectIsInGlCoordinates) {
    const Picture p = frame([](RenderBackend& r) {
        r.fillRect(Rect(0, 0, 64, 8), {0, 0, 255, 255});   // a bar along the bottom
        r.fillRect(Rect(0, 32, 64, 32), {255, 0, 0, 128}); // the top half, half red
    });
    EXPECT_EQ(p.atGl(30, 2), kBlue);
    EXPECT_EQ(p.atGl(30, 20), kBlack);
    EXPECT_TRUE(test::near(p.atGl(30, 50), {128, 0, 0}, 2)) << p.atGl(30, 50);
}

// At half the resolution the frame is drawn into a canvas of half the size and shown stretched over
// the whole output: fills and quads land where they would at full size, and the layout keeps the
// output's size. A frame that is read back is drawn whole, exactly as at full resolution.
TEST_F(SoftwareTarget, AShareOfTheResolutionIsShownStretchedAndCapturesStayWhole) {
    const TextureId green = renderer_->solidTexture(4, 4, {0, 255, 0, 255});
    ASSERT_NE(green, 0u);
    const Vec2 square[4] = {{40, 40}, {56, 40}, {56, 56}, {40, 56}};
    auto draw = [&](RenderBackend& r) {
        r.fillRect(Rect(0, 0, 32, 64), {255, 0, 0, 255}); // the left half
        r.drawQuad(green, Rect(0, 0, 4, 4), square, {255, 255, 255, 255});
    };
    const Picture whole = frame(draw);

    renderer_->setRenderScale(0.5f);
    renderer_->setReadBack(false);
    renderer_->beginFrame({0, 0, 0, 255});
    draw(*renderer_);
    renderer_->endFrame();
    EXPECT_TRUE(renderer_->scaledCanvas());
    EXPECT_EQ(renderer_->outputWidth(), 64) << "laid out at the output's size";
    const auto pixel = [&](int x, int yGl) {
        const auto* row =
            static_cast<const uint8_t*>(output_.surface->pixels) + (63 - yGl) * output_.surface->pitch;
        const uint32_t p = reinterpret_cast<const uint32_t*>(row)[x];
        return Rgb{uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p)};
    };
    EXPECT_EQ(pixel(8, 32), kRed);
    EXPECT_EQ(pixel(56, 20), kBlack);
    EXPECT_EQ(pixel(48, 48), kGreen) << "the quad";
    EXPECT_EQ(pixel(34, 48), kBlack) << "left of the quad";

    renderer_->setReadBack(true);
    const Picture captured = frame(draw);
    ASSERT_TRUE(whole.ok() && captured.ok());
    EXPECT_EQ(captured.width, 64);
    int differing = 0;
    for (int y = 0; y < whole.height; ++y)
        for (int x = 0; x < whole.width; ++x)
            differing += whole.at(x, y) != captured.at(x, y);
    EXPECT_EQ(differing, 0) << "a captured frame is drawn at full resolution";

    // Back at full resolution the frame goes straight to the output again.
    renderer_->setRenderScale(1);
    renderer_->setReadBack(false);
    renderer_->beginFrame({0, 0, 255, 255});
    renderer_->endFrame();
    EXPECT_FALSE(renderer_->scaledCanvas());
    EXPECT_EQ(pixel(8, 32), kBlue);
}

TEST_F(SoftwareTarget, SolidTexturesAndTheirRelease) {
    const size_t before = renderer_->textureCount();
    const TextureId id = renderer_->solidTexture(4, 4, {0, 255, 0, 255});
    ASSERT_NE(id, 0u);
    EXPECT_EQ(renderer_->solidTexture(0, 4, {0, 0, 0, 255}), 0u) << "an empty texture is refused";
    const Vec2 whole[4] = {{0, 0}, {64, 0}, {64, 64}, {0, 64}};
    const Picture p = frame([&](RenderBackend& r) {
        r.drawQuad(id, Rect(0, 0, 4, 4), whole, {255, 255, 255, 255});
    });
    EXPECT_EQ(p.atGl(32, 32), kGreen);
    renderer_->destroyTexture(id);
    renderer_->destroyTexture(id); // a second release is harmless
    EXPECT_EQ(renderer_->textureCount(), before);
    const Picture after = frame([&](RenderBackend& r) {
        r.drawQuad(id, Rect(0, 0, 4, 4), whole, {255, 255, 255, 255});
    });
    EXPECT_EQ(after.atGl(32, 32), kBlack) << "a released texture draws nothing";
}

TEST_F(SoftwareTarget, TextIsWhiteOnClear) {
    int w = 0, h = 0;
    TextStyle style;
    style.size = 24;
    const TextureId id = renderer_->textTexture("Hi", style, w, h);
    ASSERT_NE(id, 0u);
    EXPECT_GT(w, 10);
    EXPECT_GE(h, 24);
    const Vec2 at[4] = {{0, 0}, {float(w), 0}, {float(w), float(h)}, {0, float(h)}};
    const Picture p = frame([&](RenderBackend& r) {
        r.fillRect(Rect(0, 0, 64, 64), {0, 0, 128, 255});
        r.drawQuad(id, Rect(0, 0, float(w), float(h)), at, {255, 255, 255, 255});
    });
    int white = 0, background = 0;
    for (int y = 0; y < h && y < 64; ++y)
        for (int x = 0; x < w && x < 64; ++x) {
            const Rgb c = p.atGl(x, y);
            white += c == kWhite;
            background += c == Rgb{0, 0, 128};
        }
    EXPECT_GT(white, 10) << "glyphs are drawn in white";
    EXPECT_GT(background, white) << "between the glyphs the texture is transparent";
}

TEST_F(SoftwareTarget, ARunOfQuadsIsOneGeometryCallAndThePictureOfSingleQuads) {
    int w = 0, h = 0;
    const TextureId id = quadrants(w, h);
    EXPECT_EQ(expectRunLooksLikeSingleQuads(*renderer_, id, overlapping(12, 3), dir_, "overlapping"), 1);
    // A quad blown up past the blitter's limits is split inside the run and still costs no extra call.
    std::vector<Quad> split = overlapping(3, 5);
    split.insert(split.begin() + 1, Quad{Rect(16, 16, 16, 16),
                                         {{-3000, -3000}, {3064, -3000}, {3064, 3064}, {-3000, 3064}},
                                         {255, 255, 255, 120}});
    EXPECT_EQ(expectRunLooksLikeSingleQuads(*renderer_, id, split, dir_, "split"), 1);
}

// SDL's software triangle blitter overflows 32 bits for large textured triangles (a 1024 × 768
// picture at full size crashed it). Every case must draw, and fill the middle of the screen.
TEST(SoftwareLimits, LargeQuadsDrawWithoutOverflow) {
    const test::SoftwareOutput output(1024, 768);
    ASSERT_NE(output.sdl, nullptr);
    SdlRenderer renderer(output.sdl);
    renderer.setReadBack(true);
    const TextureId picture = renderer.solidTexture(1024, 768, {0, 255, 0, 255});
    ASSERT_NE(picture, 0u);
    struct Case {
        const char* name;
        Rect src;
        float scale, degrees;
    };
    const Case cases[] = {
        {"full size", Rect(0, 0, 1024, 768), 1.0f, 0},
        {"nine tenths", Rect(0, 0, 1024, 768), 0.9f, 0},
        {"turned a little", Rect(0, 0, 1024, 768), 0.95f, 0.5f},
        {"upside down", Rect(0, 0, 1024, 768), 0.95f, 180},
        {"quarter turn", Rect(0, 0, 1024, 768), 0.9f, 90},
        // A rectangle far from the image's corner, blown up: the quad is split until it is safe.
        {"zoomed corner", Rect(900, 700, 124, 68), 16.0f, 10},
    };
    test::ScratchDir dir("large");
    for (const Case& c : cases) {
        const float hw = c.src.size.width * c.scale / 2, hh = c.src.size.height * c.scale / 2;
        const float rad = c.degrees * 3.14159265f / 180, cs = std::cos(rad), sn = std::sin(rad);
        auto at = [&](float dx, float dy) { return Vec2(512 + dx * cs + dy * sn, 384 - dx * sn + dy * cs); };
        const Vec2 corners[4] = {at(-hw, -hh), at(hw, -hh), at(hw, hh), at(-hw, hh)};
        renderer.beginFrame({0, 0, 0, 255});
        renderer.drawQuad(picture, c.src, corners, {255, 255, 255, 255});
        renderer.endFrame();
        ASSERT_TRUE(renderer.saveFrame(dir.file("large.png"))) << c.name;
        const Picture p(dir.file("large.png"));
        EXPECT_EQ(p.atGl(512, 384), kGreen) << c.name;
        EXPECT_EQ(p.atGl(300, 300), kGreen) << c.name;
    }
}

// The software renderer and SDL's GL renderer, the latter on the offscreen video driver (Mesa gives GL
// without a display), each with a 64 × 64 frame it reads back.
class BothRenderers : public ::testing::Test {
protected:
    void SetUp() override {
        unchecked_.emplace();
        ASSERT_NE(software_.sdl, nullptr);
        const char* driver = SDL_GetCurrentVideoDriver();
        if (!driver) {
            ASSERT_EQ(SDL_VideoInit("offscreen"), 0) << SDL_GetError();
            ownsVideo_ = true;
        } else if (std::string(driver) != "offscreen") {
            GTEST_SKIP() << "video already runs on " << driver
                         << "; the GL renderer needs the offscreen driver";
        }
        window_ = SDL_CreateWindow("blend", 0, 0, 64, 64, SDL_WINDOW_HIDDEN | SDL_WINDOW_OPENGL);
        if (window_) gl_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
        if (!gl_) GTEST_SKIP() << "no GL renderer on this machine: " << SDL_GetError();
        renderers_[0] = std::make_unique<SdlRenderer>(software_.sdl);
        renderers_[1] = std::make_unique<SdlRenderer>(gl_);
        for (auto& r : renderers_)
            r->setReadBack(true);
    }
    void TearDown() override {
        for (auto& r : renderers_)
            r.reset();
        if (gl_) SDL_DestroyRenderer(gl_);
        if (window_) SDL_DestroyWindow(window_);
        if (ownsVideo_) SDL_VideoQuit();
        unchecked_.reset();
    }
    // Draws one frame on renderer i and returns it as saved to a PNG.
    template <class F> Picture frame(int i, F draw) {
        SdlRenderer& r = *renderers_[i];
        r.beginFrame({0, 0, 0, 255});
        draw(r);
        r.endFrame();
        const std::string path = dir_.file("frame" + std::to_string(i) + ".png");
        EXPECT_TRUE(r.saveFrame(path));
        return Picture(path);
    }
    static constexpr const char* kNames[2] = {"software", "GL"};

    test::ScratchDir dir_{"blend"};
    test::SoftwareOutput software_{64, 64};
    SDL_Window* window_ = nullptr;
    SDL_Renderer* gl_ = nullptr;
    bool ownsVideo_ = false;
    std::unique_ptr<SdlRenderer> renderers_[2];
    std::optional<test::GlDriverAllocationsUnchecked> unchecked_;
};

TEST_F(BothRenderers, BlendTheSamePixelsOverAKnownColour) {
    // A square of one texel colour drawn with a vertex alpha over a filled background. The expected
    // pixel follows the blend equations: normal c·a + b·(1 − a), additive b + c·a (clamped at 255),
    // with a the texel's alpha times the vertex alpha. ±3 covers 8-bit rounding on either renderer.
    struct Case {
        const char* name;
        Color4 texel;
        uint8_t alpha;
        Blending blending;
        Rgb background, expected;
    };
    const Case cases[] = {
        {"additive light", {200, 40, 0, 255}, 128, Blending::Additive, {30, 60, 90}, {130, 80, 90}},
        {"additive saturates", {255, 255, 255, 255}, 255, Blending::Additive, {200, 100, 0}, {255, 255, 255}},
        {"additive of a clear texel",
         {255, 255, 255, 128},
         255,
         Blending::Additive,
         {0, 50, 100},
         {128, 178, 228}},
        {"normal at half", {200, 40, 0, 255}, 128, Blending::Normal, {30, 60, 90}, {115, 50, 45}},
        {"normal opaque", {200, 40, 0, 255}, 255, Blending::Normal, {30, 60, 90}, {200, 40, 0}},
        {"unblended", {200, 40, 0, 255}, 255, Blending::Opaque, {30, 60, 90}, {200, 40, 0}},
    };
    const Vec2 square[4] = {{16, 16}, {48, 16}, {48, 48}, {16, 48}};
    for (const Case& c : cases) {
        Rgb got[2];
        for (int i = 0; i < 2; ++i) {
            const TextureId id = renderers_[i]->solidTexture(4, 4, c.texel);
            ASSERT_NE(id, 0u) << kNames[i];
            const Picture p = frame(i, [&](RenderBackend& r) {
                r.fillRect(Rect(0, 0, 64, 64),
                           {uint8_t(c.background.r), uint8_t(c.background.g), uint8_t(c.background.b), 255});
                r.drawQuad(id, Rect(0, 0, 4, 4), square, {255, 255, 255, c.alpha}, c.blending);
            });
            got[i] = p.atGl(32, 32);
            EXPECT_TRUE(test::near(got[i], c.expected, 3)) << c.name << " on " << kNames[i] << ": " << got[i];
            EXPECT_EQ(p.atGl(4, 4), c.background) << c.name << " on " << kNames[i] << ": outside the square";
            renderers_[i]->destroyTexture(id);
        }
        EXPECT_TRUE(test::near(got[0], got[1], 3)) << c.name << ": " << got[0] << " vs " << got[1];
    }
}

TEST_F(BothRenderers, DrawARunOfQuadsAsTheyDrawOneByOne) {
    for (int i = 0; i < 2; ++i) {
        int w = 0, h = 0;
        const TextureId id = renderers_[i]->loadTexture(test::fixture("quadrants.png"), w, h);
        ASSERT_NE(id, 0u) << kNames[i];
        EXPECT_EQ(expectRunLooksLikeSingleQuads(*renderers_[i], id, overlapping(12, 3), dir_, kNames[i]), 1)
            << kNames[i];
    }
}

// Frames drawn within their outlines give the GL picture they give whole: soft glows, turned and
// stretched, blended and added over colours, and a dot in the corner of its frame.
TEST_F(BothRenderers, DrawFramesWithinTheirOutlinesAsTheyDrawWhole) {
    SDL_Surface* glow = SDL_CreateRGBSurfaceWithFormat(0, 64, 32, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(glow, nullptr);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x) {
            const float disc = 1 - std::hypot(float(x) - 15.5f, float(y) - 15.5f) / 13;
            const float dot = std::hypot(float(x) - 40, float(y) - 8) < 3 ? 1 : 0;
            const float a = x < 32 ? std::max(0.0f, disc) : dot;
            const SDL_Rect one{x, y, 1, 1};
            SDL_FillRect(glow, &one, SDL_MapRGBA(glow->format, 255, uint8_t(120 + x), 40, uint8_t(a * 255)));
        }
    const std::string path = dir_.file("glow.png");
    ASSERT_EQ(IMG_SavePNG(glow, path.c_str()), 0);
    SDL_FreeSurface(glow);
    SdlRenderer& gl = *renderers_[1];
    int w = 0, h = 0;
    const TextureId id = gl.loadTexture(path, w, h);
    ASSERT_NE(id, 0u);
    const auto turned = [](Vec2 centre, float side, float degrees) {
        const float r = degrees * 3.14159265f / 180, c = std::cos(r) * side / 2, s = std::sin(r) * side / 2;
        return std::array<Vec2, 4>{
            Vec2(centre.x - c + s, centre.y - s - c), Vec2(centre.x + c + s, centre.y + s - c),
            Vec2(centre.x + c - s, centre.y + s + c), Vec2(centre.x - c - s, centre.y - s + c)};
    };
    Picture pictures[2] = {Picture(""), Picture("")};
    int triangles[2] = {0, 0};
    for (int on = 0; on < 2; ++on) {
        gl.setOutlines(on == 1);
        pictures[on] = frame(1, [&](RenderBackend& r) {
            r.fillRect(Rect(0, 0, 64, 32), {20, 60, 140, 255});
            r.fillRect(Rect(0, 32, 64, 32), {150, 30, 70, 255});
            r.drawQuad(id, Rect(0, 0, 32, 32), turned({30, 34}, 56, 30).data(), {255, 255, 255, 220});
            r.drawQuad(id, Rect(0, 0, 32, 32), turned({20, 20}, 40, 0).data(), {255, 255, 255, 160},
                       Blending::Additive);
            r.drawQuad(id, Rect(32, 0, 32, 32), turned({40, 44}, 40, -20).data(), {255, 255, 255, 255});
        });
        triangles[on] = gl.triangles();
    }
    ASSERT_TRUE(pictures[0].ok() && pictures[1].ok());
    EXPECT_GT(triangles[1], triangles[0]) << "the frames were cut to their outlines";
    int worst = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const Rgb a = pictures[0].at(x, y), b = pictures[1].at(x, y);
            worst = std::max({worst, std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
        }
    EXPECT_LE(worst, 1) << "the largest difference of a colour between the whole and the cut frames";
}

// An image drawn upright at its own size on whole pixels shows every texel as it is: a one-pixel
// checkerboard stays sharp (the GL renderer reads such runs without filtering), on any position.
TEST_F(BothRenderers, ShowAnImageAtItsOwnSizeTexelForTexel) {
    SDL_Surface* checks = SDL_CreateRGBSurfaceWithFormat(0, 16, 16, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(checks, nullptr);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const SDL_Rect one{x, y, 1, 1};
            const bool light = (x + y) % 2 == 0;
            SDL_FillRect(checks, &one,
                         SDL_MapRGBA(checks->format, light ? 240 : 20, light ? 200 : 40, 60, 255));
        }
    const std::string path = dir_.file("checks.png");
    ASSERT_EQ(IMG_SavePNG(checks, path.c_str()), 0);
    SDL_FreeSurface(checks);
    for (int i = 0; i < 2; ++i) {
        int w = 0, h = 0;
        const TextureId id = renderers_[i]->loadTexture(path, w, h);
        ASSERT_NE(id, 0u) << kNames[i];
        for (Vec2 at : {Vec2{8, 8}, Vec2{21, 30}}) {
            const Vec2 corners[4] = {at, {at.x + 16, at.y}, {at.x + 16, at.y + 16}, {at.x, at.y + 16}};
            const Picture p = frame(i, [&](RenderBackend& r) {
                r.drawQuad(id, Rect(0, 0, 16, 16), corners, {255, 255, 255, 255}, Blending::Opaque);
            });
            int wrong = 0;
            for (int y = 0; y < 16; ++y)
                for (int x = 0; x < 16; ++x) {
                    const bool light = (x + y) % 2 == 0; // counted from the image's top-left corner
                    const Rgb want = light ? Rgb{240, 200, 60} : Rgb{20, 40, 60};
                    wrong += p.at(int(at.x) + x, p.height - int(at.y) - 16 + y) != want;
                }
            EXPECT_EQ(wrong, 0) << kNames[i] << " at " << at.x << "," << at.y;
        }
    }
}

TEST_F(SoftwareTarget, SavingNeedsAFinishedFrame) {
    EXPECT_FALSE(renderer_->saveFrame(dir_.file("none.png")));
    frame([](RenderBackend&) {});
    EXPECT_FALSE(renderer_->saveFrame(dir_.file("missing-folder/x.png")));
}

} // namespace
} // namespace vk
