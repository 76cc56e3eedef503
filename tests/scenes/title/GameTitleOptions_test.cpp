// The options page: a fresh record's knobs, the volume knobs driving the audio engine and the save file
// as they are dragged, the fills cut at the knobs, and the vibration switch snapping on release.
#include "scenes/title/GameTitle.h"

#include "app/GameMain.h"

#include "GameTitleTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <sys/inotify.h>
#include <unistd.h>

namespace {

using game_test::recordBytes;
using game_test::shownImage;
using game_test::TitleWorld;

constexpr float kTolerance = 1e-4f; // volumes come from float pixel sums over a few steps

// A title on the options page of a first start.
class OptionsTest : public ::testing::Test {
protected:
    OptionsTest() {
        t.world.engine.frames(1);
        t.openOptions();
        t.world.engine.audio().clearCalls();
    }
    vk::Vec2 knobAt(int tag) { return t.option(tag)->position(); }
    std::string image(int tag) { return shownImage(t.option(tag)); }

    TitleWorld t;
    CGameTitle& title = t.run();
};

TEST_F(OptionsTest, FreshRecordShowsFullVolumesAndVibrationOn) {
    EXPECT_FLOAT_EQ(title.m_fSliderRight, 512 + 625 / 2.0f);
    EXPECT_FLOAT_EQ(title.m_fSliderLeft, 512 - 625 / 2.0f);
    EXPECT_FLOAT_EQ(knobAt(CGameTitle::kBgmKnobTag).x, title.m_fSliderRight);
    EXPECT_FLOAT_EQ(knobAt(CGameTitle::kEffKnobTag).x, title.m_fSliderRight);
    EXPECT_FLOAT_EQ(knobAt(CGameTitle::kVibKnobTag).x, title.m_fSwitchRight);
    EXPECT_EQ(image(CGameTitle::kVibOffTag), "image/ui_font_off_off.png");
    EXPECT_EQ(image(CGameTitle::kVibOnTag), "image/ui_font_on_on.png");
    // Knobs sit 1.5 % of the height below their rows.
    EXPECT_FLOAT_EQ(knobAt(CGameTitle::kBgmKnobTag).y, 768 * (0.63f - 0.097f - 0.015f));
    // A full volume's knob goes to the bar's end, and the record follows.
    EXPECT_FLOAT_EQ(t.game->m_record.m_fBgmKnobX, title.m_fSliderRight);
}

// The volume is the knob's x over the window width, pinned to exactly 0 and 1 at the bar's ends.
TEST_F(OptionsTest, DraggingAVolumeKnobSetsTheVolumeAsItGoes) {
    const struct {
        const char* name;
        int knob, fill;
        float toX; // where the finger ends; the knob stops at the bar's ends
        float volume;
    } cases[] = {
        {"music to the middle", CGameTitle::kBgmKnobTag, CGameTitle::kBgmFillTag, 512, 0.5f},
        {"music far left", CGameTitle::kBgmKnobTag, CGameTitle::kBgmFillTag, -300, 0.0f},
        {"music far right", CGameTitle::kBgmKnobTag, CGameTitle::kBgmFillTag, 1500, 1.0f},
        {"effects to the middle", CGameTitle::kEffKnobTag, CGameTitle::kEffFillTag, 512, 0.5f},
        {"effects far left", CGameTitle::kEffKnobTag, CGameTitle::kEffFillTag, -300, 0.0f},
        {"effects far right", CGameTitle::kEffKnobTag, CGameTitle::kEffFillTag, 1500, 1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const bool music = c.knob == CGameTitle::kBgmKnobTag;
        const vk::Vec2 from = knobAt(c.knob);
        t.world.engine.audio().clearCalls();
        t.drag(from, {c.toX, from.y});

        const float x = knobAt(c.knob).x;
        EXPECT_FLOAT_EQ(x, std::clamp(c.toX, title.m_fSliderLeft, title.m_fSliderRight));
        const GameRecord& record = t.game->m_record;
        const GameRecord saved = t.savedRecord();
        if (music) {
            EXPECT_NEAR(t.world.engine.audio().musicVolume(), c.volume, kTolerance);
            EXPECT_FALSE(t.world.audio("setMusicVolume").empty());
            EXPECT_NEAR(saved.m_fBgmVolume, c.volume, kTolerance);
            EXPECT_FLOAT_EQ(saved.m_fBgmKnobX, x);
        } else {
            EXPECT_NEAR(t.world.engine.audio().effectsVolume(), c.volume, kTolerance);
            EXPECT_FALSE(t.world.audio("setEffectsVolume").empty());
            EXPECT_NEAR(saved.m_fEffVolume, c.volume, kTolerance);
            EXPECT_FLOAT_EQ(saved.m_fEffKnobX, x);
        }
        EXPECT_EQ(record.m_fBgmVolume, saved.m_fBgmVolume);

        // The fill ends at the knob, measured from where the bar's art starts; never a negative cut.
        const auto* fill = static_cast<vk::Sprite*>(t.option(c.fill));
        const float expected = std::clamp((x - 0.195f * 1024) / 625, 0.0f, 1.0f) * 625;
        EXPECT_NEAR(fill->textureRect().size.width, expected, 1e-3);
        EXPECT_GE(fill->textureRect().size.width, 0);
        // After the release every label is unlit again.
        EXPECT_EQ(image(CGameTitle::kBgmLabelTag), "image/ui_font_sound_off.png");
        EXPECT_EQ(image(CGameTitle::kEffMinTag), "image/ui_font_min_off.png");
        EXPECT_EQ(image(CGameTitle::kEffMaxTag), "image/ui_font_max_off.png");
        EXPECT_EQ(title.m_nGrabKnob, CGameTitle::kKnobNone);
    }
}

TEST_F(OptionsTest, LabelsLightWhileDragging) {
    const vk::Vec2 from = knobAt(CGameTitle::kBgmKnobTag);
    t.world.engine.backend().touchDown(0, t.window(from));
    t.world.engine.frames(1);
    EXPECT_EQ(image(CGameTitle::kBgmLabelTag), "image/ui_font_sound_on.png");
    t.world.engine.backend().touchMove(0, t.window({from.x - 40, from.y}));
    t.world.engine.frames(1);
    EXPECT_EQ(image(CGameTitle::kBgmMinTag), "image/ui_font_min_on.png");
    EXPECT_EQ(image(CGameTitle::kBgmMaxTag), "image/ui_font_max_off.png");
    t.world.engine.backend().touchMove(0, t.window({from.x - 20, from.y}));
    t.world.engine.frames(1);
    EXPECT_EQ(image(CGameTitle::kBgmMinTag), "image/ui_font_min_off.png");
    EXPECT_EQ(image(CGameTitle::kBgmMaxTag), "image/ui_font_max_on.png");
    // The other row stays unlit.
    EXPECT_EQ(image(CGameTitle::kEffLabelTag), "image/ui_font_sfx_off.png");
}

// The release decides by the knob's side of the screen centre, whatever way the finger last moved.
TEST_F(OptionsTest, VibrationKnobSnapsToTheSideItIsReleasedOn) {
    const struct {
        const char* name;
        float releaseX;
        bool on;
    } cases[] = {
        {"just right of the centre", 512 + 2, true},
        {"just left of the centre", 512 - 2, false},
        {"far right", 2000, true},
        {"far left", -2000, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const vk::Vec2 from = knobAt(CGameTitle::kVibKnobTag);
        t.world.engine.audio().clearCalls();
        t.drag(from, {c.releaseX, from.y});
        EXPECT_FLOAT_EQ(knobAt(CGameTitle::kVibKnobTag).x, c.on ? title.m_fSwitchRight : title.m_fSwitchLeft);
        EXPECT_EQ(t.game->m_record.m_bVibration, c.on ? 1 : 0);
        EXPECT_EQ(t.savedRecord().m_bVibration, c.on ? 1 : 0) << "the release was not saved";
        EXPECT_EQ(image(CGameTitle::kVibOffTag),
                  c.on ? "image/ui_font_off_off.png" : "image/ui_font_off_on.png");
        EXPECT_EQ(image(CGameTitle::kVibOnTag),
                  c.on ? "image/ui_font_on_on.png" : "image/ui_font_on_off.png");
        EXPECT_EQ(image(CGameTitle::kVibLabelTag), "image/ui_font_vib_off.png");
        size_t clicks = 0; // the switch clicks on release (the neon may flicker meanwhile)
        for (const vk::AudioCall& call : t.world.audio("playEffect"))
            clicks += call.path.find("sound/button.ogg") != std::string::npos;
        EXPECT_EQ(clicks, 1u);
    }
}

// A cancelled drag must not leave the knob grabbed, or no later touch could take a knob.
TEST_F(OptionsTest, CancelledDragLetsGo) {
    const vk::Vec2 from = knobAt(CGameTitle::kVibKnobTag);
    t.world.engine.backend().touchDown(0, t.window(from));
    t.world.engine.frames(1);
    t.world.engine.backend().touchMove(0, t.window({from.x - 150, from.y}));
    t.world.engine.frames(1);
    t.world.engine.backend().touchCancel(0, t.window({from.x - 150, from.y}));
    t.world.engine.frames(1);
    EXPECT_EQ(title.m_nGrabKnob, CGameTitle::kKnobNone);
    EXPECT_EQ(t.game->m_nTouchPhase, 0);
    EXPECT_FLOAT_EQ(knobAt(CGameTitle::kVibKnobTag).x, title.m_fSwitchLeft);
    EXPECT_EQ(t.savedRecord().m_bVibration, 0);

    const vk::Vec2 music = knobAt(CGameTitle::kBgmKnobTag);
    t.drag(music, {512, music.y});
    EXPECT_FLOAT_EQ(knobAt(CGameTitle::kBgmKnobTag).x, 512);
}

// Counts the saves that complete in a folder: each ends with the record renamed into place. Both halves
// of the rename are watched, as the kernel folds unread events that repeat the one before.
class SaveCounter {
public:
    explicit SaveCounter(const std::string& folder) : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        if (fd_ < 0 || inotify_add_watch(fd_, folder.c_str(), IN_MOVED_FROM | IN_MOVED_TO) < 0)
            ADD_FAILURE() << "no inotify";
    }
    ~SaveCounter() {
        if (fd_ >= 0) ::close(fd_);
    }
    SaveCounter(const SaveCounter&) = delete;
    SaveCounter& operator=(const SaveCounter&) = delete;

    // Saves of newData.dat since the last call.
    int saves() {
        int n = 0;
        alignas(inotify_event) char buffer[4096];
        ssize_t got;
        while ((got = ::read(fd_, buffer, sizeof buffer)) > 0) {
            for (char* p = buffer; p < buffer + got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(p);
                n += (event->mask & IN_MOVED_TO) && event->len > 0 &&
                     std::string(event->name) == CGameMain::kSaveFileName;
                p += sizeof(inotify_event) + event->len;
            }
        }
        return n;
    }

private:
    int fd_;
};

// A drag gives several moves a frame: the record reaches the disk once per frame, as the frame's last
// move left it, and before the next frame; a release in the same frame saves in their place.
TEST_F(OptionsTest, MovesOfOneFrameAreSavedOnceAsTheLastLeftThem) {
    SaveCounter counter((t.world.dir / "").string());
    vk::testing::TestBackend& input = t.world.engine.backend();
    const vk::Vec2 from = knobAt(CGameTitle::kBgmKnobTag);
    input.touchDown(0, t.window(from));
    t.world.engine.frames(1);
    EXPECT_EQ(counter.saves(), 0) << "a touch that only lands changes nothing";

    struct Frame {
        const char* name;
        std::vector<float> moves; // knob x of each move event in the frame, window pixels
        bool release;
        int saves;
    };
    const Frame frames[] = {
        {"eight moves", {800, 760, 720, 680, 640, 600, 560, 520}, false, 1},
        {"one move", {500}, false, 1},
        {"no move", {}, false, 0},
        {"moves, then the release", {480, 460, 440}, true, 1},
    };
    float lastX = from.x;
    for (const Frame& f : frames) {
        SCOPED_TRACE(f.name);
        for (float x : f.moves)
            input.touchMove(0, t.window({x, from.y}));
        if (f.release) input.touchUp(0, t.window({f.moves.back(), from.y}));
        if (!f.moves.empty()) lastX = f.moves.back();
        t.world.engine.frames(1);
        EXPECT_EQ(counter.saves(), f.saves);
        EXPECT_FLOAT_EQ(knobAt(CGameTitle::kBgmKnobTag).x, lastX);
        EXPECT_EQ(t.savedRecord().m_fBgmKnobX, lastX);
        EXPECT_EQ(recordBytes(t.savedRecord()), recordBytes(t.game->m_record));
    }
}

// Settings made on one start come back on the next, through the save file.
TEST(OptionsRestart, VolumesAndKnobsSurviveARestart) {
    TitleWorld t;
    t.run();
    t.world.engine.frames(1);
    t.openOptions();
    const vk::Vec2 knob = t.option(CGameTitle::kEffKnobTag)->position();
    t.drag(knob, {512, knob.y});

    // The program ends and starts again on the same data folder.
    vk::Director::shared().reset();
    delete m_pGameMain;
    m_pGameMain = nullptr;
    t.world.engine.audio().clearCalls();
    t.game = &t.world.start();
    EXPECT_NEAR(t.world.engine.audio().effectsVolume(), 0.5f, kTolerance);
    t.run();
    EXPECT_NEAR(t.game->m_record.m_fEffVolume, 0.5f, kTolerance);
    EXPECT_FLOAT_EQ(t.option(CGameTitle::kEffKnobTag)->position().x, 512);
    EXPECT_FLOAT_EQ(t.option(CGameTitle::kBgmKnobTag)->position().x, t.title->m_fSliderRight);
    EXPECT_NEAR(t.world.engine.audio().effectsVolume(), 0.5f, kTolerance);
}

// A record from a wider window, or a damaged one, must not put a knob off its bar.
TEST(OptionsRecord, KnobsFromTheRecordStayOnTheirBars) {
    const struct {
        const char* name;
        float knobX;
        bool atLeft;
    } cases[] = {
        {"beyond the right end", 1200, false},
        {"left of the bar", 10, true},
        {"not a number", std::numeric_limits<float>::quiet_NaN(), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TitleWorld t;
        t.game->m_record.m_fBgmVolume = 0.4f;
        t.game->m_record.m_fBgmKnobX = c.knobX;
        t.run();
        const float x = t.option(CGameTitle::kBgmKnobTag)->position().x;
        EXPECT_FLOAT_EQ(x, c.atLeft ? t.title->m_fSliderLeft : t.title->m_fSliderRight);
        const auto* fill = static_cast<vk::Sprite*>(t.option(CGameTitle::kBgmFillTag));
        EXPECT_GE(fill->textureRect().size.width, 0);
        EXPECT_LE(fill->textureRect().size.width, 625);
    }
}

} // namespace
