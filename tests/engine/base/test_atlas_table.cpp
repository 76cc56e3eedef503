// Frame tables: the text format, the lookups the play scene makes, a refusal of every malformed line
// with its number, any bytes read safely, and the one log line a missing or damaged file gives.
#include "engine/base/atlas_table.h"
#include "engine/base/files.h"
#include "tests/support/test_backend.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <unistd.h>

namespace vk::test {
namespace {

namespace fs = std::filesystem;

TEST(AtlasTable, ReadsTablesWithCommentsBlankLinesAndCrlf) {
    const std::string text = "# a comment line\r\n"
                             "\n"
                             "note 0 image/a.png 0 323 46 46\r\n"
                             "  ui\t28 image/a.png 0 0 99 99   # a comment after the frame\n"
                             "note 2 image/b.png 10 20 30 40\n"
                             "note 40 image/a.png 0 0 0 0"; // the last line needs no line end
    std::string error = "stale";
    // The error starts out as "stale" to show that a successful parse clears it.
    const AtlasTable t = AtlasTable::parse(text, &error);
    EXPECT_EQ(error, "");
    EXPECT_EQ(t.tables(), (std::vector<std::string>{"note", "ui"}));
    // The count is the highest frame number plus one, not the number of lines: frames 0, 2 and 40
    // give 41. A loop up to the count therefore meets gaps.
    EXPECT_EQ(t.count("note"), 41);
    EXPECT_EQ(t.count("ui"), 29);
    EXPECT_EQ(t.count("none"), 0);
    EXPECT_EQ(t.frame("note", 0).image, "image/a.png");
    EXPECT_EQ(t.rect("note", 0), Rect(0, 323, 46, 46));
    EXPECT_EQ(t.rect("ui", 28), Rect(0, 0, 99, 99));
    // The image belongs to the frame, not to the table, so one table can draw on several images.
    EXPECT_EQ(t.frame("note", 2).image, "image/b.png");
    EXPECT_TRUE(t.frame("note", 40).defined()) << "a frame may be empty on purpose";
    EXPECT_TRUE(t.rect("note", 40).empty());
    // Frames that are not there: a gap, past the end, negative, an unknown table.
    for (auto [table, index] : {std::pair{"note", 1}, {"note", 41}, {"note", -1}, {"ui", 0}, {"none", 0}}) {
        // Asking for a frame that is not there is allowed and gives an undefined frame with an
        // empty rectangle. Since note 40 has an empty rectangle too, defined() is what tells the
        // two apart.
        EXPECT_FALSE(t.frame(table, index).defined()) << table << " " << index;
        EXPECT_TRUE(t.rect(table, index).empty()) << table << " " << index;
    }
}

// An empty table can mean a refused file or one with nothing in it; the error text is how a caller
// tells them apart.
TEST(AtlasTable, OnlyCommentsIsAnEmptyTableWithoutError) {
    std::string error;
    EXPECT_TRUE(AtlasTable::parse("# nothing\n\n   \n", &error).empty());
    EXPECT_EQ(error, "");
}

TEST(AtlasTable, AMalformedLineEmptiesTheWholeTableAndIsNamed) {
    const std::string good = "note 0 image/a.png 0 0 10 10\n";
    struct Case {
        const char* what;
        std::string line;
    };
    // Most lines break one rule and are otherwise valid. In the rectangle case the sum is at
    // fault: 16000 + 1000 puts the right edge at 17000. The NUL case passes its length, 29,
    // because a plain literal would end at the NUL.
    const Case cases[] = {
        {"too few fields", "note 1 image/a.png 0 0 10"},
        {"too many fields", "note 1 image/a.png 0 0 10 10 10"},
        {"a word for a number", "note one image/a.png 0 0 10 10"},
        {"a negative number", "note 1 image/a.png -4 0 10 10"},
        {"a sign", "note 1 image/a.png +4 0 10 10"},
        {"a fraction", "note 1 image/a.png 4.5 0 10 10"},
        {"a number with trailing letters", "note 1 image/a.png 4px 0 10 10"},
        {"hexadecimal", "note 1 image/a.png 0x10 0 10 10"},
        {"a number past int", "note 1 image/a.png 99999999999999999999 0 10 10"},
        {"a frame number past the limit", "note 1024 image/a.png 0 0 10 10"},
        {"a coordinate past the limit", "note 1 image/a.png 16385 0 10 10"},
        {"a rectangle reaching past the limit", "note 1 image/a.png 16000 0 1000 10"},
        {"the same frame twice", "note 0 image/b.png 0 0 10 10"},
        {"a table name with a dot", "no.te 1 image/a.png 0 0 10 10"},
        {"a control byte in the path", std::string("note 1 image/a\x01.png 0 0 10 10")},
        {"a NUL in the path", std::string("note 1 image/a\0.png 0 0 10 10", 29)},
        {"a byte above ASCII in the path", "note 1 image/\xc3\xa9.png 0 0 10 10"},
        {"a path too long", "note 1 " + std::string(300, 'a') + " 0 0 10 10"},
        {"a table name too long", std::string(65, 'n') + " 1 image/a.png 0 0 10 10"},
    };
    for (const Case& c : cases) {
        std::string error;
        const AtlasTable t = AtlasTable::parse(good + "\n" + c.line + "\n" + good, &error);
        EXPECT_TRUE(t.empty()) << c.what;
        EXPECT_EQ(error.rfind("line 3: ", 0), 0u) << c.what << ": " << error;
    }
}

// Valid files cut at every byte and with bytes changed at random (a fixed seed): each gives either a
// table whose frames are all within the limits, or an empty one with a reason.
TEST(AtlasTable, AnyBytesGiveATableWithinTheLimitsOrAReason) {
    const std::string valid = "note 0 image/bg_note.png 0 323 46 46\n"
                              "note 47 image/bg_note.png 296 175 44 58\r\n"
                              "# comment\n"
                              "ui 63 image/bg_note.png 0 447 40 16\n";
    // The standard fixes this generator's sequence, so a failing round comes back the same on
    // every run.
    std::mt19937 random(7);
    // Either outcome is accepted, but not a mix: with an error set the table must be empty, and
    // without one every frame is checked. The return leaves just this call.
    auto check = [](const std::string& bytes) {
        std::string error;
        const AtlasTable t = AtlasTable::parse(bytes, &error);
        if (!error.empty()) {
            EXPECT_TRUE(t.empty());
            return;
        }
        for (const std::string& name : t.tables()) {
            EXPECT_LE(t.count(name), AtlasTable::kMaxFrames);
            for (int i = 0; i < t.count(name); ++i) {
                // The loop runs over gaps too, so the rectangle given for a missing frame has to
                // be within the limits as well.
                const Rect r = t.rect(name, i);
                EXPECT_GE(r.minX(), 0);
                EXPECT_GE(r.minY(), 0);
                EXPECT_LE(r.maxX(), float(AtlasTable::kMaxCoordinate));
                EXPECT_LE(r.maxY(), float(AtlasTable::kMaxCoordinate));
            }
        }
    };
    // Runs from the empty text to the whole file. A cut need not be an error: a first line ending
    // in "46 4" is still a valid frame, with height 4.
    for (size_t cut = 0; cut <= valid.size(); ++cut)
        check(valid.substr(0, cut));
    for (int round = 0; round < 2000; ++round) {
        std::string bytes = valid;
        // The bound is drawn again at each check and lies between 1 and 4, so a round writes one
        // to four bytes. They may fall on the same place.
        for (int k = 0; k < 1 + int(random() % 4); ++k)
            bytes[random() % bytes.size()] = char(random() % 256);
        check(bytes);
    }
}

// Points the shared Files object at a scratch folder for one test. That object outlives the test,
// so the old root is saved first and put back afterwards; otherwise later tests would read from a
// deleted folder.
class AtlasTableFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs running at the same time out of each other's folder.
        root = fs::temp_directory_path() / ("vk-atlas-test-" + std::to_string(getpid()));
        fs::create_directories(root / "image");
        savedRoot = Files::shared().resourceRoot();
        Files::shared().setResourceRoot(root.string());
    }
    void TearDown() override {
        Files::shared().setResourceRoot(savedRoot);
        fs::remove_all(root);
    }
    void write(const std::string& text) {
        // The stream is a temporary and closes at the end of the statement, so the text is in the
        // file before load reads it. Binary mode keeps line ends as given.
        std::ofstream(root / "image/frames.txt", std::ios::binary) << text;
    }

