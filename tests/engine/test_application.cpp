// runApplication and the program-level services: lifecycle events routed to the delegate, quit
// through an event or a message box, the clock read through the backend, and the native calls.
#include "engine/core/application.h"
#include "engine/core/clock.h"
#include "engine/core/message_box.h"
#include "engine/base/native_call.h"

#include "engine_test.h"

namespace vk::test {
namespace {

using Kind = InputEvent::Kind;

// Each lifecycle callback appends its own word, so a test can compare the whole sequence, order
// and repeats included, with one vector.
class RecordingApp : public Application {
public:
    std::vector<std::string> events;
    // Not owned: create() autoreleases the layer and the scene keeps it as a child, so read it
    // only while that scene lives. It stays null when the launch is refused.
    RecordingLayer* layer = nullptr;
    bool launchOk = true;
    bool onLaunched() override {
        events.push_back("launched");
        if (!launchOk) return false;
        Scene* scene = Scene::create();
        layer = RecordingLayer::create();
        // RecordingLayer::create turns on touches only. The Back events of the lifecycle test need
        // this as well to arrive as "back".
        layer->setBackKeyEnabled(true);
        scene->addChild(layer);
        Director::shared().runWithScene(scene);
        return true;
    }
    void onBackground() override { events.push_back("background"); }
    void onForeground() override { events.push_back("foreground"); }
    void onQuit() override { events.push_back("quit"); }
};

// runApplication resets the engine when it returns; the backend lives on in the test.
class ApplicationTest : public ::testing::Test {
protected:
    // The director is one shared object for the whole process, so state left by an earlier test
    // has to go before the run starts.
    void SetUp() override { Director::shared().reset(); }
    void TearDown() override { Director::shared().reset(); }
    testing::TestBackend backend;
    RecordingApp app;
};

TEST_F(ApplicationTest, RunsTheGivenNumberOfFramesThenResetsAndUnwires) {
    EXPECT_EQ(runApplication(app, backend, 5), 0);
    EXPECT_EQ(backend.framesWaited(), 5);
    EXPECT_EQ(app.events, (std::vector<std::string>{"launched"})) << "running out of frames is no quit";
    EXPECT_EQ(Director::shared().runningScene(), nullptr);
    // The backend belongs to the fixture, so neither the director nor the audio front may keep a
    // pointer to it after the run.
    EXPECT_EQ(Director::shared().backend(), nullptr);
    EXPECT_EQ(Audio::shared().backend(), nullptr);
}

TEST_F(ApplicationTest, LifecycleEventsReachTheDelegateAndQuitEndsTheRun) {
    // Times are in seconds of virtual time at 60 frames a second: 0.05 falls on frame 3, 0.10 on
    // frame 6, 0.15 on frame 9 and 0.20 on frame 12.
    backend.sendAt(0.05, {Kind::Suspend, 0, {}});
    backend.sendAt(0.10, {Kind::Resume, 0, {}});
    backend.sendAt(0.15, {Kind::Back, 0, {}});
    backend.sendAt(0.20, {Kind::Quit, 0, {}});
    backend.sendAt(0.20, {Kind::Back, 0, {}}); // after the quit in the same frame: dropped
    // This would fall on frame 18, after the run has ended, so "background" must appear just once
    // in the events.
    backend.sendAt(0.30, {Kind::Suspend, 0, {}});
    std::vector<std::string> layerEvents;
    // Forwards to the recorder and uses onQuit as the last moment at which the layer's events can
    // still be copied out.
    struct Watch : Application {
        RecordingApp& inner;
        std::vector<std::string>& out;
        Watch(RecordingApp& a, std::vector<std::string>& o) : inner(a), out(o) {}
        bool onLaunched() override { return inner.onLaunched(); }
        void onBackground() override { inner.onBackground(); }
        void onForeground() override { inner.onForeground(); }
        void onQuit() override {
            inner.onQuit();
            out = inner.layer->events; // the scene is gone once the run returns
        }
    } watch(app, layerEvents);
    // 600 frames is only an upper bound of ten seconds: if the quit were lost, the test would fail
    // on the counts instead of running forever.
    EXPECT_EQ(runApplication(watch, backend, 600), 0);
    EXPECT_EQ(app.events, (std::vector<std::string>{"launched", "background", "foreground", "quit"}));
    EXPECT_EQ(layerEvents, (std::vector<std::string>{"back"}));
    EXPECT_EQ(backend.framesWaited(), 12) << "the frame at 0.2 s is the last";
}

TEST_F(ApplicationTest, AFailedLaunchRunsNoFrame) {
    app.launchOk = false;
    // The exit code tells the two endings apart: 1 for a refused launch, 0 for a run that used up
    // its frames or was quit.
    EXPECT_EQ(runApplication(app, backend, 5), 1);
    EXPECT_EQ(backend.framesWaited(), 0);
}

TEST(MessageBoxTest, AQuitAnswerEndsTheProgramAfterOnQuit) {
    testing::TestEngine engine;
    RecordingApp app;
    Director::shared().setApplication(&app);
    messageBox("ARE YOU SURE YOU WANT TO QUIT?", "");
    ASSERT_EQ(engine.backend().messageBoxes().size(), 1u);
    EXPECT_EQ(engine.backend().messageBoxes()[0].message, "ARE YOU SURE YOU WANT TO QUIT?");
    EXPECT_FALSE(Director::shared().isEnding()) << "answered stay";

    engine.backend().setMessageBoxAnswer(true);
    messageBox("ARE YOU SURE YOU WANT TO QUIT?", "");
    // Asked after the program is already ending, to show that another quit answer does not call
    // onQuit a second time.
    messageBox("again", "");
    EXPECT_TRUE(Director::shared().isEnding());
    EXPECT_EQ(app.events, (std::vector<std::string>{"quit"})) << "onQuit runs once";
}

TEST(MessageBoxTest, WithoutABackendTheMessageGoesToTheLog) {
    Director::shared().reset();
    testing::LogCapture log;
    messageBox("hello", "title");
    EXPECT_EQ(log.count("hello"), 1u);
}

TEST(ClockTest, TheWallClockIsTheBackendsVirtualClock) {
    testing::TestEngine engine;
    engine.frames(90); // 1.5 s
    TimeVal tv;
    ASSERT_EQ(gettimeofday(&tv), 0);
    // 90 frames at 1/60 s are 1,500,000 microseconds. Added to a start of 1,700,000,000 s this
    // gives tv_sec 1700000001 and tv_usec 500000.
    const int64_t expected = testing::TestBackend::kStartMicros + 1'500'000;
    EXPECT_EQ(tv.tv_sec, expected / 1'000'000);
    EXPECT_EQ(tv.tv_usec, expected % 1'000'000);
    EXPECT_EQ(nowMicros(), expected);
    EXPECT_EQ(gettimeofday(nullptr), -1);
}

TEST(NativeCallsTest, TheDefaultFindsNothingAndAnInstalledOneIsUsed) {
    StaticMethod m;
    EXPECT_FALSE(nativeCalls().findStaticMethod(m, "org/example/Host", "openURL", "(Ljava/lang/String;)V"));
    EXPECT_EQ(nativeCalls().newStringUTF("x"), nullptr);
    EXPECT_EQ(nativeCalls().callStaticLong(m, {}), 0);

    // Answers differently from the default, true instead of false and 42 instead of 0, so the
    // checks show which object was called.
    struct Found : NativeCalls {
        bool findStaticMethod(StaticMethod&, const char*, const char*, const char*) override { return true; }
        NativeObject newStringUTF(const char*) override { return nullptr; }
        void callStaticVoid(const StaticMethod&, std::initializer_list<NativeObject>) override {}
        int64_t callStaticLong(const StaticMethod&, std::initializer_list<NativeObject>) override {
            return 42;
        }
        void deleteLocalRef(NativeObject) override {}
    } found;
    setNativeCalls(&found);
    EXPECT_TRUE(nativeCalls().findStaticMethod(m, "a", "b", "c"));
    EXPECT_EQ(nativeCalls().callStaticLong(m, {}), 42);
    // Null brings the default object back. It must happen before the function returns, because
    // found is a local and would leave a dangling pointer behind.
    setNativeCalls(nullptr);
    EXPECT_EQ(&nativeCalls(), &noNativeCalls());
}

} // namespace
} // namespace vk::test
