// CVTFILE: loading through the resource root, seek bounds, and reads that never pass the loaded bytes.
// Files are written into a temporary resource root by each test.
#include "NeL/VTFile.h"

#include "NeLTestSupport.h"

#include <gtest/gtest.h>

namespace {

using nel_test::TempRoot;

TEST(VTFile, MissingOrEmptyFilesGiveNoHandle) {
    TempRoot root;
    root.write("empty.bin", std::string());
    EXPECT_EQ(CVTFILE::fopen("missing.bin", "rb"), nullptr);
    EXPECT_EQ(CVTFILE::fopen("empty.bin", "rb"), nullptr);
    EXPECT_EQ(CVTFILE::fclose(nullptr), 1);
}

TEST(VTFile, SeekStaysWithinTheFile) {
    TempRoot root;
    root.write("five.bin", "01234");
    struct Case {
        long offset;
        int whence;
        int result;
        long position; // from position 2
    };
    const Case cases[] = {
        {0, 2, 1, 5},                                             // the end itself: ftell gives the size
        {1, 2, 0, 2},                                             // past the end
        {-5, 2, 1, 0},                                            // the start, from the end
        {-6, 2, 0, 2},                                            // before the start
        {3, 1, 1, 5},                                             // from the position
        {-3, 1, 0, 2}, {4, 0, 1, 4}, {-1, 0, 0, 2}, {0, 7, 0, 2}, // no such whence
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "offset " << c.offset << " whence " << c.whence);
        CVTFILE::CVTF* f = CVTFILE::fopen("five.bin", "rb");
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(CVTFILE::fseek(f, 2, 0), 1);
        EXPECT_EQ(CVTFILE::fseek(f, c.offset, c.whence), c.result);
        EXPECT_EQ(CVTFILE::ftell(f), c.position);
        CVTFILE::fclose(f);
    }
}

TEST(VTFile, ReadCopiesAllOrNothing) {
    TempRoot root;
    root.write("five.bin", "01234");
    CVTFILE::CVTF* f = CVTFILE::fopen("five.bin", "rb");
    ASSERT_NE(f, nullptr);
    char buffer[8] = "-------";
    EXPECT_EQ(CVTFILE::fread(buffer, 2, 1, f), 1u);
    EXPECT_EQ(std::string(buffer, 2), "01");
    EXPECT_EQ(CVTFILE::fread(buffer, 1, 2, f), 2u); // size × count bytes
    EXPECT_EQ(std::string(buffer, 2), "23");
    EXPECT_EQ(CVTFILE::ferror(f), 0);

    char untouched[4] = "xyz";
    EXPECT_EQ(CVTFILE::fread(untouched, 2, 1, f), 0u); // one byte left
    EXPECT_STREQ(untouched, "xyz");
    EXPECT_EQ(CVTFILE::ftell(f), 4);
    EXPECT_EQ(CVTFILE::ferror(f), 1);
    EXPECT_EQ(CVTFILE::fread(untouched, 1, 1, f), 0u); // a failed handle reads nothing more
    EXPECT_STREQ(untouched, "xyz");
    CVTFILE::fclose(f);
}

TEST(VTFile, HandleReadsTheWholeFileOnce) {
    TempRoot root;
    root.write("data.bin", "abc");
    CVTFILE::CVTF f("data.bin", "rb");
    ASSERT_TRUE(f.loaded_());
    EXPECT_EQ(f.size_(), 3u);
    root.write("data.bin", "changed"); // reads come from the copy in memory
    char buffer[3];
    EXPECT_TRUE(f.read_(buffer, 3));
    EXPECT_EQ(std::string(buffer, 3), "abc");
    f.close_();
    f.close_(); // twice is harmless
    EXPECT_FALSE(f.loaded_());
    EXPECT_FALSE(f.read_(buffer, 1));
}

} // namespace
