// Shared helpers of the song select tests: the select's images at their art sizes, a resource root whose
// catalogue lists as many songs as a test asks for, a running select on the test engine, touches in
// screen (GL) coordinates through the backend or straight into the layer, and look-ups of its nodes.
#pragma once

#include "scenes/select/GameSelect.h"

#include "app/GameMain.h"

#include "tests/app/GameTestSupport.h"

#include "engine/core/director.h"
#include "engine/core/menu.h"
#include "engine/core/sprite.h"
#include "engine/core/texture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace game_test {

inline constexpr TestImage kSelectImages[] = {
    {"image/bg_select.png", 1024, 768},
    {"image/bg_lp_01.png", 596, 596},
    {"image/bg_select_light.png", 880, 240},
    {"image/ui_info_blue.png", 410, 190},
    {"image/ui_info_blue_light.png", 410, 190},
    {"image/ui_info_record.png", 80, 80},
    {"image/ui_info_rank_well.png", 70, 70},
    {"image/ui_info_font_best.png", 96, 30},
    {"image/ui_info_font_s.png", 64, 64},
    {"image/ui_info_font_a.png", 64, 64},
    {"image/ui_info_font_b.png", 64, 64},
    {"image/ui_info_font_c.png", 64, 64},
    {"image/ui_info_font_d.png", 64, 64},
    {"image/ui_info_font_f.png", 64, 64},
    {"image/ui_info_rank_num.png", 200, 30},
    {"image/ui_a_m_sel_bar.png", 240, 120},
    {"image/ui_dial_manual_on.png", 104, 34},
    {"image/ui_dial_manual_off.png", 104, 34},
    {"image/ui_dial_auto_on.png", 104, 34},
    {"image/ui_dial_auto_off.png", 104, 34},
    {"image/ui_Jog_default.png", 110, 150},
    {"image/up_on.png", 80, 44},
    {"image/up_off.png", 80, 44},
    {"image/down_on.png", 80, 44},
    {"image/down_off.png", 80, 44},
    {"image/ui_song_level_bar.png", 220, 80},
    {"image/ui_song_level_btn.png", 56, 56},
    {"image/btn_home_off.png", 136, 96},
    {"image/btn_home_on.png", 136, 96},
    {"image/btn_play_off.png", 220, 110},
    {"image/btn_play_on.png", 220, 110},
    {"image/bg_black.png", 1024, 768},
    {"image/howtoplay.png", 820, 600},
    {"image/howtoplay_keys.png", 820, 600},
    {"image/info_jog.png", 340, 300},
    {"image/info_lp.png", 400, 150},
    {"image/info_speed.png", 330, 180},
    {"image/info_spin.png", 400, 380},
    {"image/bt_close_off.png", 76, 76},
    {"image/bt_close_on.png", 76, 76},
};

inline std::string numberedImage(const char* pattern, int n) {
    char name[64];
    std::snprintf(name, sizeof name, pattern, n);
    return name;
}

// The select running as the first scene, on a fresh game state, over a catalogue of `songs` songs named
// song00, song01, … (no record files: a play started from here leaves again at once for the select).
class SelectWorld : public SceneWorld {
public:
    explicit SelectWorld(vk::Size window = {1024, 768}, int songs = 20) : SceneWorld(window) {
        const std::filesystem::path data = resources / "NeL_Data";
        std::filesystem::create_directories(data);
        if (songs >= 0) {
            std::ofstream list(data / "list.xml");
            list << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<package>\n";
            for (int i = 0; i < songs; ++i)
                list << "  <record p1=\"normal\">" << numberedImage("song%02d", i) << "</record>\n";
            list << "</package>\n";
        }
        vk::Files::shared().setResourceRoot(resources.string());
        for (int k = 1; k <= CGameSelect::kMaxSlots; ++k)
            world.engine.renderer().addImage(numberedImage("image/NO0%d.png", k), 316, 102);
        for (int i = 1; i <= 13; ++i)
            world.engine.renderer().addImage(numberedImage("image/ui_dial_%02d.png", i), 140, 140);
        for (int i = 1; i <= 5; ++i) {
            world.engine.renderer().addImage(numberedImage("image/ui_Jog_up%02d.png", i), 110, 150);
            world.engine.renderer().addImage(numberedImage("image/ui_Jog_down%02d.png", i), 110, 150);
        }
        for (int level = 1; level <= 3; ++level)
            for (const char* lit : {"on", "off"})
                world.engine.renderer().addImage(
                    "image/ui_song_level_" + std::to_string(level) + "_" + lit + ".png", 100, 56);
        start(kSelectImages);
    }

