// ZelkCommon against the desktop host: the registry the program installs under the game's class names,
// with a fake opener so no browser starts. Each call must arrive with its arguments and release every
// reference it made.
#include "host/ZelkCommon.h"

#include "engine/backend/host/host_calls.h"
#include "engine/backend/host/host_services.h"
#include "engine/base/native_call.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace {

constexpr int64_t kInt32Max = std::numeric_limits<int32_t>::max();

class ZelkCommonDesktopTest : public ::testing::Test {
protected:
    void SetUp() override {
        vk::HostServices services;
        services.openUrl = [this](const std::string& url) { opener.open(url); };
        services.vibrate = [this] { ++vibrations; };
        services.freeStorageBytes = [this] { return storage; };
        services.freeMemoryBytes = [this] { return memory; };
        vk::installHostHandlers(calls, ZelkCommon::kUtilClass, ZelkCommon::kActivityClass,
                                std::move(services));
        vk::setNativeCalls(&calls);
    }
    void TearDown() override {
        vk::setNativeCalls(nullptr);
        EXPECT_EQ(calls.liveLocalRefs(), 0u) << "a local reference was left behind";
    }

    vk::HostCalls calls;
    std::vector<std::vector<std::string>> started; // what the opener was asked to run
    vk::UrlOpener opener{[this](const std::vector<std::string>& argv) {
        started.push_back(argv);
        return 4242;
    }};
    int vibrations = 0;
    int64_t storage = 0;
    int64_t memory = 0;
};

TEST_F(ZelkCommonDesktopTest, OpenUrlHandsTheAddressToTheOpener) {
    ZelkCommon::openURL("https://vinylkeys.org/help?page=1");
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].back(), "https://vinylkeys.org/help?page=1");
}

TEST_F(ZelkCommonDesktopTest, VibrationVibratesOnce) {
    ZelkCommon::Vibration();
    EXPECT_EQ(vibrations, 1);
    EXPECT_TRUE(started.empty());
}

TEST_F(ZelkCommonDesktopTest, GcIsFoundAndCalled) {
    ZelkCommon::gc(); // the desktop's gc does nothing; the look-up and the release are what is checked
}

// Sizes above what an int holds report its maximum instead of wrapping to a small or negative number.
TEST_F(ZelkCommonDesktopTest, SizeQueriesNarrowToThirtyTwoBits) {
    const struct {
        int64_t bytes;
        int32_t expected;
    } cases[] = {
        {0, 0},
        {123456789, 123456789},
        {kInt32Max, kInt32Max},
        {kInt32Max + 1, kInt32Max},
        {(int64_t{1} << 32) + 12345, kInt32Max},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        storage = c.bytes;
        memory = c.bytes;
        EXPECT_EQ(ZelkCommon::getAvailableSpace(), c.expected);
        EXPECT_EQ(ZelkCommon::getAvailableMemory(), c.expected);
    }
}

TEST_F(ZelkCommonDesktopTest, MissingMethodsAnswerZeroAndCallNothing) {
    vk::HostCalls empty;
    vk::setNativeCalls(&empty);
    storage = memory = 99;
    ZelkCommon::openURL("https://vinylkeys.org/");
    ZelkCommon::Vibration();
    ZelkCommon::gc();
    EXPECT_EQ(ZelkCommon::getAvailableSpace(), 0);
    EXPECT_EQ(ZelkCommon::getAvailableMemory(), 0);
    EXPECT_TRUE(started.empty());
    EXPECT_EQ(vibrations, 0);
    EXPECT_EQ(empty.liveLocalRefs(), 0u);
    vk::setNativeCalls(&calls);
}

TEST(ZelkCommonShared, OneInstanceUntilItIsDestroyed) {
    ZelkCommon* shared = ZelkCommon::sharedZelkCommon();
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(ZelkCommon::sharedZelkCommon(), shared);
    EXPECT_EQ(ZelkCommon::sm_pSharedZelkCommon, shared);
    delete shared;
    EXPECT_EQ(ZelkCommon::sm_pSharedZelkCommon, nullptr);
}

} // namespace
