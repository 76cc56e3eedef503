// Shared helpers of the play scene tests: the play's images at their art sizes, a play of a fixture chart
// (tests/data/game/play) started as the select would start it, scripted touches in screen coordinates,
// look-ups of live notes, and a count of the host's vibrations.
#pragma once

#include "scenes/play/GamePlay.h"

#include "app/GameMain.h"
#include "scenes/play/Note.h"

#include "tests/app/GameTestSupport.h"

#include "NeL/Catalogue.h"
#include "NeL/PlayRules.h"
#include "host/ZelkCommon.h"

#include "engine/backend/host/host_calls.h"
#include "engine/core/director.h"
#include "engine/base/native_call.h"

#include <gtest/gtest.h>

#include <string>

namespace game_test {

inline constexpr TestImage kPlayImages[] = {
    {"image/bg_512.png", 512, 384},
    {"image/bg_512_room.png", 512, 384},
    {"image/bg_line.png", 512, 64},
    {"image/bg_line_1.png", 512, 64},
    {"image/bg_note.png", 1024, 512},
    {"image/note_eff.png", 512, 512},
    {"image/judgment_miss.png", 500, 130},
    {"image/judgment_bad.png", 500, 130},
    {"image/judgment_good.png", 500, 130},
    {"image/judgment_greate.png", 500, 130},
    {"image/judgment_perfect.png", 500, 130},
    {"image/judgment_pperfect.png", 500, 130},
    {"image/ui_num_w.png", 240, 32},
    {"image/ui_font_combo_num.png", 800, 120},
    {"image/ui_point_num_bg.png", 160, 48},
    {"image/ui_num_y.png", 200, 26},
    {"image/ui_font_re_big_num.png", 340, 48},
    {"image/bg_pause.png", 512, 384},
    {"image/bg_select_light.png", 880, 240},
    {"image/ui_font_pause.png", 320, 90},
    {"image/btn_replay_off.png", 136, 96},
    {"image/btn_replay_on.png", 136, 96},
    {"image/btn_continue_off.png", 264, 72},
    {"image/btn_continue_on.png", 264, 72},
    {"image/btn_select_off.png", 136, 96},
    {"image/btn_select_on.png", 136, 96},
    {"image/btn_home_off.png", 136, 96},
    {"image/btn_home_on.png", 136, 96},
    {"image/bg_result.png", 1024, 768},
    {"image/ui_font_gameover.png", 460, 90},
    {"image/ui_font_result.png", 360, 90},
    {"image/ui_result_info.png", 560, 420},
    {"image/ui_result_bar.png", 520, 10},
    {"image/ui_font_perfect.png", 176, 28},
    {"image/ui_font_great.png", 176, 28},
    {"image/ui_font_good.png", 176, 28},
    {"image/ui_font_bad.png", 176, 28},
    {"image/ui_font_miss.png", 176, 28},
    {"image/ui_font_maxcombo.png", 176, 28},
    {"image/ui_font_score.png", 150, 34},
    {"image/ui_font_best.png", 150, 34},
    {"image/rank_s2.png", 300, 300},
    {"image/rank_a2.png", 300, 300},
    {"image/rank_b2.png", 300, 300},
    {"image/rank_c2.png", 300, 300},
    {"image/rank_d2.png", 300, 300},
    {"image/rank_f2.png", 300, 300},
    {"image/ui_font_newbest.png", 190, 52},
    {"image/NO01.png", 316, 102},
};

// Travel time of each level, as the select sets it.
inline float travelTimeOf(int level) {
    return level == 0 ? 1.3f : level == 2 ? 0.8f : 1.0f;
}

// A play scene of a fixture chart running as the first scene, on a fresh game state; vibrations of the
// host are counted.
class PlayWorld : public SceneWorld {
public:
    explicit PlayWorld(vk::Size window = {1024, 768}) : SceneWorld(window, "play") {
        vk::HostServices services;
        services.vibrate = [this] { ++vibrations; };
        vk::installHostHandlers(calls, ZelkCommon::kUtilClass, ZelkCommon::kActivityClass,
                                std::move(services));
        vk::setNativeCalls(&calls);
        EXPECT_EQ(m_pGameMain, nullptr) << "one world at a time: the game state is global";
        start(kPlayImages);
    }
    ~PlayWorld() { vk::setNativeCalls(nullptr); }

    // What the select sets before a play: the song by its folder name, level and mode. The song's row in
    // the save record is LP 0, slot = its place in the fixture catalogue.
    void choose(const std::string& song, int level = 1, bool autoPlay = false) {
        const _c_name names = _nel_record_list::GetRecordListNameList();
        int index = -1;
        for (int i = 0; i < names.GetCnt(); ++i)
            if (song == names.GetName(i).c_str()) index = i;
        ASSERT_GE(index, 0) << song << " is not in the fixture catalogue";
        game->m_nPlaySong = index;
        game->m_nCurLp = 0;
        game->m_nCurSlot = index;
        game->m_nLevel = level;
        game->m_fNoteTravelTime = travelTimeOf(level);
        game->m_bAutoPlay = autoPlay ? 1 : 0;
        game->m_pszJacketPath = "image/NO01.png";
        game->setPlaySongInfo(index);
    }

