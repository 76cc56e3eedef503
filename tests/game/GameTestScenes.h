// Which main scenes this build has, as changeState finds them: a scene not written yet has a stand-in
// registration without a factory (SceneFactory.h). The scene tests check the hand-over where a scene
// exists and the "scene stays" path where it does not yet.
#pragma once

#include "GameMain.h"
#include "SceneFactory.h"

// The title is in every build: the game does not link without its registration.
#define VK_TEST_HAVE_TITLE 1

#include "engine/core/director.h"
#include "tests/support/test_backend.h"

#include <gtest/gtest.h>

namespace game_test {

inline bool haveScene(int state) {
    const SceneRegistration* scene = scene_registry::of(state);
    return scene && scene->make;
}

// Checks a fade away from `from` that started in the frame just run: the old scene shows for the
// first half of `seconds`, the new one from then on, and the fade is over after `seconds` (60 fps).
inline void expectFade(vk::testing::TestEngine& engine, vk::Scene* from, double seconds) {
    vk::Director& director = vk::Director::shared();
    ASSERT_TRUE(director.isInTransition()) << "no fade started";
    const int frames = int(seconds * 60 + 0.5), half = frames / 2;
    engine.frames(half - 1);
    EXPECT_EQ(director.runningScene(), from) << "the old scene left before half the fade";
    engine.frames(1);
    EXPECT_NE(director.runningScene(), from) << "the new scene did not enter at half the fade";
    engine.frames(frames - half - 1);
    EXPECT_TRUE(director.isInTransition()) << "the fade ended before " << seconds << " s";
    engine.frames(1);
    EXPECT_FALSE(director.isInTransition()) << "the fade lasted longer than " << seconds << " s";
}

} // namespace game_test