    // The first-visit guide and the play help have been seen, as the save file says.
    void seenGuides() {
        game->m_record.m_bJogInfoSeen = 1;
        game->m_record.m_bShowPlayHelp = 0;
        game->GameSaveFile();
    }
    // Runs a new select scene (the first one, or the one after a play); its timed step starts counting
    // with the next frame.
    CGameSelect& run() {
        game->m_nState = CGameMain::kStateSelect;
        scene = CGameSelect::scene();
        vk::Director& director = vk::Director::shared();
        if (director.runningScene()) {
            director.replaceScene(scene);
            frames(1);
        } else {
            director.runWithScene(scene);
        }
        select = static_cast<CGameSelect*>(scene->children().at(0));
        return *select;
    }
    // The select the director shows now (after a scene change), or null.
    CGameSelect* current() const {
        vk::Scene* running = vk::Director::shared().runningScene();
        if (!running || running->children().empty()) return nullptr;
        return dynamic_cast<CGameSelect*>(running->children().at(0));
    }

    // ---- touches through the backend, one event a frame ----
    void down(vk::Vec2 gl, int id = 0) {
        world.engine.backend().touchDown(id, window(gl));
        frames(1);
    }
    void move(vk::Vec2 gl, int id = 0) {
        world.engine.backend().touchMove(id, window(gl));
        frames(1);
    }
    void up(vk::Vec2 gl, int id = 0) {
        world.engine.backend().touchUp(id, window(gl));
        frames(1);
    }
    void cancel(vk::Vec2 gl, int id = 0) {
        world.engine.backend().touchCancel(id, window(gl));
        frames(1);
    }
    void tap(vk::Vec2 gl, int id = 0) {
        down(gl, id);
        up(gl, id);
    }
    // Down at `from`, moves by `step` `moves` times, up where it ended.
    void swipe(vk::Vec2 from, vk::Vec2 step, int moves) {
        down(from);
        vk::Vec2 p = from;
        for (int i = 0; i < moves; ++i)
            move(p = p + step);
        up(p);
    }

    // ---- touches straight into the layer, without frames (the timed step does not run) ----
    void began(vk::Vec2 gl) { deliver(&CGameSelect::ccTouchesBegan, gl); }
    void moved(vk::Vec2 gl) { deliver(&CGameSelect::ccTouchesMoved, gl); }
    void ended(vk::Vec2 gl) { deliver(&CGameSelect::ccTouchesEnded, gl); }
    // Runs the timed step n times.
    void steps(int n) {
        for (int i = 0; i < n; ++i)
            select->update(CGameSelect::kStepSeconds);
    }

    // Frames until cond holds, at most `limit`; answers whether it came.
    template <class F> bool until(F cond, int limit = 600) { return world.until(cond, limit); }
    // The turntable has come to rest: speed 0.
    bool untilRest() {
        return until([this] { return select->m_fSpinSpeed == 0; });
    }
    // A record change is over (or never started).
    bool untilChanged() {
        return until([this] { return !select->m_bLpChanging && !select->m_bInputLocked; });
    }

    // ---- look-ups ----
    vk::Node* base(int tag) const { return select->m_pLayerBase->childByTag(tag); }
    vk::Node* coverOfSong(int song) const { return select->m_pLayerCover->childByTag(song); }
    vk::Node* cover(int slot) const { return coverOfSong(select->songOf(select->m_nLp, slot)); }
    vk::MenuItemImage* item(int tag) const {
        auto* menu = select->m_pLayerMenu->childByTag(CGameSelect::kMenuTag);
        return menu ? static_cast<vk::MenuItemImage*>(menu->childByTag(tag)) : nullptr;
    }
    vk::Vec2 playButton() const {
        const vk::Rect r = item(CGameSelect::kPlayTag)->hitRect();
        return {r.midX(), r.midY()};
    }
    vk::Vec2 homeButton() const {
        const vk::Rect r = item(CGameSelect::kHomeTag)->hitRect();
        return {r.midX(), r.midY()};
    }
    vk::Vec2 closeButton() const {
        vk::Node* menu = select->m_pLayerHelp->childByTag(CGameSelect::kHelpMenuTag);
        return menu->childByTag(CGameSelect::kCloseTag)->position();
    }
    // How far a slot's cover is from the centre line.
    float offCentre(int slot) const { return std::abs(select->m_fCoverY[slot] - size().height / 2); }

    TempFolder resourceDir{"vk-select"};
    std::filesystem::path resources = resourceDir.path; // the resource root: the catalogue
    CGameSelect* select = nullptr;

private:
    void deliver(void (CGameSelect::*callback)(const vk::TouchSet&, vk::TouchEvent*), vk::Vec2 gl) {
        vk::Touch* touch = vk::Touch::create(0, window(gl));
        (select->*callback)(vk::TouchSet{touch}, nullptr);
    }
};

} // namespace game_test