    fs::path root;
    std::string savedRoot;
};

TEST_F(AtlasTableFileTest, AMissingOrDamagedFileLogsOneLineAndGivesNoFrames) {
    struct Case {
        const char* what;
        const char* text; // null: no file
        const char* logged;
    };
    // A missing file and one of zero bytes must log the same message, while a file with just a
    // comment is read and reported as holding no frames.
    const Case cases[] = {
        {"missing", nullptr, "cannot read frame table image/frames.txt"},
        {"empty", "", "cannot read frame table image/frames.txt"},
        {"no frames", "# only a comment\n", "frame table image/frames.txt holds no frames"},
        {"damaged", "note 0 image/a.png 0 0 10 10\nnote 1 image/a.png 0 0 ten 10\n",
         "damaged frame table image/frames.txt, line 2: "},
    };
    for (const Case& c : cases) {
        // Clears what the case before wrote, so that a null text really means no file. Removing a
        // file that is not there is no error.
        fs::remove(root / "image/frames.txt");
        if (c.text) write(c.text);
        // A new capture for each case, so the count of one line below is that case's own.
        testing::LogCapture log;
        EXPECT_TRUE(AtlasTable::load("image/frames.txt").empty()) << c.what;
        ASSERT_EQ(log.lines().size(), 1u) << c.what;
        EXPECT_EQ(log.lines()[0].rfind(c.logged, 0), 0u) << c.what << ": " << log.lines()[0];
    }
}

TEST_F(AtlasTableFileTest, AGoodFileLoadsWithoutALogLine) {
    write("note 3 image/a.png 1 2 3 4\n");
    testing::LogCapture log;
    const AtlasTable t = AtlasTable::load("image/frames.txt");
    EXPECT_EQ(t.rect("note", 3), Rect(1, 2, 3, 4));
    EXPECT_TRUE(log.lines().empty());
}

} // namespace
} // namespace vk::test
