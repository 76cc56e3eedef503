// Writes that replace a file whole or not at all, and whole-file reads that say why they failed: a save
// that cannot complete must leave the previous file exactly as it was, and no temporary behind.
#include "engine/base/files.h"
#include "tests/support/test_backend.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <linux/fs.h>
#include <optional>
#include <string>
#include <sys/ioctl.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace vk {
namespace {

using Bytes = std::vector<unsigned char>;
namespace fs = std::filesystem;

class FilesTest : public ::testing::Test {
protected:
    FilesTest() {
        std::string pattern = (fs::temp_directory_path() / "vk-files-XXXXXX").string();
        if (!mkdtemp(pattern.data())) ADD_FAILURE() << "cannot make a temporary folder";
        dir = pattern;
    }
    ~FilesTest() override {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    std::string path(const std::string& name) const { return (dir / name).string(); }
    static Bytes read(const std::string& p) {
        std::ifstream in(p, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    static void write(const std::string& p, const std::string& text) {
        std::ofstream(p, std::ios::binary) << text;
    }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& entry : fs::directory_iterator(dir))
            out.push_back(entry.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }

    fs::path dir;
    testing::LogCapture log;
};

// Holds a file immutable (even root cannot rename over it) while alive; ok() is false where the file
// system or the process's rights do not allow it.
class Immutable {
public:
    explicit Immutable(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY)) {
        ok_ = fd_ >= 0 && ::ioctl(fd_, FS_IOC_GETFLAGS, &flags_) == 0 && set(flags_ | FS_IMMUTABLE_FL);
    }
    ~Immutable() {
        if (ok_) set(flags_);
        if (fd_ >= 0) ::close(fd_);
    }
    Immutable(const Immutable&) = delete;
    Immutable& operator=(const Immutable&) = delete;
    bool ok() const { return ok_; }

private:
    bool set(int flags) { return ::ioctl(fd_, FS_IOC_SETFLAGS, &flags) == 0; }
    int fd_;
    int flags_ = 0;
    bool ok_ = false;
};

TEST_F(FilesTest, WriteAtomicCreatesAndReplacesWhole) {
    const std::string record = path("record.dat");
    ASSERT_TRUE(Files::writeAtomic(record, "first version, longer than the next"));
    EXPECT_EQ(read(record), Bytes(std::begin("first version, longer than the next"),
                                  std::end("first version, longer than the next") - 1));
    const Bytes second = {0, 1, 2, 0xFF, 0};
    ASSERT_TRUE(Files::writeAtomic(record, second));
    EXPECT_EQ(read(record), second);
    EXPECT_EQ(names(), std::vector<std::string>{"record.dat"});
    EXPECT_TRUE(log.lines().empty());
}

// Each way a save can fail part way: the old file stays byte for byte, the temporary goes, one line says
// which file was not saved and at which step.
TEST_F(FilesTest, WriteAtomicThatCannotCompleteKeepsTheOldFile) {
    enum class Failure { FullDisk, NoTemporary, RenameRefused };
    struct Case {
        const char* name;
        Failure failure;
        const char* step;
    };
    const Case cases[] = {
        {"full disk", Failure::FullDisk, "write"},
        {"temporary's name taken by a folder", Failure::NoTemporary, "create"},
        {"rename refused over an immutable file", Failure::RenameRefused, "rename"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string record = path(std::string("record-") + c.step + ".dat");
        const std::string temp = Files::tempPathFor(record);
        write(record, "old");
        std::optional<Immutable> hold;
        std::error_code ec;
        switch (c.failure) {
        case Failure::FullDisk:
            fs::create_symlink("/dev/full", temp, ec);
            break;
        case Failure::NoTemporary:
            fs::create_directories(temp + "/in-use", ec);
            break;
        case Failure::RenameRefused:
            hold.emplace(record);
            if (!hold->ok()) ec = std::make_error_code(std::errc::operation_not_permitted);
            break;
        }
        if (ec) {
            std::cout << "skipped (" << c.name << "): cannot be arranged here: " << ec.message() << "\n";
            continue;
        }
        log.clear();
        EXPECT_FALSE(Files::writeAtomic(record, "new"));
        hold.reset();
        EXPECT_EQ(read(record), (Bytes{'o', 'l', 'd'}));
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_NE(log.lines()[0].find(record), std::string::npos) << log.lines()[0];
        EXPECT_NE(log.lines()[0].find(c.step), std::string::npos) << log.lines()[0];
        if (c.failure != Failure::NoTemporary) {
            EXPECT_FALSE(fs::exists(fs::symlink_status(temp))) << "the temporary is removed";
        }
    }
}

// A failed rename where no immutable file can be had: the record's name is taken by a folder.
TEST_F(FilesTest, WriteAtomicOverAFolderFailsAtTheRenameAndLeavesNoTemporary) {
    const std::string record = path("record.dat");
    fs::create_directories(record + "/kept");
    EXPECT_FALSE(Files::writeAtomic(record, "new"));
    EXPECT_TRUE(fs::is_directory(record + "/kept"));
    EXPECT_EQ(names(), std::vector<std::string>{"record.dat"});
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("rename"), std::string::npos) << log.lines()[0];
}

// A new file never replaces anything: whatever holds a name (a file, a folder, a link to nothing) moves
// the write to the next, and when all are taken nothing is written.
TEST_F(FilesTest, WriteNewTakesTheFirstFreeNameAndNeverReplaces) {
    const auto name = [&](int n) { return path("play-" + std::to_string(n) + ".txt"); };
    EXPECT_EQ(Files::writeNew(name, 3, "one"), name(1));
    fs::create_symlink("nowhere", name(2));
    fs::create_directory(name(3));
    EXPECT_EQ(Files::writeNew(name, 4, "two"), name(4));
    EXPECT_EQ(read(name(1)), (Bytes{'o', 'n', 'e'}));
    EXPECT_EQ(read(name(4)), (Bytes{'t', 'w', 'o'}));
    EXPECT_TRUE(fs::is_symlink(name(2)));
    EXPECT_TRUE(log.lines().empty());

    const std::vector<std::string> before = names();
    EXPECT_EQ(Files::writeNew(name, 4, "three"), "");
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("taken"), std::string::npos) << log.lines()[0];
    EXPECT_EQ(names(), before) << "nothing written, no temporary left";
    EXPECT_EQ(read(name(4)), (Bytes{'t', 'w', 'o'}));