    // Starts a play of the song as the running scene; its count-in starts with the next frame.
    CGamePlay& play(const std::string& song, int level = 1, bool autoPlay = false) {
        choose(song, level, autoPlay);
        game->m_nState = CGameMain::kStatePlay; // as changeState(3) leaves it
        scene = CGamePlay::scene();
        vk::Director::shared().runWithScene(scene);
        gamePlay = CGamePlay::getSharedEngine();
        EXPECT_NE(gamePlay, nullptr);
        return *gamePlay;
    }

    // Frames until cond holds, at most `limit`; answers whether it came.
    template <class F> bool until(F cond, int limit = 6000) { return world.until(cond, limit); }
    // The count-in is over: the play state is 3.
    bool untilPlaying() {
        return until([this] { return gamePlay->m_nPlayState == CGamePlay::kPlayStatePlaying; });
    }

    // The live note of event `index` (its head for a long note); null when it has not spawned or left.
    CNote* noteOf(int index) const {
        for (CNote* note : gamePlay->m_pNoteArray)
            if (!note->m_bLongBody && note->m_nEffIndex == index) return note;
        return nullptr;
    }
    // Frames until the note of event `index` is in flight; answers it (null when it never came).
    CNote* untilSpawned(int index) {
        until([&] { return noteOf(index) != nullptr; });
        return noteOf(index);
    }

    void down(int id, vk::Vec2 gl) { world.engine.backend().touchDown(id, window(gl)); }
    void move(int id, vk::Vec2 gl) { world.engine.backend().touchMove(id, window(gl)); }
    void up(int id, vk::Vec2 gl) { world.engine.backend().touchUp(id, window(gl)); }
    void cancel(int id, vk::Vec2 gl) { world.engine.backend().touchCancel(id, window(gl)); }
    // A tap at a screen point: down in one frame, up in the next.
    void tap(vk::Vec2 gl, int id = 0) {
        down(id, gl);
        frames(1);
        up(id, gl);
        frames(1);
    }
    // A finger down on the note where it is now, judged in the next frame.
    void touchNote(CNote* note, int id = 0) {
        down(id, note->m_pSprite->position());
        frames(1);
    }
    // Frames a tap note's flight lasts at the chosen level (the travel time plus its spawn frame).
    int flightFrames() const {
        const float dt = float(vk::Director::shared().animationInterval());
        return PlayRules::ActionFrames(PlayRules::FlightSeconds(game->m_fNoteTravelTime, dt), dt);
    }
    // Waits for event `index` to spawn and flies it to the frame before its flight ends, where a touch is
    // judged on time; answers the note (null when it never came).
    CNote* untilAtTarget(int index) {
        CNote* note = untilSpawned(index);
        if (note) frames(flightFrames() - 1);
        return note;
    }
    // Waits for event `index` to spawn, then touches its note `offset` frames after the spawn frame (the
    // frame the touch is judged in) and lifts the finger in the next frame. Answers the note's score.
    int hitAt(int index, int offset, int id = 0) {
        CNote* note = untilSpawned(index);
        EXPECT_NE(note, nullptr) << "event " << index << " never spawned";
        if (!note) return -1;
        frames(offset - 1);
        const int before = gamePlay->m_nScore;
        const vk::Vec2 at = note->m_pSprite->position();
        down(id, at);
        frames(1);
        up(id, at);
        frames(1);
        return gamePlay->m_nScore - before;
    }
    // The same on the frame the flight ends, where a tap grades pperfect.
    int hit(int index, int id = 0) { return hitAt(index, flightFrames(), id); }

    // Judges a tap note made up for the purpose at a forced timing (CGamePlay::kForceMiss for a miss), as
    // a touch with that timing would; `type` 10 makes it a drag note. Answers the points it scored.
    int judge(float percent, int type = 1) {
        vk::RefPtr<CNote> note(new CNote());
        note->release();
        note->m_nType = note->m_nType2 = note->m_nEventType = type;
        note->m_dTravel = 1;
        note->m_dSpawnMs = double(CGamePlay::nowMs());
        const int before = gamePlay->m_nScore;
        gamePlay->judgmentNote(note.get(), percent);
        return gamePlay->m_nScore - before;
    }
    // The UI layer's child with the tag, as a sprite (null when there is none or it is no sprite).
    vk::Sprite* ui(int tag) const { return dynamic_cast<vk::Sprite*>(gamePlay->m_pUiLayer->childByTag(tag)); }

    vk::HostCalls calls;
    int vibrations = 0;
    CGamePlay* gamePlay = nullptr;
};

} // namespace game_test
