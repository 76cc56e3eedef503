// ZelkCommon against a real JVM with a host whose classes have the game's names and signatures: each
// call must reach its Java method with its arguments, and every local reference must be released.
#include "host/ZelkCommon.h"

#include "JniHostSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>

namespace {

using host_test::JavaClass;
using host_test::JniHostTest;

constexpr int32_t kInt32Max = std::numeric_limits<int32_t>::max();

class ZelkCommonJniTest : public JniHostTest {
protected:
    void SetUp() override {
        JniHostTest::SetUp();
        if (HasFatalFailure()) return;
        utilClass = std::make_unique<JavaClass>(env, ZelkCommon::kUtilClass);
        activityClass = std::make_unique<JavaClass>(env, ZelkCommon::kActivityClass);
        util().setInt("openUrlCalls", 0);
        util().setString("lastUrl", nullptr);
        util().setInt("spaceCalls", 0);
        activity().setInt("vibrationCalls", 0);
    }
    const JavaClass& util() const { return *utilClass; }
    const JavaClass& activity() const { return *activityClass; }

private:
    std::unique_ptr<JavaClass> utilClass, activityClass;
};

TEST_F(ZelkCommonJniTest, OpenUrlPassesTheAddressAsAJavaString) {
    const char* url = "https://vinylkeys.org/info?lang=ko&x=\xed\x95\x9c"; // with a non-ASCII character
    ZelkCommon::openURL(url);
    EXPECT_EQ(util().getInt("openUrlCalls"), 1);
    EXPECT_EQ(util().getString("lastUrl"), url);
}

TEST_F(ZelkCommonJniTest, VibrationCallsTheActivityOnce) {
    ZelkCommon::Vibration();
    EXPECT_EQ(activity().getInt("vibrationCalls"), 1);
    EXPECT_EQ(util().getInt("openUrlCalls"), 0);
}

// The host reports more than 4 GiB: the 32-bit answer is the largest int rather than the low bits.
TEST_F(ZelkCommonJniTest, AvailableSpaceNarrowsToThirtyTwoBits) {
    const struct {
        int64_t bytes;
        int32_t expected;
    } cases[] = {
        {(int64_t{1} << 32) + 12345, kInt32Max},
        {int64_t{kInt32Max} + 1, kInt32Max},
        {987654321, 987654321},
        {0, 0},
    };
    int expectedCalls = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        util().setLong("availableSpace", c.bytes);
        EXPECT_EQ(ZelkCommon::getAvailableSpace(), c.expected);
        EXPECT_EQ(util().getInt("spaceCalls"), ++expectedCalls);
    }
}

TEST_F(ZelkCommonJniTest, GcReachesTheJavaSystem) {
    ZelkCommon::gc();
    EXPECT_EQ(calls->calls, 1);
}

// A desktop JVM has no android.os.Debug: the look-up fails and nothing is called.
TEST_F(ZelkCommonJniTest, MissingPlatformClassAnswersZero) {
    EXPECT_EQ(ZelkCommon::getAvailableMemory(), 0);
    EXPECT_EQ(calls->lookups, 1);
    EXPECT_EQ(calls->calls, 0);
}

TEST_F(ZelkCommonJniTest, ManyCallsLeaveNoReferences) {
    // The main thread's local reference table only empties when its thread ends: a leak per call would
    // pile up for the whole run. TearDown checks the count after all of these.
    for (int i = 0; i < 2000; ++i) {
        ZelkCommon::openURL("https://vinylkeys.org/");
        ZelkCommon::Vibration();
        ZelkCommon::getAvailableSpace();
    }
    EXPECT_EQ(util().getInt("openUrlCalls"), 2000);
    EXPECT_EQ(activity().getInt("vibrationCalls"), 2000);
}

} // namespace
