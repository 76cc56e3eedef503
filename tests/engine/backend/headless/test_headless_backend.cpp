// The headless backend on its own: the virtual clock, when scripted events arrive, which frames
// are drawn and where their screenshots go, message boxes and the audio log.
#include "engine/backend/headless/headless_backend.h"
#include "engine/core/director.h"
#include "tests/support/test_picture.h"
#include "tests/support/backend_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace vk {
namespace {

using Kind = InputEvent::Kind;
// A 60th of a second is 16 666.67 µs, not a whole number of microseconds, so the expected times
// below depend on how the clock rounds.
constexpr double kFrame = 1.0 / 60.0;

// A null backend is reported with EXPECT because ASSERT cannot be used in a function that returns
// a value; the caller still gets the null pointer.
std::unique_ptr<HeadlessBackend> make(HeadlessOptions options = {}) {
    std::string error;
    auto b = HeadlessBackend::create(options, error);
    EXPECT_NE(b, nullptr) << error;
    return b;
}

ScriptEvent at(double seconds, Kind kind, int id = 0) {
    ScriptEvent e;
    // Rounded, not truncated, so a product that lands a hair under a whole microsecond does not
    // make the event due one microsecond early.
    e.atMicros = std::llround(seconds * 1e6);
    e.event.kind = kind;
    e.event.touchId = id;
    return e;
}

TEST(HeadlessClock, AdvancesExactlyOneIntervalPerFrame) {
    auto b = make();
    EXPECT_EQ(b->nowMicros(), kHeadlessEpochMicros);
    for (int i = 0; i < 600; ++i)
        b->waitNextFrame(kFrame);
    // The fraction has to be carried from frame to frame: adding a rounded 16 667 each time would
    // give 10 000 200, and a truncated 16 666 would give 9 999 600.
    EXPECT_EQ(b->elapsedMicros(), 10'000'000) << "600 frames of 1/60 s are 10 s to the microsecond";
    EXPECT_EQ(b->nowMicros(), kHeadlessEpochMicros + 10'000'000);
    b->waitNextFrame(kFrame);
    // 601 / 60 s is 10.016666… s, rounded to the nearest microsecond.
    EXPECT_EQ(b->elapsedMicros(), 10'016'667);
    // A new interval counts on from where the old one left off.
    for (int i = 0; i < 59; ++i)
        b->waitNextFrame(kFrame);
    for (int i = 0; i < 30; ++i)
        b->waitNextFrame(1.0 / 30.0);
    // 601 + 59 frames of 1/60 s make 11 s, and 30 of 1/30 s add one more.
    EXPECT_EQ(b->elapsedMicros(), 12'000'000);
    EXPECT_EQ(b->frames(), 690);
}

TEST(HeadlessClock, TwoRunsGiveTheSameTimes) {
    std::vector<int64_t> first, second;
    for (auto* times : {&first, &second}) {
        auto b = make();
        for (int i = 0; i < 1000; ++i) {
            b->waitNextFrame(kFrame);
            times->push_back(b->nowMicros());
        }
    }
    // Each run has a fresh backend, so times taken from the real clock would differ here.
    EXPECT_EQ(first, second);
}

TEST(HeadlessInput, EventsArriveOnTheFirstFrameAtOrAfterTheirTime) {
    HeadlessOptions o;
    // Frames fall at 0, 16 667, 33 333, 50 000 µs …
    o.script = {at(0.0, Kind::TouchDown, 1), at(0.02, Kind::TouchMove, 1), at(0.02, Kind::TouchUp, 1),
                at(0.05, Kind::Back), at(0.01, Kind::Suspend)}; // the last is listed late but due early
    auto b = make(o);
    std::vector<std::vector<Kind>> perFrame;
    for (int frame = 0; frame < 5; ++frame) {
        std::vector<InputEvent> got;
        // Polling comes before the wait, so frame n sees the clock at n intervals. The event at 10
        // 000 µs waits for frame 1 (16 667), those at 20 000 for frame 2 (33 333), and the one at
        // exactly 50 000 arrives on frame 3.
        b->pollInput(got);
        // Added even when nothing arrived, so that the index in perFrame stays the frame number.
        perFrame.emplace_back();
        for (const InputEvent& e : got)
            perFrame.back().push_back(e.kind);
        b->waitNextFrame(kFrame);
    }
    const std::vector<std::vector<Kind>> want = {
        {Kind::TouchDown}, {Kind::Suspend}, {Kind::TouchMove, Kind::TouchUp}, {Kind::Back}, {}};
    EXPECT_EQ(perFrame, want);
}

TEST(HeadlessInput, QuitsOnceTheScriptAndShotsAreDoneWhenAsked) {
    for (bool quitWhenDone : {false, true}) {
        test::ScratchDir dir("quit");
        HeadlessOptions o;
        o.script = {at(0.02, Kind::Back)};
        o.shotTimesMicros = {50'000};
        o.shotsDir = dir.path().string();
        o.quitWhenDone = quitWhenDone;
        auto b = make(o);
        int quitFrame = -1, quits = 0;
        for (int frame = 0; frame < 10; ++frame) {
            std::vector<InputEvent> got;
            b->pollInput(got);
            for (const InputEvent& e : got)
                if (e.kind == Kind::Quit) quitFrame = frame, ++quits;
            if (b->wantsDraw()) {
                b->renderer().beginFrame({0, 0, 0, 255});
                b->renderer().endFrame();
                b->frameDrawn();
            }
            b->waitNextFrame(kFrame);
        }
        // The loop runs on well past the quit, so a Quit repeated on later polls would be counted
        // too.
        EXPECT_EQ(quits, quitWhenDone ? 1 : 0);
        if (quitWhenDone) {
            // The event at 20 000 µs arrives on frame 2. The shot at 50 000 is drawn on frame 3
            // after that frame's poll, so the next poll is the first that can report Quit.
            EXPECT_EQ(quitFrame, 4) << "the frame after the shot at frame 3";
        }
    }
}

TEST(HeadlessShots, OnlyCapturedFramesAreDrawnAndEachIsSavedByItsTime) {
    test::ScratchDir dir("shots");
    HeadlessOptions o;
    o.width = 32, o.height = 24;
    // Listed out of order on purpose. Frame 60 falls at 1 000 000 µs and frame 61 at 1 016 667, so
    // both 1 005 000 and 1 010 000 are served by frame 61.
    o.shotTimesMicros = {1'000'000, 0, 1'010'000, 1'005'000}; // the last two fall in one frame
    o.shotsDir = (dir.path() / "out").string();               // made when needed
    auto b = make(o);
    std::vector<int> drawn;
    for (int frame = 0; frame <= 70; ++frame) {
        if (b->wantsDraw()) {
            drawn.push_back(frame);
            // The red channel carries the frame number, so each saved picture tells which frame it
            // came from; 70 still fits in a byte.
            b->renderer().beginFrame({uint8_t(frame), 0, 0, 255});
            b->renderer().endFrame();
            b->frameDrawn();
        }
        b->waitNextFrame(kFrame);
    }
    EXPECT_EQ(drawn, (std::vector<int>{0, 60, 61})) << "1.005 s is first reached by frame 61";
    const test::Picture zero((dir.path() / "out" / "shot-000.000.png").string());
    const test::Picture one((dir.path() / "out" / "shot-001.000.png").string());
    const test::Picture later((dir.path() / "out" / "shot-001.005.png").string());
    // One drawn frame gives two files, each named after the time asked for and not the time of the
    // frame.
    const test::Picture same((dir.path() / "out" / "shot-001.010.png").string());
    ASSERT_TRUE(zero.ok() && one.ok() && later.ok() && same.ok());
    EXPECT_EQ(zero.width, 32);
    EXPECT_EQ(zero.height, 24);
    EXPECT_EQ(zero.at(5, 5), (test::Rgb{0, 0, 0}));
    EXPECT_EQ(one.at(5, 5), (test::Rgb{60, 0, 0}));
    EXPECT_EQ(later.at(5, 5), (test::Rgb{61, 0, 0}));
    EXPECT_EQ(same.at(5, 5), (test::Rgb{61, 0, 0}));
}

TEST(HeadlessShots, NamesCarryThreeDecimals) {
    EXPECT_EQ(ShotSchedule::fileName(0), "shot-000.000.png");
    EXPECT_EQ(ShotSchedule::fileName(2'500'000), "shot-002.500.png");
    // 1234.567891 s rounds up in the third decimal, and seconds beyond three digits widen the name
    // instead of being cut.
    EXPECT_EQ(ShotSchedule::fileName(1'234'567'891), "shot-1234.568.png");
}

TEST(HeadlessShots, AFolderThatCannotBeMadeIsLoggedAndTheRunGoesOn) {
    test::ScratchDir dir("badshots");
    // The temporary stream closes at the end of the statement, so the file exists before the
    // backend is made.
    std::ofstream(dir.file("file")) << "x";
    HeadlessOptions o;
    o.shotTimesMicros = {0};
    o.shotsDir = dir.file("file"); // a file, not a folder
    auto b = make(o);
    test::LogCapture log;
    ASSERT_TRUE(b->wantsDraw());
    b->renderer().beginFrame({0, 0, 0, 255});
    b->renderer().endFrame();
    b->frameDrawn();
    EXPECT_GE(log.lines().size(), 1u);
    // The failed shot counts as done; if it stayed pending, later frames would be drawn for it
    // again.
    EXPECT_FALSE(b->wantsDraw());
}

TEST(HeadlessDialogs, MessageBoxesAreLoggedAndAnsweredStay) {
    auto b = make();
    test::LogCapture log;
    EXPECT_FALSE(b->messageBox("ARE YOU SURE YOU WANT TO QUIT?", ""));
    EXPECT_EQ(b->messageBoxes(), (std::vector<std::string>{"ARE YOU SURE YOU WANT TO QUIT?"}));
    // Stops the test here if nothing was logged, since the next line indexes the first entry.
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("ARE YOU SURE YOU WANT TO QUIT?"), std::string::npos);
}

TEST(HeadlessAudio, CallsAreLoggedWithTheirVirtualTime) {
    test::ScratchDir dir("audio");
    HeadlessOptions o;
    o.audioLogFile = dir.file("audio.log");
    auto b = make(o);
    // RecordingAudio reads the engine's clock, which follows the backend the director runs.
    Director::shared().setBackend(b.get());
    for (int i = 0; i < 30; ++i)
        b->waitNextFrame(kFrame);
    b->audio().setMusicVolume(0.5f);
    // Detached before the first ASSERT, which could leave the test early and destroy the backend
    // while the director still pointed to it.
    Director::shared().setBackend(nullptr);
    std::string error;
    ASSERT_TRUE(b->finish(error)) << error;
    std::ifstream in(o.audioLogFile);
    std::string line;
    ASSERT_TRUE(std::getline(in, line));
    // 30 frames of 1/60 s put the call half a second after the virtual epoch.
    EXPECT_EQ(line, "1700000000.500000 setMusicVolume 0.500");

    o.audioLogFile = dir.file("no-such-folder/audio.log");
    // A log that cannot be opened fails at creation, with the path in the error, and not later
    // when the run finishes.
    EXPECT_EQ(HeadlessBackend::create(o, error), nullptr);
    EXPECT_NE(error.find("no-such-folder/audio.log"), std::string::npos) << error;
}

} // namespace
} // namespace vk
