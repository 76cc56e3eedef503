// A window that changes size under the game: the running scene keeps the size it was laid out for (and
// touches keep landing in it), and the next scene changeState builds is laid out for the new size.
#include "app/GameMain.h"
#include "scenes/title/GameTitle.h"

#include "tests/scenes/title/GameTitleTestSupport.h"

#include "engine/core/director.h"

#include <gtest/gtest.h>

namespace {

using game_test::TitleWorld;

TEST(GameWindow, TheNextSceneIsLaidOutForTheNewSize) {
    TitleWorld t;
    t.run();
    t.world.engine.frames(1);
    vk::Director& director = vk::Director::shared();
    t.world.engine.backend().resizeWindow({800, 600});
    t.world.engine.frames(1);
    EXPECT_EQ(t.game->m_winSize, vk::Size(1024, 768)) << "the title keeps its layout";
    EXPECT_EQ(director.canvasSize(), vk::Size(1024, 768));
    EXPECT_FLOAT_EQ(director.convertToGL({0, 0}).y, 768) << "touches land in the title's picture";

    t.game->changeState(CGameMain::kStateTitle);
    EXPECT_EQ(t.game->m_winSize, vk::Size(800, 600));
    t.world.engine.frames(30); // past the fade's middle
    EXPECT_EQ(director.canvasSize(), vk::Size(800, 600));
    auto* title = static_cast<CGameTitle*>(director.runningScene()->children().at(0));
    EXPECT_EQ(title->contentSize(), vk::Size(800, 600));
}

} // namespace
