// A window whose size changes under a scene: the picture is scaled to fit with black bars, points of
// the window map back to the picture, and the next layout takes the new size.
#include "engine/backend/desktop/desktop_backend.h"
#include "engine/backend/render/letterbox.h"
#include "engine/backend/render/sdl_renderer.h"
#include "engine/core/director.h"
#include "engine/core/layer.h"
#include "tests/support/test_picture.h"
#include "tests/support/backend_support.h"

#include <SDL.h>
#include <gtest/gtest.h>

namespace vk {
namespace {

using test::Picture;
using test::Rgb;

TEST(Letterbox, FitsThePictureWholeAndCentred) {
    const struct {
        Size window, picture;
        float scale;
        Rect destination;
    } cases[] = {
        {{1024, 768}, {1024, 768}, 1, {0, 0, 1024, 768}},    // same size: no bars
        {{2048, 1536}, {1024, 768}, 2, {0, 0, 2048, 1536}},  // same shape, larger
        {{1600, 768}, {1024, 768}, 1, {288, 0, 1024, 768}},  // wider: bars left and right
        {{1024, 1000}, {1024, 768}, 1, {0, 116, 1024, 768}}, // taller: bars above and below
        {{512, 512}, {1024, 768}, 0.5f, {0, 64, 512, 384}},  // smaller
    };
    for (const auto& c : cases) {
        const Letterbox box = Letterbox::fit(c.window, c.picture);
        EXPECT_FLOAT_EQ(box.scale, c.scale);
        const Rect d = box.destination();
        EXPECT_FLOAT_EQ(d.minX(), c.destination.minX());
        EXPECT_FLOAT_EQ(d.minY(), c.destination.minY());
        EXPECT_FLOAT_EQ(d.size.width, c.destination.size.width);
        EXPECT_FLOAT_EQ(d.size.height, c.destination.size.height);
        // The picture's corners and centre come back from where they were drawn.
        for (Vec2 p : {Vec2(0, 0), Vec2(c.picture.width, c.picture.height), Vec2(100, 50)}) {
            const Vec2 window(d.minX() + p.x * box.scale, d.minY() + p.y * box.scale);
            EXPECT_NEAR(box.toPicture(window).x, p.x, 1e-3);
            EXPECT_NEAR(box.toPicture(window).y, p.y, 1e-3);
        }
    }
}

TEST(Letterbox, AnEmptySizeLeavesPointsAsTheyAre) {
    const Letterbox box = Letterbox::fit({0, 0}, {1024, 768});
    EXPECT_FLOAT_EQ(box.toPicture({10, 20}).x, 10);
    EXPECT_FLOAT_EQ(box.toPicture({10, 20}).y, 20);
}

// The renderer on an offscreen 200 × 100 output, asked for a 100 × 100 canvas: the saved frame is the
// canvas as drawn, and the output shows it in the middle with black bars beside it.
TEST(CanvasRenderer, ACanvasOfAnotherSizeIsShownLetterboxed) {
    const test::SoftwareOutput output(200, 100);
    ASSERT_NE(output.sdl, nullptr);
    SdlRenderer r(output.sdl);
    r.setReadBack(true);
    r.setCanvasSize({100, 100});
    r.beginFrame({255, 255, 255, 255});
    r.fillRect(Rect(0, 0, 50, 100), {255, 0, 0, 255}); // the canvas's left half, in GL coordinates
    r.endFrame();
    EXPECT_TRUE(r.scaledCanvas());
    EXPECT_EQ(r.outputWidth(), 100);

    test::ScratchDir dir("canvas");
    ASSERT_TRUE(r.saveFrame(dir.file("frame.png")));
    const Picture frame(dir.file("frame.png"));
    ASSERT_TRUE(frame.ok());
    EXPECT_EQ(frame.width, 100);
    EXPECT_EQ(frame.at(10, 50), (Rgb{255, 0, 0}));
    EXPECT_EQ(frame.at(90, 50), (Rgb{255, 255, 255}));

    const auto pixel = [&](int x, int y) {
        const auto* row = static_cast<const uint8_t*>(output.surface->pixels) + y * output.surface->pitch;
        const uint32_t p = reinterpret_cast<const uint32_t*>(row)[x];
        return Rgb{uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p)};
    };
    EXPECT_EQ(pixel(10, 50), (Rgb{0, 0, 0})) << "bar";
    EXPECT_EQ(pixel(60, 50), (Rgb{255, 0, 0})) << "the canvas's left half";
    EXPECT_EQ(pixel(140, 50), (Rgb{255, 255, 255})) << "its right half";
    EXPECT_EQ(pixel(190, 50), (Rgb{0, 0, 0})) << "bar";