    log.clear();
    EXPECT_EQ(Files::writeNew([&](int) { return path("missing/play.txt"); }, 2, "four"), "");
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("create"), std::string::npos) << log.lines()[0];
    EXPECT_EQ(names(), before);
}

// Relative folders are made absolute at once, from the working folder of that moment.
TEST_F(FilesTest, RelativeFoldersAreTakenFromTheWorkingFolder) {
    Files& files = Files::shared();
    const std::string root = files.resourceRoot();
    const fs::path working = fs::current_path();
    fs::current_path(dir);
    files.setResourceRoot("res/./art");
    files.setWritableDir("data");
    const std::string writable = files.writableDir();
    fs::current_path(working);
    EXPECT_EQ(files.resourceRoot(), (dir / "res/art/").string());
    EXPECT_EQ(writable, (dir / "data/").string());
    EXPECT_TRUE(fs::is_directory(dir / "data"));
    files.setResourceRoot("/abs/root");
    EXPECT_EQ(files.resourceRoot(), "/abs/root/");
    files.setResourceRoot(root);
    files.setWritableDir("");
}

// A save that fails on every frame (a knob dragged while the save cannot be made) logs its cause once,
// then at most once a minute of the engine's clock with how often it came meanwhile; another file's
// failure is another cause, logged at once.
TEST_F(FilesTest, ASaveFailingEveryFrameIsLoggedOnceAMinute) {
    testing::TestEngine engine;
    const auto blocked = [&](const std::string& name) {
        const std::string record = path(name);
        fs::create_directories(Files::tempPathFor(record) + "/in-use"); // every write fails the same way
        return record;
    };
    const std::string record = blocked("record.dat"), settings = blocked("settings.ini");
    const Bytes bytes = {1, 2, 3};
    const auto drag = [&](const std::string& file, int frames) {
        for (int i = 0; i < frames; ++i) {
            Files::shared().writeAtFrameEnd(file, bytes);
            engine.frames(1);
        }
    };
    drag(record, 322);
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.count("cannot save " + record), 1u);
    drag(settings, 1);
    EXPECT_EQ(log.count("cannot save " + settings), 1u) << "a new cause is logged at once";

    engine.backend().advance(60.0 - 322 / 60.0 - 2 / 60.0);
    drag(record, 1);
    EXPECT_EQ(log.count("cannot save " + record), 1u) << "not yet a minute";
    engine.backend().advance(1.0);
    drag(record, 2);
    ASSERT_EQ(log.count("cannot save " + record), 2u);
    EXPECT_EQ(log.count("and 322 more times"), 1u) << log.lines().back();
    EXPECT_EQ(log.lines().size(), 3u);
}

