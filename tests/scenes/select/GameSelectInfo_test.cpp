// The information panel and the help overlays: the rank letter of every stored best rate agreeing with
// the result screen's letter, the panel of a played and a never-played song, the score digits replaced
// exactly, and the overlays' layout and close buttons.
#include "scenes/select/GameSelect.h"

#include "app/GameMain.h"

#include "GameSelectTestSupport.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <string>

namespace {

using game_test::SelectWorld;
using game_test::shownImage;

// The result screen's letter for an accuracy: S from 96, A above 86, B above 66, C above 41, D above 1.
char resultLetter(double accuracy) {
    if (accuracy >= 96) return 'S';
    if (accuracy > 86) return 'A';
    if (accuracy > 66) return 'B';
    if (accuracy > 41) return 'C';
    if (accuracy > 1) return 'D';
    return 'F';
}

char panelLetter(int bestRate) {
    const char* image = CGameSelect::rankImageOf(bestRate);
    if (!image) return '-';
    const std::string name = image; // image/ui_info_font_<letter>.png
    return char(std::toupper(name[name.size() - 5]));
}

TEST(SelectRank, EachStoredRateShowsItsLetter) {
    const struct {
        int rate;
        char letter;
    } cases[] = {{-1, '-'}, {0, 'F'},  {1, 'D'},  {2, 'D'},  {40, 'D'}, {41, 'C'}, {42, 'C'}, {65, 'C'},
                 {66, 'B'}, {67, 'B'}, {85, 'B'}, {86, 'A'}, {87, 'A'}, {95, 'A'}, {96, 'S'}, {100, 'S'}};
    for (const auto& c : cases)
        EXPECT_EQ(panelLetter(c.rate), c.letter) << c.rate;
}

// The save keeps the result's accuracy truncated to a whole percent. For every accuracy a finished play
// can reach, the panel's letter of the stored value is the result's letter, except for accuracies of
// exactly 86, 66, 41 and 1: they rank one lower on the result, and store the same whole number as the
// accuracies just above them.
TEST(SelectRank, ThePanelAgreesWithTheResultForEveryStoredValueButFour) {
    int disagreements = 0;
    for (int tenths = 0; tenths <= 1000; ++tenths) {
        const double accuracy = tenths / 10.0;
        const int stored = int(accuracy);
        if (panelLetter(stored) == resultLetter(accuracy)) continue;
        ++disagreements;
        EXPECT_TRUE(accuracy == 86 || accuracy == 66 || accuracy == 41 || accuracy == 1) << accuracy;
    }
    EXPECT_EQ(disagreements, 4);
}

TEST(SelectPanel, APlayedSongShowsItsLetterAndScoreANeverPlayedOneNeither) {
    const struct {
        int rate, score;
        const char* letter; // null: none shown
        int digits;
    } cases[] = {{-1, 0, nullptr, 1},
                 {97, 1234567, "image/ui_info_font_s.png", 7},
                 {0, 340, "image/ui_info_font_f.png", 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rate);
        SelectWorld w({800, 480});
        w.seenGuides();
        w.game->m_record.m_nBestRate[1][4] = c.rate;
        w.game->m_record.m_nBestScore[1][4] = c.score;
        w.game->GameSaveFile();
        w.game->m_bSelectRestore = 1;
        w.game->m_nCurLp = 1;
        w.game->m_nSelectSlot = 4;
        w.game->m_fLpSaved[1] = float(M_PI / 2 - 2 * M_PI * 4 / 10 + 2 * M_PI);
        CGameSelect& s = w.run();
        ASSERT_EQ(s.m_nSong, 14);
        const auto* cover = static_cast<const vk::Sprite*>(w.base(CGameSelect::kPanelCoverTag));
        EXPECT_EQ(cover->texture()->name(), "image/NO015.png");
        EXPECT_NE(w.base(CGameSelect::kBestCaptionTag), nullptr);
        const vk::Node* rank = w.base(CGameSelect::kRankTag);
        if (c.letter) {
            EXPECT_STREQ(shownImage(rank), c.letter);
            EXPECT_GT(rank->contentSize().width, 0);
        } else {
            EXPECT_EQ(rank->contentSize().width, 0) << "no letter";
        }
        EXPECT_EQ(w.game->m_nNumberDigits, c.digits);
        // The panel fades in.
        EXPECT_LT(cover->opacity(), 255);
        w.frames(40);
        EXPECT_EQ(cover->opacity(), 255);
    }
}

// Turning to a song with a shorter best score removes exactly the digits of the longer one.
TEST(SelectPanel, ANewSelectionReplacesTheScoreDigitsExactly) {
    SelectWorld w;
    w.seenGuides();
    w.game->m_record.m_nBestScore[0][0] = 123456;
    w.game->m_record.m_nBestScore[0][1] = 7;
    w.game->GameSaveFile();
    CGameSelect& s = w.run();
    w.frames(2);
    ASSERT_EQ(w.game->m_nNumberDigits, 6);
    vk::Vec2 p = w.at(0.2f, 0.9f);
    w.down(p);
    for (int i = 0; i < 40 && s.m_nSlot == 0; ++i)
        w.move(p = p + vk::Vec2(0, -8));
    ASSERT_EQ(s.m_nSlot, 1);
    EXPECT_EQ(w.game->m_nNumberDigits, 1);
    int digits = 0;
    for (const vk::Node* child : s.m_pLayerBase->children())
        digits += child->tag() >= CGameMain::kNumberTag && child->tag() < CGameMain::kNumberTag + 30;
    EXPECT_EQ(digits, 1);
}

// Taps play before the first play, the jog's guide already seen: the how-to-play page opens.
const vk::Node* openHowToPlay(SelectWorld& w) {
    w.game->m_record.m_bJogInfoSeen = 1;
    w.game->GameSaveFile();
    CGameSelect& s = w.run();
    w.frames(2);
    w.tap(w.playButton());
    return s.m_pLayerHelp->childByTag(CGameSelect::kHowToPlayTag);
}

// The how-to-play page's panel fits the window's height; its close button sits at 80 % of the height, 83 % on
// a window 480 pixels wide.
TEST(SelectHelp, TheHowToPlayPageFitsAndItsCloseSitsHigherOn480Wide) {
    const struct {
        vk::Size size;
        float closeY;
    } cases[] = {{{1024, 768}, 0.80f}, {{480, 320}, 0.83f}, {{1280, 720}, 0.80f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size.width);
        SelectWorld w(c.size);
        const vk::Node* page = openHowToPlay(w);
        ASSERT_NE(page, nullptr);
        // The page is a full-screen picture: its panel, the middle three quarters, stays inside.
        EXPECT_LE(0.75f * page->contentSize().height * page->scaleY(), c.size.height + 1e-3);
        EXPECT_NEAR(w.closeButton().y, c.size.height * c.closeY, 1e-3);
        EXPECT_NEAR(w.closeButton().x, c.size.width * 0.92f, 1e-3);
    }
}

// Before the first play, the how-to-play page explains the touches, or the keys where there are keys.
TEST(SelectHelp, TheHowToPlayPageShowsTheKeysOnAKeyboard) {
    const struct {
        bool keyboard;
        const char* picture;
    } cases[] = {{false, "image/howtoplay.png"}, {true, "image/howtoplay_keys.png"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.picture);
        SelectWorld w;
        w.world.engine.backend().setKeyboard(c.keyboard);
        const vk::Node* page = openHowToPlay(w);
        ASSERT_NE(page, nullptr);
        EXPECT_STREQ(shownImage(page), c.picture);
    }
}

// The guide's callouts stay inside the window at 4:3, 5:3 and 16:9.
TEST(SelectHelp, TheGuideStaysInsideTheWindow) {
    for (vk::Size size : {vk::Size{1024, 768}, vk::Size{800, 480}, vk::Size{1280, 720}}) {
        SCOPED_TRACE(testing::Message() << size.width << "x" << size.height);
        SelectWorld w(size);
        CGameSelect& s = w.run();
        ASSERT_TRUE(s.m_pLayerHelp->isVisible());
        for (const vk::Node* child : s.m_pLayerHelp->children()) {
            const std::string image = shownImage(child);
            if (image.rfind("image/info_", 0) != 0) continue;
            const vk::Rect box = child->boundingBox();
            EXPECT_GE(box.minX(), -0.5f) << image;
            EXPECT_GE(box.minY(), -0.5f) << image;
            EXPECT_LE(box.maxX(), size.width + 0.5f) << image;
            EXPECT_LE(box.maxY(), size.height + 0.5f) << image;
        }
    }
}

// Closing either overlay marks the controls guide as seen.
TEST(SelectHelp, ClosingEitherOverlayMarksTheGuideSeen) {
    SelectWorld w;
    w.game->m_record.m_bJogInfoSeen = 1;
    w.game->GameSaveFile();
    CGameSelect& s = w.run();
    w.frames(2);
    w.tap(w.playButton());
    ASSERT_TRUE(s.m_pLayerHelp->isVisible());
    w.game->m_record.m_bJogInfoSeen = 0;
    w.tap(w.closeButton());
    EXPECT_EQ(w.game->m_record.m_bJogInfoSeen, 1);
    EXPECT_EQ(w.savedRecord().m_bJogInfoSeen, 1);
    EXPECT_TRUE(s.m_pLayerHelp->children().empty());
}

} // namespace