    // Back at the output's size the frame is drawn straight, without the canvas.
    r.setCanvasSize({200, 100});
    r.beginFrame({0, 0, 255, 255});
    r.endFrame();
    EXPECT_FALSE(r.scaledCanvas());
    EXPECT_EQ(pixel(10, 50), (Rgb{0, 0, 255}));
}

class ResizedWindow : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        std::string error;
        DesktopOptions options;
        options.width = 1024;
        options.height = 768;
        backend_ = DesktopBackend::create(options, error);
        ASSERT_NE(backend_, nullptr) << error;
        Director::shared().setBackend(backend_.get());
        std::vector<InputEvent> ignored;
        backend_->pollInput(ignored);
    }
    void TearDown() override {
        Director::shared().reset();
        Director::shared().setBackend(nullptr);
    }
    std::vector<InputEvent> click(int x, int y) {
        SDL_Event e{};
        e.type = SDL_MOUSEBUTTONDOWN;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x, e.button.y = y;
        SDL_PushEvent(&e);
        e.type = SDL_MOUSEBUTTONUP;
        SDL_PushEvent(&e);
        std::vector<InputEvent> out;
        backend_->pollInput(out);
        return out;
    }
    std::unique_ptr<DesktopBackend> backend_;
};

TEST_F(ResizedWindow, TheSceneKeepsItsSizeAndClicksMapToItsPicture) {
    Director& director = Director::shared();
    director.runWithScene(Scene::create());
    director.step(); // drawn at 1024 × 768

    SDL_SetWindowSize(backend_->window(), 2048, 1000);
    ASSERT_EQ(backend_->realWindowSize(), Size(2048, 1000));
    EXPECT_EQ(director.winSize(), Size(1024, 768)) << "the running scene's layout stays";
    director.step();
    EXPECT_TRUE(backend_->sdlRenderer().scaledCanvas());

    // Scale 1000 / 768; the picture is 1333.3 wide, 357.3 from the left edge.
    const std::vector<InputEvent> in = click(1024, 500);
    ASSERT_EQ(in.size(), 2u); // down and up
    EXPECT_NEAR(in[0].window.x, 512, 0.01);
    EXPECT_NEAR(in[0].window.y, 384, 0.01);
    EXPECT_NEAR(director.convertToGL(in[0].window).y, 384, 0.01);

    // The next scene lays out for the window as it is, and is drawn without scaling.
    EXPECT_EQ(director.layoutForWindow(), Size(2048, 1000));
    director.replaceScene(Scene::create());
    director.step();
    EXPECT_EQ(director.canvasSize(), Size(2048, 1000));
    EXPECT_FALSE(backend_->sdlRenderer().scaledCanvas());
    const std::vector<InputEvent> again = click(1024, 500);
    ASSERT_EQ(again.size(), 2u);
    EXPECT_FLOAT_EQ(again[0].window.x, 1024);
}

TEST_F(ResizedWindow, ThePlayerCannotMakeItSmallerThanTheGameLaysOutIn) {
    SDL_SetWindowSize(backend_->window(), 100, 100);
    EXPECT_EQ(backend_->realWindowSize(), Size(480, 320));
}

} // namespace
} // namespace vk