// Writes put off to the frame's end: the frame's last bytes land once, as the director ends the frame; a
// direct write in between is newer and takes their place.
TEST_F(FilesTest, FrameEndWritesLandAsTheFrameEndsWithTheLastBytes) {
    testing::TestEngine engine;
    const std::string record = path("record.dat");
    const auto later = [&](const std::string& text) {
        Files::shared().writeAtFrameEnd(record, Bytes(text.begin(), text.end()));
    };
    later("one");
    later("two");
    EXPECT_FALSE(fs::exists(record)) << "nothing is written before the frame ends";
    engine.frames(1);
    EXPECT_EQ(read(record), (Bytes{'t', 'w', 'o'}));

    later("three");
    ASSERT_TRUE(Files::writeAtomic(record, "four"));
    engine.frames(1);
    EXPECT_EQ(read(record), (Bytes{'f', 'o', 'u', 'r'}));
    EXPECT_EQ(names(), std::vector<std::string>{"record.dat"});
    EXPECT_TRUE(log.lines().empty());
}

// A write cut short leaves its temporary; the next start removes it with one line, and says nothing where
// there is none, even where nothing could be removed (a folder that cannot be changed: here one whose
// path runs through a file, which stops root too).
TEST_F(FilesTest, TemporariesOfWritesCutShortAreRemovedAndOnlyTheyAreReported) {
    const std::string record = path("record.dat");
    write(Files::tempPathFor(record), "par");
    EXPECT_TRUE(Files::removeUnfinishedWrite(record));
    EXPECT_EQ(log.count("record.dat.tmp"), 1u);
    EXPECT_TRUE(names().empty());

    log.clear();
    write(path("file"), "x");
    EXPECT_FALSE(Files::removeUnfinishedWrite(record));
    EXPECT_FALSE(Files::removeUnfinishedWrite(path("file") + "/record.dat"));
    EXPECT_TRUE(log.lines().empty()) << log.lines().front();

    // One that is there but cannot go is named.
    fs::create_directories(Files::tempPathFor(record) + "/in-use");
    EXPECT_FALSE(Files::removeUnfinishedWrite(record));
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("cannot remove"), std::string::npos) << log.lines()[0];
}

// A folder of files each written whole or not at all: every temporary goes, in one line, and the files
// stay.
TEST_F(FilesTest, AFoldersTemporariesAreRemovedInOneLine) {
    fs::create_directories(dir / "replays");
    for (const char* name : {"a-1.txt.tmp", "b-2.txt.Xy12Zq.tmp", "kept.txt", "kept.tmp.txt"})
        write((dir / "replays" / name).string(), "x");
    EXPECT_EQ(Files::removeUnfinishedWrites((dir / "replays").string()), 2u);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("2 temporaries"), std::string::npos) << log.lines()[0];
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(dir / "replays"))
        left.push_back(entry.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"kept.tmp.txt", "kept.txt"}));

    log.clear();
    EXPECT_EQ(Files::removeUnfinishedWrites((dir / "replays").string()), 0u);
    EXPECT_EQ(Files::removeUnfinishedWrites(path("missing")), 0u);
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(FilesTest, ReadWholeSaysWhyAndLeavesTheBytesOnFailure) {
    const std::string file = path("f.bin");
    write(file, std::string("a\0b", 3));
    Bytes bytes = {9};
    std::string why;
    ASSERT_TRUE(Files::shared().readWhole(file, bytes, why));
    EXPECT_EQ(bytes, (Bytes{'a', 0, 'b'}));

    bytes = {9};
    for (const std::string& bad : {path("missing"), dir.string()}) {
        SCOPED_TRACE(bad);
        why.clear();
        EXPECT_FALSE(Files::shared().readWhole(bad, bytes, why));
        EXPECT_FALSE(why.empty());
        EXPECT_EQ(bytes, Bytes{9});
    }
}

} // namespace
} // namespace vk
