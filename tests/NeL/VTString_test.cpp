// CVTString: growth of the block on assign and append, search, comparison and joining.
// Capacities are checked exactly, since the growth rules are what keep repeated appends cheap.
#include "NeL/VTString.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(VTString, EmptyStringsShareTheEmptyBlock) {
    CVTString a;
    CVTString b("");
    EXPECT_EQ(a.length(), 0u);
    EXPECT_EQ(a.capacity(), 0u);
    EXPECT_STREQ(a.c_str(), "");
    EXPECT_EQ(a.c_str(), b.c_str());
    EXPECT_EQ(a.finish(), a.c_str());
}

TEST(VTString, AssignReallocatesOnlyWhenTheBlockIsTooSmallOrFarTooLarge) {
    // A block stays when len <= capacity <= 3 × len + 24; for a 10-byte text that is 10..54.
    struct Case {
        unsigned capacity;
        unsigned expectedCapacity;
        bool sameBlock;
    };
    const Case cases[] = {
        {60, 10, false}, // 60 > 54: a tight new block
        {54, 54, true},  // the largest block that is kept
        {10, 10, true},
        {9, 10, false}, // too small
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.capacity);
        CVTString s("x");
        s.reserve(c.capacity);
        ASSERT_EQ(s.capacity(), c.capacity);
        const char* before = s.c_str();
        s.assign("0123456789", 10);
        EXPECT_EQ(s.capacity(), c.expectedCapacity);
        EXPECT_EQ(s.c_str() == before, c.sameBlock);
        EXPECT_STREQ(s.c_str(), "0123456789");
    }
}

TEST(VTString, AssigningEmptyTextToABigBlockGivesTheEmptyBlock) {
    CVTString s;
    s.reserve(100);
    s = "";
    EXPECT_EQ(s.capacity(), 0u);
    EXPECT_EQ(s.c_str(), CVTString().c_str());
}

TEST(VTString, AppendGrowsToNeededLengthPlusOldCapacity) {
    CVTString s;
    s.append("abcde", 5); // 0 < 5: 5 + 0
    EXPECT_EQ(s.capacity(), 5u);
    s.append("fgh", 3); // 5 < 8: 8 + 5
    EXPECT_EQ(s.capacity(), 13u);
    s.append("ijklm", 5); // 13 fits
    EXPECT_EQ(s.capacity(), 13u);
    s.append("n", 1); // 13 < 14: 14 + 13
    EXPECT_EQ(s.capacity(), 27u);
    EXPECT_STREQ(s.c_str(), "abcdefghijklmn");
    EXPECT_EQ(s.length(), 14u);
}

TEST(VTString, TextFromTheStringItselfSurvivesReallocation) {
    CVTString s("abc");
    s += s; // grows: the old block is read after the new one is made
    EXPECT_STREQ(s.c_str(), "abcabc");
    s.assign(s.c_str() + 2, 3); // kept block, overlapping bytes
    EXPECT_STREQ(s.c_str(), "cab");
    s.reserve(64);
    s.assign(s.c_str() + 1, 1); // 64 > 27: new block from the old one's bytes
    EXPECT_STREQ(s.c_str(), "a");
}

TEST(VTString, ZeroBytesCountButCTextEndsAtTheFirst) {
    const CVTString withZero("a\0b", 3);
    EXPECT_EQ(withZero.length(), 3u);
    EXPECT_EQ(CVTString("a\0b").length(), 1u);
    EXPECT_FALSE(withZero == CVTString("a"));
    EXPECT_TRUE(withZero == "a"); // a C-text comparison stops at the terminator
}

TEST(VTString, Find) {
    struct Case {
        const char* text;
        char c;
        unsigned start;
        unsigned expected;
    };
    const Case cases[] = {
        {"NeL_Data/built_in/Piano/Piano_060_C5.mp3", '.', 1, 36},
        {".hidden.ogg", '.', 1, 7}, // the search from 1 skips a leading dot
        {".hidden.ogg", '.', 0, 0},
        {"abc", 'c', 2, 2},
        {"abc", 'a', 3, CVTString::npos}, // start at the length
        {"abc", 'a', 99, CVTString::npos},
        {"abc", 'x', 0, CVTString::npos},
        {"", 'a', 0, CVTString::npos},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " from " + std::to_string(c.start));
        EXPECT_EQ(CVTString(c.text).find(c.c, c.start), c.expected);
    }
}

TEST(VTString, SwapAndSetSize) {
    CVTString a("first");
    CVTString b("second");
    a.swap(b);
    EXPECT_STREQ(a.c_str(), "second");
    EXPECT_STREQ(b.c_str(), "first");
    a.set_size(3);
    EXPECT_STREQ(a.c_str(), "sec");
    EXPECT_EQ(a.length(), 3u);
}

TEST(VTString, ComparisonAndJoining) {
    const CVTString a("abc");
    EXPECT_TRUE(a == CVTString("abc"));
    EXPECT_TRUE(a == "abc");
    EXPECT_TRUE("abc" == a);
    EXPECT_TRUE(a != "abd");
    EXPECT_TRUE(CVTString("ab") < a);
    EXPECT_FALSE(a < CVTString("ab"));
    EXPECT_TRUE(CVTString("\x7F") < CVTString("\x80")); // bytes compare unsigned
    EXPECT_STREQ((a + CVTString("de")).c_str(), "abcde");
    EXPECT_STREQ((a + "de").c_str(), "abcde");
    EXPECT_STREQ(("p" + a).c_str(), "pabc");
    const CVTString copy(a);
    EXPECT_NE(copy.c_str(), a.c_str());
    EXPECT_TRUE(copy == a);
}

} // namespace
