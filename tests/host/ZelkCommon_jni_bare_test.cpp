// ZelkCommon against a host that lacks what the game asks for: its utility class has the method names
// with other signatures and the main activity is missing. Every query answers 0 and no Java code runs.
#include "host/ZelkCommon.h"

#include "JniHostSupport.h"

#include <gtest/gtest.h>

namespace {

using host_test::JavaClass;
using host_test::JniHostTest;

TEST_F(JniHostTest, MissingMethodsAndClassesCallNothing) {
    JavaClass util(env, ZelkCommon::kUtilClass);
    util.setInt("calls", 0);

    ZelkCommon::openURL("https://vinylkeys.org/");
    ZelkCommon::Vibration();
    EXPECT_EQ(ZelkCommon::getAvailableSpace(), 0);
    EXPECT_EQ(ZelkCommon::getAvailableMemory(), 0);

    EXPECT_EQ(calls->lookups, 4);
    EXPECT_EQ(calls->calls, 0);
    EXPECT_EQ(util.getInt("calls"), 0);
}

} // namespace
