// Digit-strip labels: which cell each character shows, where each digit lands, a number changed in
// place without new nodes or allocations, and a label's text that is not rendered again unchanged.
#include "engine/core/digit_label.h"
#include "tests/support/alloc_count.h"

#include "engine_test.h"

#include <climits>
#include <string>
#include <vector>

namespace vk::test {
namespace {

// The strip is 200 × 30: ten cells of 20 pixels.
constexpr float kCell = 20, kHeight = 30;

class DigitLabelTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine.renderer().addImage("image/digits.png", int(kCell * 10), int(kHeight));
    }
    DigitLabel* add(int number) {
        DigitLabel* label = DigitLabel::create("image/digits.png");
        label->setPosition(500, 300);
        label->setNumber(number);
        scene->addChild(label);
        return label;
    }
    // The cell of each drawn digit, in draw order.
    std::vector<int> cells() {
        std::vector<int> out;
        for (const auto& q : engine.renderer().quads())
            out.push_back(int(q.src.minX() / kCell));
        return out;
    }
    // The centre x of each drawn digit.
    std::vector<float> centres() {
        std::vector<float> out;
        for (const auto& q : engine.renderer().quads())
            out.push_back((q.corners[0].x + q.corners[1].x) / 2);
        return out;
    }
};

TEST_F(DigitLabelTest, EachCharacterShowsItsCellOfTheStrip) {
    const struct {
        int number;
        std::vector<int> cells; // of 1, 2, …, 9, 0
    } cases[] = {
        {0, {9}},
        {7, {6}},
        {1230, {0, 1, 2, 9}},
        {-45, {9, 3, 4}}, // the minus sign shows the 0 cell and counts as a digit
        {INT_MIN, {9, 1, 0, 3, 6, 3, 7, 2, 5, 3, 7}},
        {INT_MAX, {1, 0, 3, 6, 3, 7, 2, 5, 3, 6}},
    };
    DigitLabel* label = add(0);
    for (const auto& c : cases) {
        label->setNumber(c.number);
        frames(1);
        EXPECT_EQ(label->number(), c.number);
        EXPECT_EQ(label->digitCount(), int(c.cells.size())) << c.number;
        EXPECT_EQ(cells(), c.cells) << c.number;
        for (const auto& q : engine.renderer().quads())
            EXPECT_EQ(q.src.size, (Size{kCell, kHeight})) << c.number;
    }
}

// Digits run left to right and the number ends one advance left of the position; the shift is
// whole pixels.
TEST_F(DigitLabelTest, DigitsAreLaidOutLeftOfThePosition) {
    const struct {
        const char* name;
        float scale;
        float advance; // 0: the default, the scaled cell
        Vec2 anchor;
        std::vector<float> centres; // of 1230 at x 500
        float bottom;               // of every digit, at y 300
    } cases[] = {
        {"defaults", 1, 0, {0.5f, 0.5f}, {420, 440, 460, 480}, 285},
        // advance 15.625: 4 of them are 62.5, shifted by 62
        {"scaled", 0.625f, 15.625f, {0.5f, 0.5f}, {438, 453.625f, 469.25f, 484.875f}, 290.625f},
        {"anchored", 1, 0, {0, 1}, {430, 450, 470, 490}, 270},
        {"scaled cell", 2, 0, {0.5f, 0.5f}, {340, 380, 420, 460}, 270},
    };
    for (const auto& c : cases) {
        scene->removeAllChildren();
        DigitLabel* label = add(1230);
        label->setDigitScale(c.scale);
        label->setDigitAnchor(c.anchor);
        if (c.advance > 0) label->setAdvance(c.advance);
        frames(1);
        const std::vector<float> got = centres();
        ASSERT_EQ(got.size(), c.centres.size()) << c.name;
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_NEAR(got[i], c.centres[i], kPixelTolerance) << c.name << " digit " << i;
        for (const auto& q : engine.renderer().quads()) {
            EXPECT_NEAR(q.corners[0].y, c.bottom, kPixelTolerance) << c.name;
            EXPECT_NEAR(q.corners[1].x - q.corners[0].x, kCell * c.scale, kPixelTolerance) << c.name;
            EXPECT_NEAR(q.corners[2].y - q.corners[1].y, kHeight * c.scale, kPixelTolerance) << c.name;
        }
    }
}

TEST_F(DigitLabelTest, TheNodeTransformsAndFadesTheWholeNumber) {
    DigitLabel* label = add(42);
    label->setScale(2);
    label->setOpacity(128);
    label->setColor({255, 0, 0});
    label->setBlendMode(BlendMode::Additive);
    frames(1);
    EXPECT_EQ(centres(), (std::vector<float>{420, 460})) << "x = 500 + 2 × (20 i − 40), centred";
    ASSERT_EQ(engine.renderer().runs().size(), 1u) << "the digits of one label are one run";
    EXPECT_EQ(engine.renderer().runs()[0].blending, Blending::Additive);
    for (const auto& q : engine.renderer().quads())
        EXPECT_EQ(q.colour, (Color4{255, 0, 0, 128}));
}

TEST_F(DigitLabelTest, AChangingNumberKeepsItsNodeAndAllocatesNothing) {
    // The first change shows the widest numbers, so that the test renderer's records are made.
    DigitLabel* score = add(999999);
    DigitLabel* combo = add(9999);
    combo->setPosition(200, 600);
    frames(1);
    score->setNumber(0);
    combo->setNumber(0);
    testing::AllocationCount scope;
    int points = 0;
    for (int hit = 1; hit <= 1000; ++hit) {
        points += 240 * (1 + hit % 5); // up to six digits, and a combo up to four
        score->setNumber(points);
        combo->setNumber(hit);
        frames(1);
    }
    EXPECT_EQ(scope.sinceStart(), 0u) << "allocations while the numbers changed 1,000 times";
    EXPECT_TRUE(score->children().empty());
    EXPECT_EQ(scene->children().size(), 2u);
    EXPECT_EQ(cells(), (std::vector<int>{6, 1, 9, 9, 9, 9, 0, 9, 9, 9})) << "720000 and 1000";
}

TEST_F(DigitLabelTest, AMissingStripShowsThePlaceholder) {
    testing::LogCapture log;
    DigitLabel* label = DigitLabel::create("image/no-digits.png");
    label->setNumber(5);
    scene->addChild(label);
    frames(1);
    EXPECT_EQ(log.count("image/no-digits.png"), 1u);
    EXPECT_EQ(engine.renderer().quadsOf("solid").size(), 1u);
}

TEST_F(DigitLabelTest, ALabelGivenItsOwnTextAgainRendersNothingAndAllocatesNothing) {
    const char* text = "A text longer than any small-string buffer";
    Label* label = Label::create(text, "Verdana", 16);
    scene->addChild(label);
    const size_t rendered = engine.renderer().texts().size();
    testing::AllocationCount scope;
    for (int i = 0; i < 100; ++i)
        label->setString(text);
    EXPECT_EQ(scope.sinceStart(), 0u);
    EXPECT_EQ(engine.renderer().texts().size(), rendered);
    label->setString("Other");
    EXPECT_EQ(engine.renderer().texts().size(), rendered + 1);
}

} // namespace
} // namespace vk::test
