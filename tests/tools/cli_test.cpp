// The vkchart program as the pipeline and a player use it: exit statuses and one-line messages, the music
// render, check on a complete resources tree and on one broken way at a time, and import of a new song.
#include "music_render.h"
#include "output_file.h"
#include "tool_test_support.h"

#include "NeL/NoteName.h"
#include "NeL/PlayRules.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <random>

namespace {

namespace fs = std::filesystem;
using testing::HasSubstr;
using tool_test::fixture;
using tool_test::RunResult;
using tool_test::runVkchart;

// Byte offsets in golden.nat: "golden" list name (7), chart count (1), "golden" chart name (7), seven
// header numbers of 4 bytes, "golden.ogg" (11), sample count (1), event count (4), then 9 bytes an event.
constexpr std::size_t kLaneCountAt = 15 + 6 * 4;
// The parts add up to 59, so event n starts at byte 59 + 9n: event 7, for example, at 122. The sum
// holds only while the golden fixture keeps its names and music name at their present lengths.
constexpr std::size_t kFirstEventAt = 15 + 7 * 4 + 11 + 1 + 4;
// The tests rely on two places inside an event: the bar number in its first four bytes, low byte
// first, and the note type in its last byte, at offset 8.
constexpr std::size_t kEventBytes = 9;

// An output written again with the same bytes keeps its time, so the build's later steps that read it
// (the music of a song whose split did not change) are not run again; other bytes replace it.
TEST(OutputFile, SameBytesKeepTheFileAndItsTime) {
    const vkchart::TemporaryFolder folder;
    const std::string path = folder.file("song.accompaniment.mid");
    vkchart::writeFileAtomically(path, std::string("MThd one"));
    // The time is set back an hour so that a second write shows. Two writes made close together
    // could get equal times, and the check below would then pass even for a file that had been
    // replaced.
    const auto old = fs::last_write_time(path) - std::chrono::hours(1);
    fs::last_write_time(path, old);
    vkchart::writeFileAtomically(path, std::string("MThd one"));
    EXPECT_EQ(fs::last_write_time(path), old);
    vkchart::writeFileAtomically(path, std::string("MThd two"));
    EXPECT_NE(fs::last_write_time(path), old);
    EXPECT_EQ(tool_test::readText(path), "MThd two");
    // A default directory_iterator is the end, so the distance is the number of entries in the
    // folder. The one allowed is the song itself.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 1)
        << "no temporary left";
}

TEST(Cli, UsageErrorsExitWithStatus2) {
    const vkchart::TemporaryFolder folder;
    // Each line is wrong in its arguments alone, and the MIDI file it names is one that other
    // tests build from. Status 2 therefore has to come from reading the command line, not from
    // reading input.
    const std::vector<std::vector<std::string>> lines = {
        {},
        {"unknown"},
        {"build", fixture("golden.mid"), "-o", folder.file("x.nat")}, // no --name
        {"build", fixture("golden.mid"), "--name", "x", "-o", folder.file("x.nat"), "--lanes", "9"},
        {"build", fixture("golden.mid"), "--name", "x", "--colour", "red"},
        {"dump"},
        {"import", fixture("golden.mid"), "--name", "x", "--resources", folder.path()}, // no --track
    };
    for (const auto& line : lines) {
        const RunResult run = runVkchart(line);
        EXPECT_EQ(run.status, 2) << testing::PrintToString(line) << run.err;
        EXPECT_FALSE(fs::exists(folder.file("x.nat")));
    }
}

TEST(Cli, BadInputGivesOneLineAndStatus1) {
    const vkchart::TemporaryFolder folder;
    // A valid MIDI header: length 6, format 1, nine tracks, 1 * 256 + 224 = 480 pulses a quarter.
    // The file then stops two letters into the first track's tag, so the header reads well and the
    // tracks are missing.
    tool_test::writeBytes(folder.file("bad.mid"),
                          {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 9, 1, 224, 'M', 'T'});
    auto golden = tool_test::readBytes(fixture("golden.nat"));
    // Half the file still holds the names, header and event count. With 42 events the events run
    // from byte 59 to 59 + 42 * 9 = 437, so the cut falls among them and the count promises more
    // than is there.
    golden.resize(golden.size() / 2);
    tool_test::writeBytes(folder.file("cut.nat"), golden);
    // Each case pairs a well-formed command line with a piece of the message it must give. The
    // fixture set-up builds the same golden.mid without --onset-delay and succeeds, so in that
    // case it is the delay of 0 that is refused.
    const struct {
        std::vector<std::string> line;
        const char* message;
    } cases[] = {
        {{"build", folder.file("bad.mid"), "--name", "x", "-o", folder.file("x.nat")},
         "not a readable MIDI file"},
        {{"build", folder.file("none.mid"), "--name", "x", "-o", folder.file("x.nat")}, "cannot open"},
        {{"build", fixture("golden.mid"), "--name", "../x", "-o", folder.file("x.nat")}, "not a plain name"},
        {{"build", fixture("golden.mid"), "--name", "x", "--onset-delay", "0", "-o", folder.file("x.nat")},
         "off the tick grid"},
        {{"dump", folder.file("cut.nat")}, "ends before its counts say"},
        {{"render", folder.file("cut.nat"), "-o", folder.file("x.png")}, "not a readable record file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.line));
        const RunResult run = runVkchart(c.line);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(tool_test::lineCount(run.err), 1) << run.err;
        EXPECT_THAT(run.err, HasSubstr(c.message));
        // Both possible outputs are looked for after every case, since some lines write x.nat and
        // one writes x.png. A refused command must not leave a partial result behind.
        EXPECT_FALSE(fs::exists(folder.file("x.nat")));
        EXPECT_FALSE(fs::exists(folder.file("x.png")));
    }
}

// Damaged record files that still load (the loader only checks that the counts fit the bytes): dump shows
// them, render and check refuse them with a message, and nothing ever stops on a signal.
TEST(Cli, DamagedRecordFilesNeverStopTheProgram) {
    const vkchart::TemporaryFolder folder;
    const std::vector<unsigned char> good = tool_test::readBytes(fixture("golden.nat"));
    // The C++ standard fixes the numbers mt19937 gives for a seed, but not those of its
    // distributions. Taking remainders below instead of using a distribution keeps the variants
    // equal on every standard library too.
    std::mt19937 random(1977); // fixed seed: the same variants every run
    for (int variant = 0; variant < 60; ++variant) {
        std::vector<unsigned char> bytes = good;
        // One to five writes: variant 7 gets 1 + 7 % 5 = 3. Two writes may hit the same place or
        // put back the value already there, so a variant can differ in fewer bytes than that.
        for (int k = 0; k < 1 + variant % 5; ++k)
            bytes[random() % bytes.size()] = static_cast<unsigned char>(random());
        // Every fourth variant, 15 of the 60, is also cut to a random length from 0 to one byte
        // less than the whole, so an empty file is possible. The cut comes after the writes
        // because they take a remainder by the size, which must not be 0.
        if (variant % 4 == 0) bytes.resize(random() % bytes.size());
        const std::string path = folder.file("variant.nat");
        tool_test::writeBytes(path, bytes);
        for (const std::vector<std::string>& line :
             {std::vector<std::string>{"dump", path}, {"render", path, "-o", folder.file("variant.png")}}) {
            const RunResult run = runVkchart(line);
            // Either status will do, because a changed byte may still leave a valid chart. A 2
            // fails the test as well: it would mean the command line was wrong and the file was
            // never tried.
            EXPECT_TRUE(run.status == 0 || run.status == 1)
                << line[0] << " variant " << variant << ": " << run.status;
            EXPECT_LE(tool_test::lineCount(run.err), 1) << run.err;
        }
    }
    std::vector<unsigned char> farBar = good;
    // This is the highest byte of the bar number, so the bar becomes at least 0x40000000, which is
    // 1,073,741,824. The counts are untouched and the file still loads; the refusal has to come
    // from the chart's length.
    farBar[kFirstEventAt + 3] = 0x40; // the first event a billion bars in
    tool_test::writeBytes(folder.file("far.nat"), farBar);
    std::vector<unsigned char> noTempo = good;
    // Bytes 15 to 18 are the first of the seven header numbers, right after the two names and the
    // chart count.
    std::fill(noTempo.begin() + 15, noTempo.begin() + 19, 0); // bpm 0
    tool_test::writeBytes(folder.file("still.nat"), noTempo);
    const struct {
        std::vector<std::string> line;
        int status;
        const char* says;
    } cases[] = {
        {{"render", folder.file("far.nat"), "-o", folder.file("x.png")},
         1,
         "render draws charts up to 2 hours"},
        {{"render", folder.file("still.nat"), "-o", folder.file("x.png")}, 1, "bpm 0 is outside 1 to 1000"},
        {{"dump", folder.file("still.nat")}, 0, "(cannot be timed)"},
    };
    for (const auto& c : cases) {
        const RunResult run = runVkchart(c.line);
        EXPECT_EQ(run.status, c.status) << run.err;
        // The two streams are joined because the dump succeeds and puts its remark in its normal
        // output, while the refused renders report on the error stream.
        EXPECT_THAT(run.out + run.err, HasSubstr(c.says));
    }
}

// A complete resources tree for the golden song, made once with the program itself: record file, music,
// catalogue, and every piano key as a short placeholder sample.
class ResourcesTree : public testing::Test {
protected:
    // GoogleTest runs this once before the first test of the suite, which saves rendering the
    // music for every test. The steps depend on each other: split writes the MIDI file that both
    // music runs read. Tests share the result, so one that changes anything must work on
    // copyOfTree().
    static void SetUpTestSuite() {
        folder_ = new vkchart::TemporaryFolder;
        const std::string root = tree(), work = folder_->file("work");
        fs::create_directories(work);
        // ASSERT_EQ leaves only this lambda, so a failed step is reported with its command line
        // and the steps after it still run.
        auto run = [](const std::vector<std::string>& line) {
            const RunResult r = runVkchart(line);
            ASSERT_EQ(r.status, 0) << testing::PrintToString(line) << r.err;
        };
        run({"build", fixture("golden.mid"), "--name", "golden", "-o", root + "/NeL_Data/golden/golden.nat"});
        run({"split", fixture("golden.mid"), "--name", "golden", "--accompaniment", work + "/golden.mid"});
        run({"music", work + "/golden.mid", "-o", root + "/NeL_Data/golden/golden.ogg"});
        // Rendered at -30 where check expects the songs at -20 LUFS, which gives the 10.0 LU
        // difference that the quiet music case looks for.
        run({"music", work + "/golden.mid", "-o", work + "/quiet.ogg", "--loudness", "-30"});
        run({"catalogue", "--resources", root, "golden"});
        // One short note makes both the placeholder samples and a music file too short for the chart.
        tool_test::SongSketch note;
        note.tracks = {{{60, 0, 0.5}}};
        tool_test::makeSong(note, *folder_, "work/note.mid");
        run({"music", work + "/note.mid", "-o", work + "/short.ogg"});
        const std::string piano = root + "/NeL_Data/built_in/Piano/";
        fs::create_directories(piano);
        // The file name is the key's index in three digits and then its note name: index 67 gives
        // Piano_067_G5.ogg, the file that the missing sample case removes. Check looks samples up
        // by these names, so the pattern must stay the same in both places.
        for (int k = 0; k < _nel_note_name::GetCnt(); ++k) {
            char name[64];
            std::snprintf(name, sizeof name, "Piano_%03d_%s.ogg", k, _nel_note_name::GetName(k).c_str());
            fs::copy_file(work + "/short.ogg", piano + name);
        }
    }
    // The pointer is cleared so that nothing can use the deleted folder, and a repeated run of the
    // suite starts again from a new one.
    static void TearDownTestSuite() {
        delete folder_;
        folder_ = nullptr;
    }
    // Valid only between SetUpTestSuite and TearDownTestSuite, as the path comes from folder_.
    static std::string tree() { return folder_->file("resources"); }
    static std::string work(const std::string& name) { return folder_->file("work/" + name); }

    // A copy of the tree to break, in a folder of its own.
    std::string copyOfTree() {
        // The folder object is kept in copies_ so that it outlives this call. Copies made in a
        // loop all stay until the test ends.
        copies_.push_back(std::make_unique<vkchart::TemporaryFolder>());
        const std::string copy = copies_.back()->file("resources");
        fs::copy(tree(), copy, fs::copy_options::recursive);
        return copy;
    }

    // Static, so all tests of the suite share one tree. GoogleTest makes a new fixture object for
    // each test, which is why copies_ below starts empty every time.
    static vkchart::TemporaryFolder* folder_;
    std::vector<std::unique_ptr<vkchart::TemporaryFolder>> copies_;
};

vkchart::TemporaryFolder* ResourcesTree::folder_ = nullptr;

TEST_F(ResourcesTree, MusicRendersToTheSameBytesAndTheSongsLength) {
    const RunResult again = runVkchart({"music", work("golden.mid"), "-o", work("again.ogg")});
    ASSERT_EQ(again.status, 0) << again.err;
    // Equal bytes ask more than equal sound: nothing that varies between runs, such as a time or a
    // random Ogg stream serial number, may get into the file.
    EXPECT_EQ(tool_test::readBytes(work("again.ogg")),
              tool_test::readBytes(tree() + "/NeL_Data/golden/golden.ogg"));
    const vkchart::MidiSong accompaniment = vkchart::loadMidi(work("golden.mid"));
    // The latest pulse over all tracks, since the track that ends last can be any of them. It is
    // turned into seconds and then into the expected music length, which must agree within one
    // sample at 44100 Hz, about 0.02 ms.
    int last = 0;
    for (const auto& t : accompaniment.tracks)
        for (const auto& e : t.events)
            last = std::max(last, e.pulses);
    EXPECT_NEAR(vkchart::oggSeconds(work("again.ogg")),
                vkchart::musicSecondsFor(vkchart::secondsAt(accompaniment, last)), 1.0 / 44100);
}

// File names from the command line reach fluidsynth, sox and oggenc without a shell and as absolute
// paths, so a name that starts with '-' stays a file name.
TEST_F(ResourcesTree, MusicTakesFileNamesThatLookLikeOptions) {
    const vkchart::TemporaryFolder folder;
    fs::copy_file(work("golden.mid"), folder.file("-i.mid"));
    // The second argument is the folder the program runs in. Both names can then be given bare,
    // with the leading '-' that a full path would hide.
    const RunResult run = runVkchart({"music", "-i.mid", "-o", "-q.ogg"}, folder.path());
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(tool_test::readBytes(folder.file("-q.ogg")),
              tool_test::readBytes(tree() + "/NeL_Data/golden/golden.ogg"));
}

TEST_F(ResourcesTree, CheckPassesACompleteTree) {
    const RunResult run = runVkchart({"check", tree()});
    EXPECT_EQ(run.status, 0) << run.out;
    // The whole output is compared, so any extra remark fails the test too. The 42 events are
    // those of the golden fixture and change with it.
    EXPECT_EQ(run.out, "ok: 1 songs, 1 charts, 42 events\n");
}

// Changes one byte and keeps the file's length, so the counts still fit and the loader accepts the
// file. The position is checked first; a wrong offset fails the test instead of writing outside
// the buffer.
void setByte(const std::string& path, std::size_t at, unsigned char value) {
    auto bytes = tool_test::readBytes(path);
    ASSERT_LT(at, bytes.size());
    bytes[at] = value;
    tool_test::writeBytes(path, bytes);
}

TEST_F(ResourcesTree, CheckFindsEachWayATreeCanBreak) {
    const std::string record = "/NeL_Data/golden/golden.nat", music = "/NeL_Data/golden/golden.ogg";
    // Each case holds a name for the trace, the change to make, a piece of the expected report and
    // the exact number of lines printed. The count shows that one fault does not set off unrelated
    // reports; the broken chain is the one case that gives two. breakIt is a std::function because
    // some of the lambdas capture the paths above.
    const struct {
        const char* what;
        std::function<void(const std::string&)> breakIt;
        const char* line;
        int lines;
    } cases[] = {
        {"a missing sample",
         [](const std::string& r) { fs::remove(r + "/NeL_Data/built_in/Piano/Piano_067_G5.ogg"); },
         "NeL_Data/built_in/Piano/Piano_067_G5.ogg: missing (the sound of 6 events of golden)", 1},
        {"missing music", [&](const std::string& r) { fs::remove(r + music); },
         "NeL_Data/golden/golden.ogg: missing", 1},
        {"music that is no Ogg file",
         [&](const std::string& r) {
             tool_test::writeBytes(r + music, {'n', 'o'});
         },
         "NeL_Data/golden/golden.ogg: not an Ogg Vorbis file", 1},
        {"music shorter than the chart",
         [&](const std::string& r) {
             // Without overwrite_existing, copy_file reports an error when the target is already
             // there, as it is in a complete tree.
             fs::copy_file(work("short.ogg"), r + music, fs::copy_options::overwrite_existing);
         },
         "after the music", 1},
        {"music quieter than the other songs",
         [&](const std::string& r) {
             fs::copy_file(work("quiet.ogg"), r + music, fs::copy_options::overwrite_existing);
         },
         "NeL_Data/golden/golden.ogg: -30.0 LUFS integrated, 10.0 LU off the songs' -20.0 LUFS", 1},
        {"a missing record file", [&](const std::string& r) { fs::remove(r + record); },
         "cannot read the record file", 1},
        {"a record file cut short", [&](const std::string& r) { fs::resize_file(r + record, 200); },
         "ends before its counts say", 1},
        {"an empty list.xml",
         [](const std::string& r) {
             tool_test::writeBytes(r + "/NeL_Data/list.xml", std::vector<unsigned char>{});
         },
         "NeL_Data/list.xml: no songs", 1},
        {"nine lanes", [&](const std::string& r) { setByte(r + record, kLaneCountAt, 9); },
         "9 lanes, not 4 to 6", 1},
        {"events out of order",
         [&](const std::string& r) {
             auto bytes = tool_test::readBytes(r + record);
             // Swaps bytes 59 to 67 with bytes 68 to 76, the whole of events 0 and 1. Both stay
             // valid in themselves and the count stays right; only their order in time is wrong.
             std::swap_ranges(bytes.begin() + kFirstEventAt, bytes.begin() + kFirstEventAt + kEventBytes,
                              bytes.begin() + kFirstEventAt + kEventBytes);
             tool_test::writeBytes(r + record, bytes);
         },
         "event 1 comes before event 0", 1},
        {"a drag chain broken in the middle",
         [&](const std::string& r) { setByte(r + record, kFirstEventAt + 7 * kEventBytes + 8, 1); },
         "does not go on in the next event", 2},
        {"bgm.xml naming other music",
         [](const std::string& r) {
             // The attribute is the letter p followed by the chart name, its value is the music
             // file, and the element's text is the song. Here chart golden is given a file other
             // than golden.ogg.
             const std::string bgm = "<bgm><list pgolden=\"other.ogg\">golden</list></bgm>";
             tool_test::writeBytes(r + "/NeL_Data/bgm.xml", {bgm.begin(), bgm.end()});
         },
         "NeL_Data/bgm.xml: gives \"other.ogg\" as the music of chart golden of golden", 1},
        {"a catalogue chart the record file lacks",
         [](const std::string& r) {
             // The attributes p1, p2 and so on name a song's charts. The record file has golden
             // only, so p2 points at nothing.
             const std::string list = "<package><record p1=\"golden\" p2=\"hard\">golden</record></package>";
             tool_test::writeBytes(r + "/NeL_Data/list.xml", {list.begin(), list.end()});
         },
         "has no chart hard, which list.xml names", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new copy for every case, so that an earlier fault cannot add lines to a later report.
        const std::string root = copyOfTree();
        c.breakIt(root);
        const RunResult run = runVkchart({"check", root});
        EXPECT_EQ(run.status, 1);
        EXPECT_THAT(run.out, HasSubstr(c.line));
        EXPECT_EQ(tool_test::lineCount(run.out), c.lines) << run.out;
    }
}

TEST_F(ResourcesTree, ImportAddsAPlayersSongThatChecksClean) {
    const std::string root = copyOfTree();
    // Kept in a variable because the same line is run again below, where the song it added makes
    // it a refusal.
    const std::vector<std::string> import = {
        "import", fixture("golden.mid"), "--name", "mine",        "--track",
        "2",      "--onset-delay",       "1",      "--resources", root};
    const RunResult run = runVkchart(import);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(fs::exists(root + "/NeL_Data/mine/mine.nat"));
    EXPECT_TRUE(fs::exists(root + "/NeL_Data/mine/mine.ogg"));
    const RunResult check = runVkchart({"check", root});
    EXPECT_EQ(check.status, 0) << check.out;
    EXPECT_THAT(check.out, HasSubstr("ok: 2 songs"));
    // The new song must follow the existing one on a line of its own, and the golden entry must
    // come through unchanged.
    EXPECT_THAT(tool_test::readText(root + "/NeL_Data/list.xml"),
                HasSubstr("<record p1=\"golden\">golden</record>\n    <record p1=\"mine\">mine</record>"));
    EXPECT_THAT(tool_test::readText(root + "/NeL_Data/bgm.xml"),
                HasSubstr("<list pmine=\"mine.ogg\">mine</list>"));

    // Read after the successful import, so it lists both songs. The comparison at the end shows
    // that none of the refused imports touched the catalogue.
    const std::string listBefore = tool_test::readText(root + "/NeL_Data/list.xml");
    const struct {
        std::vector<std::string> line;
        const char* message;
    } refused[] = {
        {import, "already in the catalogue"},
        {{"import", fixture("golden.mid"), "--name", "../evil", "--track", "2", "--resources", root},
         "not a plain name"},
        {{"import", fixture("golden.mid"), "--name", "other", "--track", "9", "--resources", root},
         "no track 9"},
        {{"import", fixture("golden.mid"), "--name", "other", "--track", "2", "--resources", root},
         "off the tick grid"},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.message);
        const RunResult again = runVkchart(r.line);
        EXPECT_EQ(again.status, 1);
        EXPECT_THAT(again.err, HasSubstr(r.message));
        EXPECT_EQ(tool_test::lineCount(again.err), 1) << again.err;
    }
    EXPECT_EQ(tool_test::readText(root + "/NeL_Data/list.xml"), listBefore);
    EXPECT_FALSE(fs::exists(root + "/NeL_Data/other"));
    // The place "../evil" would lead to from NeL_Data, had the name been used as a path.
    EXPECT_FALSE(fs::exists(root + "/evil"));
    // rfind with position 0 can match only at the start of the name and gives 0 when it does, so
    // this fails for any entry that begins with ".import".
    for (const auto& entry : fs::directory_iterator(root + "/NeL_Data"))
        EXPECT_NE(entry.path().filename().string().rfind(".import", 0), 0u)
            << "a staging folder was left behind";
}

} // namespace

namespace {

TEST_F(ResourcesTree, PerfectWritesAScriptTimedFromTheSong) {
    const vkchart::TemporaryFolder out;
    const RunResult run = runVkchart({"perfect", "golden", "--level", "3", "--size", "800x480", "--resources",
                                      tree(), "-o", out.file("golden.txt")});
    ASSERT_EQ(run.status, 0) << run.err;
    // The planner's warnings go to the error stream even when the command succeeds, so status 0
    // alone would not show a lost note.
    EXPECT_EQ(run.err, "") << "the planner expects a note to be lost";
    const std::string script = tool_test::readText(out.file("golden.txt"));
    // The header must be the very first line. It is taken from PlayRules, not written out here, so
    // the test follows the constant if it changes.
    EXPECT_EQ(script.rfind(std::string(PlayRules::kSongTimesHeader) + "\n", 0), 0u);
    EXPECT_THAT(script, HasSubstr("golden, level 3, 800x480: 42 events"));
    EXPECT_THAT(script, HasSubstr(" quit\n"));
    // Without -o the script goes to the standard output, the same bytes.
    const RunResult printed =
        runVkchart({"perfect", "golden", "--level", "3", "--size", "800x480", "--resources", tree()});
    EXPECT_EQ(printed.out, script);
}

TEST_F(ResourcesTree, PerfectRefusesWhatItCannotPlay) {
    // The first two cases run the same command to check two parts of one message: that "gold" is
    // not taken as short for golden, and that the known songs are listed. Status 1 is for a
    // request that the resources cannot meet, 2 for a badly formed command line.
    const struct {
        std::vector<std::string> line;
        int status;
        const char* says;
    } cases[] = {
        {{"perfect", "gold", "--resources", tree()}, 1, "gold: no such song in"},
        {{"perfect", "gold", "--resources", tree()}, 1, "(songs: golden)"},
        {{"perfect", "golden", "--level", "4", "--resources", tree()},
         2,
         "--level takes a whole number from 1 to 3"},
        {{"perfect", "golden", "--size", "800", "--resources", tree()}, 2, "--size takes WxH"},
        {{"perfect", "--resources", tree()}, 2, "expected one song"},
        {{"perfect", "golden", "--resources", fixture("")}, 1, "it lists none"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.line));
        const RunResult run = runVkchart(c.line);
        EXPECT_EQ(run.status, c.status);
        EXPECT_THAT(run.err, HasSubstr(c.says));
        // None of these lines has -o, so a script would go to the standard output. It must stay
        // empty, or a caller that redirects it would keep part of a script.
        EXPECT_EQ(run.out, "");
    }
}

} // namespace
