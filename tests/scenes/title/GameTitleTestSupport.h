// Shared helpers of the title scene tests: the title's images at their art sizes, a running title on the
// test engine, touches given in screen (GL) coordinates and keys, and look-ups of the title's pages.
#pragma once

#include "scenes/title/GameTitle.h"

#include "app/GameMain.h"

#include "tests/app/GameTestSupport.h"

#include "engine/core/director.h"

#include <gtest/gtest.h>

#include <string>

namespace game_test {

// The images the title shows.
inline constexpr TestImage kTitleImages[] = {
    {"image/bg_title.png", 1024, 768},        {"image/bg_title_logo.png", 640, 300},
    {"image/bg_title_logo1.png", 640, 300},   {"image/ico_options_off.png", 118, 118},
    {"image/ico_options_on.png", 118, 118},   {"image/btn_start_off.png", 260, 100},
    {"image/btn_start_on.png", 260, 100},     {"image/bg_title_sub.png", 1024, 768},
    {"image/bg_select_light.png", 600, 180},  {"image/ui_font_options.png", 380, 90},
    {"image/ui_font_sound_off.png", 360, 56}, {"image/ui_font_sound_on.png", 360, 56},
    {"image/ui_font_sfx_off.png", 360, 56},   {"image/ui_font_sfx_on.png", 360, 56},
    {"image/ui_font_vib_off.png", 360, 56},   {"image/ui_font_vib_on.png", 360, 56},
    {"image/ui_font_min_off.png", 110, 50},   {"image/ui_font_min_on.png", 110, 50},
    {"image/ui_font_max_off.png", 110, 50},   {"image/ui_font_max_on.png", 110, 50},
    {"image/ui_font_off_off.png", 110, 50},   {"image/ui_font_off_on.png", 110, 50},
    {"image/ui_font_on_off.png", 110, 50},    {"image/ui_font_on_on.png", 110, 50},
    {"image/ui_sound_bar_01.png", 625, 64},   {"image/ui_sound_bar_02.png", 625, 64},
    {"image/ui_song_level_btn.png", 56, 56},  {"image/ui_vib_bar_01.png", 200, 64},
    {"image/btn_back_off.png", 100, 100},     {"image/btn_back_on.png", 100, 100},
    {"image/btn_reset_off.png", 100, 100},    {"image/btn_reset_on.png", 100, 100},
    {"image/btn_info_off.png", 100, 100},     {"image/btn_info_on.png", 100, 100},
    {"image/btn_help_off.png", 100, 100},     {"image/btn_help_on.png", 100, 100},
    {"image/bg_black.png", 1024, 768},        {"image/help_bg.png", 1024, 768},
    {"image/howtoplay.png", 1024, 768},       {"image/howtoplay_keys.png", 1024, 768},
    {"image/bt_close_off.png", 76, 76},       {"image/bt_close_on.png", 76, 76},
    {"image/btn_Url.png", 180, 56},           {"image/pop_box.png", 640, 340},
    {"image/bt_ok_off.png", 190, 68},         {"image/bt_ok_on.png", 190, 68},
    {"image/bt_cancel_off.png", 190, 68},     {"image/bt_cancel_on.png", 190, 68},
};

// A title scene running as the first scene on a fresh game state (a first start: fresh record).
class TitleWorld : public SceneWorld {
public:
    explicit TitleWorld(vk::Size window = {1024, 768}) : SceneWorld(window) { start(kTitleImages); }
    // Runs the title; the first frame after it advances its actions by one interval.
    CGameTitle& run() {
        scene = CGameTitle::scene();
        vk::Director::shared().runWithScene(scene);
        title = static_cast<CGameTitle*>(scene->children().at(0));
        return *title;
    }

    // A tap at a screen point: down in one frame, up in the next.
    void tap(vk::Vec2 gl) {
        world.engine.backend().touchDown(0, window(gl));
        frames(1);
        world.engine.backend().touchUp(0, window(gl));
        frames(1);
    }
    // Touches down at `from`, moves to `to` in equal steps (one frame each) and lifts there.
    void drag(vk::Vec2 from, vk::Vec2 to, int steps = 4) {
        world.engine.backend().touchDown(0, window(from));
        frames(1);
        for (int i = 1; i <= steps; ++i) {
            const vk::Vec2 p = from + (to - from) * (float(i) / float(steps));
            world.engine.backend().touchMove(0, window(p));
            frames(1);
        }
        world.engine.backend().touchUp(0, window(to));
        frames(1);
    }
    void press(vk::KeyCode key) { world.press(key); }
    void back() { world.back(); }

    vk::Node* page(int tag) const { return title->childByTag(tag); }
    vk::Node* option(int tag) const { return page(CGameTitle::kOptionPageTag)->childByTag(tag); }
    vk::Node* overlay(int tag) const { return page(CGameTitle::kOverlayTag)->childByTag(tag); }
    // Opens the options page with its button on the main page.
    void openOptions() { tap(at(0.10f, 0.10f)); }

    CGameTitle* title = nullptr;
};

} // namespace game_test
