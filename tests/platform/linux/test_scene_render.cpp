// Engine sprites drawn by the headless backend through the director, checked pixel by pixel in the
// saved screenshot: where the anchor puts a sprite, which way rotation turns, scale and opacity.
#include "engine/backend/headless/headless_backend.h"
#include "engine/core/application.h"
#include "engine/core/director.h"
#include "engine/base/files.h"
#include "engine/core/sprite.h"
#include "tests/support/test_picture.h"
#include "tests/support/backend_support.h"

#include <gtest/gtest.h>

#include <functional>

namespace vk {
namespace {

using test::Rgb;

// Builds one scene on launch.
class SceneApp : public Application {
public:
    explicit SceneApp(std::function<void(Scene*)> build) : build_(std::move(build)) {}
    bool onLaunched() override {
        Scene* scene = Scene::create();
        build_(scene);
        Director::shared().runWithScene(scene);
        return true;
    }

private:
    std::function<void(Scene*)> build_;
};

// Runs the scene headless for one captured frame in a 96 × 96 window and returns the screenshot.
test::Picture render(const test::ScratchDir& dir, std::function<void(Scene*)> build) {
    Files::shared().setResourceRoot(test::fixture(""));
    HeadlessOptions o;
    o.width = o.height = 96;
    o.shotTimesMicros = {0};
    o.shotsDir = dir.path().string();
    std::string error;
    auto backend = HeadlessBackend::create(o, error);
    EXPECT_NE(backend, nullptr) << error;
    if (!backend) return test::Picture("");
    SceneApp app(std::move(build));
    EXPECT_EQ(runApplication(app, *backend, 2), 0);
    return test::Picture(dir.file("shot-000.000.png"));
}

struct SpriteCase {
    const char* name;
    Vec2 anchor, position;
    float rotation, scaleX, scaleY;
    uint8_t opacity;
    // Where the image's quadrants land: red (top-left of the image), green (top-right), blue
    // (bottom-left) and white (bottom-right), as GL points (y up) in the window.
    Vec2 red, green, blue, white;
};

void PrintTo(const SpriteCase& c, std::ostream* os) {
    *os << c.name;
}

class SpriteGeometry : public ::testing::TestWithParam<SpriteCase> {};

TEST_P(SpriteGeometry, DrawsWhereTheNodeSays) {
    const SpriteCase& c = GetParam();
    test::ScratchDir dir(std::string("sprite-") + c.name);
    const test::Picture p = render(dir, [&](Scene* scene) {
        Sprite* s = Sprite::create("quadrants.png");
        s->setAnchorPoint(c.anchor);
        s->setPosition(c.position);
        s->setRotation(c.rotation);
        s->setScale(c.scaleX, c.scaleY);
        s->setOpacity(c.opacity);
        scene->addChild(s);
    });
    ASSERT_TRUE(p.ok());
    const int k = c.opacity; // on black, a channel of 255 shows as the opacity
    // ±3: the 8-bit blend rounds, and rotated edges are sampled a pixel either way.
    auto expect = [&](Vec2 at, Rgb full, const char* what) {
        const Rgb want{full.r * k / 255, full.g * k / 255, full.b * k / 255};
        const Rgb got = p.atGl(int(at.x), int(at.y));
        EXPECT_TRUE(test::near(got, want, 3)) << c.name << ": " << what << " at (" << at.x << ", " << at.y
                                              << ") is " << got << ", want " << want;
    };
    expect(c.red, {255, 0, 0}, "red");
    expect(c.green, {0, 255, 0}, "green");
    expect(c.blue, {0, 0, 255}, "blue");
    expect(c.white, {255, 255, 255}, "white");
    EXPECT_EQ(p.atGl(1, 1), (Rgb{0, 0, 0})) << c.name << ": the corner stays clear";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SpriteGeometry,
    ::testing::Values(
        // The default anchor is the centre: quadrant centres sit 8 px from the position.
        SpriteCase{"centred", {0.5f, 0.5f}, {48, 48}, 0, 1, 1, 255, {40, 56}, {56, 56}, {40, 40}, {56, 40}},
        SpriteCase{
            "bottom_left_anchor", {0, 0}, {10, 10}, 0, 1, 1, 255, {18, 34}, {34, 34}, {18, 18}, {34, 18}},
        SpriteCase{
            "top_right_anchor", {1, 1}, {90, 90}, 0, 1, 1, 255, {66, 82}, {82, 82}, {66, 66}, {82, 66}},
        // Positive degrees turn clockwise on screen: the image's top edge becomes its right edge.
        SpriteCase{
            "clockwise_90", {0.5f, 0.5f}, {48, 48}, 90, 1, 1, 255, {56, 56}, {56, 40}, {40, 56}, {40, 40}},
        SpriteCase{"anticlockwise_90",
                   {0.5f, 0.5f},
                   {48, 48},
                   -90,
                   1,
                   1,
                   255,
                   {40, 40},
                   {40, 56},
                   {56, 40},
                   {56, 56}},
        // 45°: the top-left quadrant points straight up.
        SpriteCase{
            "half_turn", {0.5f, 0.5f}, {48, 48}, 180, 1, 1, 255, {56, 40}, {40, 40}, {56, 56}, {40, 56}},
        SpriteCase{
            "clockwise_45", {0.5f, 0.5f}, {48, 48}, 45, 1, 1, 255, {48, 59}, {59, 48}, {37, 48}, {48, 37}},
        SpriteCase{"scaled_2", {0.5f, 0.5f}, {48, 48}, 0, 2, 2, 255, {32, 64}, {64, 64}, {32, 32}, {64, 32}},
        SpriteCase{
            "mirrored_x", {0.5f, 0.5f}, {48, 48}, 0, -1, 1, 255, {56, 56}, {40, 56}, {56, 40}, {40, 40}},
        SpriteCase{
            "half_opacity", {0.5f, 0.5f}, {48, 48}, 0, 1, 1, 128, {40, 56}, {56, 56}, {40, 40}, {56, 40}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SceneRender, LaterAndHigherSpritesDrawOnTop) {
    test::ScratchDir dir("order");
    const test::Picture p = render(dir, [](Scene* scene) {
        Sprite* back = Sprite::create("quadrants.png");
        back->setPosition(48, 48);
        back->setScale(2);
        Sprite* front = Sprite::create("disc.png");
        front->setPosition(48, 48);
        front->setScale(0.25f); // a 16 px disc in the middle
        scene->addChild(front, 1);
        scene->addChild(back, 0); // added later, but lower
    });
    ASSERT_TRUE(p.ok());
    EXPECT_TRUE(test::near(p.atGl(48, 48), {255, 200, 0}, 3)) << p.atGl(48, 48);
    EXPECT_EQ(p.atGl(30, 66), (Rgb{255, 0, 0}));
}

TEST(SceneRender, AMissingImageShowsThePlaceholderAndOneLogLine) {
    test::ScratchDir dir("missing");
    test::LogCapture log;
    const test::Picture p = render(dir, [](Scene* scene) {
        Sprite* s = Sprite::create("no-such-image.png");
        s->setPosition(48, 48);
        scene->addChild(s);
    });
    ASSERT_TRUE(p.ok());
    size_t mentions = 0;
    for (const auto& line : log.lines())
        mentions += line.find("no-such-image.png") != std::string::npos;
    EXPECT_EQ(mentions, 1u);
    EXPECT_NE(p.atGl(48 + 16, 48 + 16), (Rgb{0, 0, 0})) << "something stands in for the image";
}

} // namespace
} // namespace vk
