// The program's path end to end with the demo application: options → backend → director → frames
// → screenshots, headless and on SDL's dummy video driver, and every way an option can be wrong.
#include "demo_app.h"
#include "tests/support/test_backend.h"
#include "platform/linux/program.h"
#include "tests/support/test_picture.h"
#include "tests/support/backend_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace vk {
namespace {

using test::Rgb;

// The status starts at -1, so a result that was never filled in cannot pass for success, and
// events stays empty unless an application was made and destroyed.
struct ProgramRun {
    int status = -1;
    std::string out, err;
    std::vector<std::string> events; // what the demo application saw
};

// The demo application, keeping what it saw after the program has finished with it.
class WatchedDemo : public demo::DemoApp {
public:
    // The sink is held by reference and written only in the destructor, so it must outlive the
    // application.
    explicit WatchedDemo(std::vector<std::string>& sink) : sink_(sink) {}
    // This destructor body runs before the base class is torn down, so the inherited events are
    // still alive to be copied out.
    ~WatchedDemo() override { sink_ = events; }

private:
    std::vector<std::string>& sink_;
};

// Runs the whole program in this process with its two output streams captured. The arguments are
// taken by value because the program's name has to be put in front of them.
ProgramRun run(std::vector<std::string> args) {
    args.insert(args.begin(), "vinylkeys");
    // These pointers lead into the strings of args, so the insertion above must come first:
    // inserting later could move the strings and leave the pointers dangling.
    std::vector<const char*> argv;
    for (const std::string& a : args)
        argv.push_back(a.c_str());
    ProgramRun r;
    std::ostringstream out, err;
    // The factory lambda is called only if the program gets as far as making an application. That
    // is why the tests below take empty events as a sign that a run was refused or answered before
    // that point.
    r.status = runProgram(
        int(argv.size()), argv.data(), [&] { return std::make_unique<WatchedDemo>(r.events); }, out, err);
    r.out = out.str();
    r.err = err.str();
    return r;
}

// Counts newline characters, so a last line without one is not counted. A result of 1 therefore
// means one message that is properly ended.
size_t lineCount(const std::string& s) {
    return size_t(std::count(s.begin(), s.end(), '\n'));
}

TEST(Options, DefaultsAndEveryOption) {
    const char* none[] = {"vinylkeys"};
    ProgramOptions o;
    std::string error;
    ASSERT_TRUE(parseOptions(1, none, o, error)) << error;
    EXPECT_EQ(o.width, 1024);
    EXPECT_EQ(o.height, 768);
    EXPECT_FALSE(o.fullscreen || o.headless || o.help);
    EXPECT_EQ(o.frames, 0);

    // A resources folder has to exist to be accepted, as the bad options further down show, so a
    // real one is made here.
    test::ScratchDir dir("options");
    const std::string d = dir.path().string();
    // Both spellings are mixed on purpose, the value as the next argument and the value after an
    // equals sign. The option --shot comes twice, once with a list, to show that its times add up
    // instead of the last one winning.
    const std::vector<std::string> args = {
        "vinylkeys",  "--size",    "640x480",     "--fullscreen", "--resources=" + d,
        "--data-dir", d + "/data", "--headless",  "--frames",     "120",
        "--input",    "in.txt",    "--shot",      "0.5,1",        "--shot=2.25",
        "--shots",    d,           "--audio-log", "a.log"};
    std::vector<const char*> argv;
    for (const auto& a : args)
        argv.push_back(a.c_str());
    // The same o is parsed into again, so each value checked below has to replace a default seen
    // above.
    ASSERT_TRUE(parseOptions(int(argv.size()), argv.data(), o, error)) << error;
    EXPECT_EQ(o.width, 640);
    EXPECT_EQ(o.height, 480);
    EXPECT_TRUE(o.fullscreen && o.headless);
    EXPECT_EQ(o.resourcesDir, d);
    EXPECT_EQ(o.dataDir, d + "/data");
    EXPECT_EQ(o.frames, 120);
    EXPECT_EQ(o.inputFile, "in.txt");
    // Seconds become whole microseconds in the order given: "0.5,1" yields 500000 and 1000000,
    // then "2.25" appends 2250000.
    EXPECT_EQ(o.shotTimesMicros, (std::vector<int64_t>{500'000, 1'000'000, 2'250'000}));
    EXPECT_EQ(o.shotsDir, d);
    EXPECT_EQ(o.audioLogFile, "a.log");
}

TEST(Options, HelpListsEveryOptionAndExitsZero) {
    const ProgramRun r = run({"--help"});
    EXPECT_EQ(r.status, 0);
    for (const char* option :
         {"--size", "--fullscreen", "--resources", "--data-dir", "--headless", "--frames", "--input",
          "--shot", "--shots", "--audio-log", "--version", "--help"})
        EXPECT_NE(r.out.find(option), std::string::npos) << option;
    EXPECT_TRUE(r.err.empty());
    EXPECT_TRUE(r.events.empty()) << "no application runs for --help";
}

// Each option of the table, given alone or with what it needs, reaches its field.
TEST(Options, EveryOptionOfTheTableIsRead) {
    test::ScratchDir dir("every-option");
    const std::string d = dir.path().string();
    // Each case pairs an option's name with a command line that is accepted and a check of the
    // field it sets. Some need company: --input and --audio-log are refused without --headless,
    // and --headless is refused when nothing else gives the run an end. The lambdas capture
    // nothing, so they convert to plain function pointers.
    const struct Case {
        const char* option;
        std::vector<std::string> args;
        bool (*read)(const ProgramOptions&);
    } cases[] = {
        {"--size",
         {"--size", "640x480"},
         [](const ProgramOptions& o) { return o.width == 640 && o.sizeGiven; }},
        {"--fullscreen", {"--fullscreen"}, [](const ProgramOptions& o) { return o.fullscreen; }},
        {"--resources", {"--resources", d}, [](const ProgramOptions& o) { return !o.resourcesDir.empty(); }},
        {"--data-dir", {"--data-dir=x"}, [](const ProgramOptions& o) { return o.dataDir == "x"; }},
        {"--headless", {"--headless", "--frames", "1"}, [](const ProgramOptions& o) { return o.headless; }},
        {"--frames", {"--frames", "7"}, [](const ProgramOptions& o) { return o.frames == 7; }},
        {"--input",
         {"--headless", "--input", "in.txt"},
         [](const ProgramOptions& o) { return o.inputFile == "in.txt"; }},
        {"--shot", {"--shot", "1.5"}, [](const ProgramOptions& o) { return o.shotTimesMicros.size() == 1; }},
        {"--shots", {"--shots", "s"}, [](const ProgramOptions& o) { return o.shotsDir == "s"; }},
        {"--audio-log",
         {"--headless", "--frames", "1", "--audio-log", "a.log"},
         [](const ProgramOptions& o) { return o.audioLogFile == "a.log"; }},
        {"--play", {"--play", "gap"}, [](const ProgramOptions& o) { return o.playSong == "gap"; }},
        {"--level",
         {"--play", "gap", "--level", "3"},
         [](const ProgramOptions& o) { return o.playLevel == 3; }},
        {"--auto", {"--play", "gap", "--auto"}, [](const ProgramOptions& o) { return o.autoPlay; }},
        {"--replay", {"--replay", "r.txt"}, [](const ProgramOptions& o) { return o.replayFile == "r.txt"; }},
        {"--calibrate", {"--calibrate"}, [](const ProgramOptions& o) { return o.calibrate; }},
        {"--version", {"--version"}, [](const ProgramOptions& o) { return o.version; }},
        {"--help", {"-h"}, [](const ProgramOptions& o) { return o.help; }},
    };
    // The loop goes over the program's own table and not over the cases, so an option added there
    // fails here until it gets a case.
    for (const ProgramOption& option : programOptions()) {
        SCOPED_TRACE(option.name);
        const Case* c = std::find_if(std::begin(cases), std::end(cases),
                                     [&](const Case& c) { return std::string(c.option) == option.name; });
        // This has to be fatal, since c is dereferenced below and would point past the end of the
        // array.
        ASSERT_NE(c, std::end(cases)) << "an option of the table without a case here";
        std::vector<const char*> argv = {"vinylkeys"};
        for (const std::string& a : c->args)
            argv.push_back(a.c_str());
        // Fresh options for each case, so a field left set by an earlier one cannot make this one
        // pass.
        ProgramOptions o;
        std::string error;
        ASSERT_TRUE(parseOptions(int(argv.size()), argv.data(), o, error)) << error;
        EXPECT_TRUE(c->read(o));
    }
}

// The help is printed from the options' table: each option with its value, and every line of what it
// does, in the second column.
TEST(Options, HelpShowsEveryOptionOfTheTable) {
    const std::string help = run({"--help"}).out;
    for (const ProgramOption& option : programOptions()) {
        SCOPED_TRACE(option.name);
        // Rebuilds the start of the option's help line, with the newline before it, so that a
        // match can only begin at the start of a line.
        std::string head =
            std::string("\n  ") + option.name + (option.value ? std::string(" ") + option.value : "");
        // The help text starts at column 20, and the leading newline makes that 21 characters. "\n
        // --headless" has 13 and gets 8 spaces; a head of 21 or more still gets one space, which
        // pushes its text to the right.
        head.resize(std::max<size_t>(head.size() + 1, 21), ' ');
        std::istringstream lines(option.help);
        std::string first, line;
        std::getline(lines, first);
        EXPECT_NE(help.find(head + first + "\n"), std::string::npos) << help;
        // Further lines of an option's text are indented by 20 spaces, level with the first. Both
        // newlines are part of the search, so extra text on the line or a wrong indent fails.
        while (std::getline(lines, line))
            EXPECT_NE(help.find("\n" + std::string(20, ' ') + line + "\n"), std::string::npos) << line;
    }
    // The short form must give the same text, byte for byte.
    EXPECT_EQ(run({"-h"}).out, help);
}

// Whatever the option, a value it needs and lacks, or one given to a flag, is named the same way.
TEST(Options, EveryOptionOfTheTableSaysWhatValueItNeeds) {
    for (const ProgramOption& option : programOptions()) {
        SCOPED_TRACE(option.name);
        const std::string name = option.name;
        // A value can be lacking in three ways: the option is the last argument, nothing follows
        // the equals sign, or the next argument is empty. A flag can only go wrong by being given
        // a value.
        const std::vector<std::vector<std::string>> wrong =
            option.value ? std::vector<std::vector<std::string>>{{name}, {name + "="}, {name, ""}}
                         : std::vector<std::vector<std::string>>{{name + "=1"}};
        const std::string said =
            option.value ? name + " needs a value (" + option.value + ")" : name + " takes no value";
        for (const std::vector<std::string>& args : wrong) {
            const ProgramRun r = run(args);
            EXPECT_EQ(r.status, kExitUsage);
            // The whole error output is compared, so a second message or a missing newline fails
            // too.
            EXPECT_EQ(r.err, "vinylkeys: " + said + " (see vinylkeys --help)\n");
        }
    }
}

TEST(Options, VersionPrintsOneLineAndExitsZero) {
    const ProgramRun r = run({"--version"});
    EXPECT_EQ(r.status, 0);
    // Searching backwards from position 0 can only match at position 0, which makes this a test
    // for the start of the text.
    EXPECT_EQ(r.out.rfind("vinylkeys ", 0), 0u) << r.out;
    EXPECT_EQ(lineCount(r.out), 1u);
    EXPECT_TRUE(r.events.empty()) << "no application runs for --version";
    EXPECT_EQ(run({"--version=1"}).status, kExitUsage);
}

// Installed, the program is <prefix>/bin and its resources <prefix>/share/vinylkeys; in a build folder
// they are bin/ and resources/. Whichever holds images is taken, from wherever the folder was put.
TEST(Program, ResourcesAreFoundBesideTheProgram) {
    namespace fs = std::filesystem;
    // The expected folder is relative to the scratch folder, which plays the part of the prefix or
    // the build folder.
    const struct {
        const char* name;
        std::vector<const char*> folders; // made under the scratch folder, each with an image/ inside
        const char* expected;
    } cases[] = {
        {"installed", {"share/vinylkeys"}, "share/vinylkeys"},
        {"build folder", {"resources"}, "resources"},
        {"inside the program's folder", {"bin/resources"}, "bin/resources"},
        {"both: the installed copy wins", {"share/vinylkeys", "resources"}, "share/vinylkeys"},
        {"an empty share folder does not count", {"resources"}, "resources"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::ScratchDir dir("beside");
        fs::create_directories(dir.path() / "bin");
        // Made for every case, so wherever share/vinylkeys is not the expected answer, the search
        // has to pass over a folder that exists but has no image/ inside.
        fs::create_directories(dir.path() / "share/vinylkeys"); // without images
        for (const char* folder : c.folders)
            fs::create_directories(dir.path() / folder / "image");
        // Paths are compared by their elements, without asking the file system, so an answer such
        // as bin/../resources would not be equal even though it leads to the same folder.
        EXPECT_EQ(fs::path(resourcesBeside((dir.path() / "bin").string())), dir.path() / c.expected);
    }
}

TEST(Options, ABadOptionGivesOneLineNamingItAndStatusTwo) {
    test::ScratchDir dir("bad");
    // Gives --resources something that exists but is not a folder, beside the case of a path that
    // does not exist at all.
    const std::string file = dir.file("plain-file");
    std::ofstream(file) << "x";
    struct Case {
        std::vector<std::string> args;
        const char* named; // what the message must mention
    };
    // The message must quote the bad value where there is one to quote, and otherwise the option.
    // The 23-digit frame count is beyond even a 64-bit integer, so it has to be refused and not
    // wrapped or cut to a number that looks valid. The last three cases are well formed and fail
    // only for what is missing beside them.
    const Case cases[] = {
        {{"--bogus"}, "--bogus"},
        {{"-x"}, "-x"},
        {{"stray"}, "stray"},
        {{"--size"}, "--size"},
        {{"--size", "800"}, "--size"},
        {{"--size", "800x"}, "800x"},
        {{"--size", "0x600"}, "0x600"},
        {{"--size", "99999x600"}, "99999x600"},
        {{"--size", "-800x600"}, "-800x600"},
        {{"--size=800x600x3"}, "800x600x3"},
        {{"--frames", "0", "--headless"}, "--frames"},
        {{"--frames", "ten"}, "ten"},
        {{"--frames", "99999999999999999999999"}, "--frames"},
        {{"--shot", "1,,2", "--headless"}, "1,,2"},
        {{"--shot", "-1", "--headless"}, "-1"},
        {{"--shot", "soon"}, "soon"},
        {{"--shot="}, "--shot"},
        {{"--resources", dir.file("missing")}, "missing"},
        {{"--resources", file}, "plain-file"},
        {{"--headless=yes"}, "--headless"},
        {{"--input", "x.txt"}, "--input"},
        {{"--audio-log", "a.log"}, "--audio-log"},
        {{"--headless"}, "--headless"},
    };
    for (const Case& c : cases) {
        const ProgramRun r = run(c.args);
        std::string joined;
        for (const auto& a : c.args)
            joined += a + " ";
        EXPECT_EQ(r.status, kExitUsage) << joined;
        EXPECT_EQ(lineCount(r.err), 1u) << joined << "-> " << r.err;
        EXPECT_NE(r.err.find(c.named), std::string::npos) << joined << "-> " << r.err;
        // The refusal has to come before any application is made, not after a start that is then
        // given up.
        EXPECT_TRUE(r.events.empty()) << joined;
    }
}

// An output the run could not keep is refused before anything runs, whichever output it is. The paths
// run through a plain file, so nothing can be made there even by root.
TEST(Options, AnUnwritableOutputGivesOneLineAndStatusTwo) {
    test::ScratchDir dir("unwritable");
    const std::string file = dir.file("plain-file");
    std::ofstream(file) << "x";
    struct Case {
        std::vector<std::string> args;
        const char* named;
    };
    // The first and third cases would need something created beneath a plain file; in the second
    // the shots folder is itself that file. A shot is asked for in the first two so that the
    // folder is really needed.
    const Case cases[] = {
        {{"--headless", "--shot", "0.1", "--shots", file + "/shots"}, "shots folder"},
        {{"--headless", "--shot", "0.1", "--shots", file}, "shots folder"},
        {{"--headless", "--frames", "2", "--audio-log", file + "/audio.log"}, "audio log"},
    };
    for (const Case& c : cases) {
        // The last argument is the path under test, which tells the cases apart in a failure.
        SCOPED_TRACE(c.args.back());
        const ProgramRun r = run(c.args);
        EXPECT_EQ(r.status, kExitUsage);
        EXPECT_EQ(lineCount(r.err), 1u) << r.err;
        EXPECT_NE(r.err.find(c.named), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("plain-file"), std::string::npos) << r.err;
        EXPECT_TRUE(r.events.empty());
    }
    // A folder that can be written keeps the screenshot alone: the check leaves nothing behind.
    const std::string shots = dir.file("shots");
    // The shots folder does not exist yet, so this run also has to create it.
    const ProgramRun good = run({"--headless", "--resources", test::fixture(""), "--data-dir",
                                 dir.file("data"), "--shot", "0.1", "--shots", shots});
    // Fatal, because listing a shots folder that was never made would throw instead of failing
    // neatly.
    ASSERT_EQ(good.status, 0) << good.err;
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(shots))
        names.push_back(entry.path().filename().string());
    // A shot is named by its time in seconds, padded to three digits on each side of the point.
    // The exact list also catches a file left over from testing whether the folder can be written.
    EXPECT_EQ(names, std::vector<std::string>{"shot-000.100.png"});
}

TEST(Options, ABadScriptLineIsNamedWithItsFileAndLine) {
    test::ScratchDir dir("badscript");
    const std::string script = dir.file("input.txt");
    std::ofstream(script) << "# taps\n0.5 down 0 10 10\n0.6 tap 0 10 10\n";
    const ProgramRun r = run({"--headless", "--input", script});
    EXPECT_EQ(r.status, kExitUsage);
    EXPECT_EQ(lineCount(r.err), 1u) << r.err;
    EXPECT_NE(r.err.find(script + ":3:"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("tap"), std::string::npos) << r.err;
    const ProgramRun missing = run({"--headless", "--input", dir.file("none.txt")});
    EXPECT_EQ(missing.status, kExitUsage);
    EXPECT_NE(missing.err.find("none.txt"), std::string::npos) << missing.err;
}

// Sets (or, with null, removes) an environment variable for the test's lifetime.
class EnvVar {
public:
    // The old value is copied before the variable is changed, because setenv and unsetenv may
    // invalidate the pointer getenv gave. The name is kept as a pointer only, so it must outlive
    // the object, as a string literal does.
    EnvVar(const char* name, const char* value) : name_(name) {
        const char* old = getenv(name);
        // Remembers whether the variable existed at all, since one set to the empty string must be
        // put back as empty and not removed.
        had_ = old != nullptr;
        if (had_) old_ = old;
        if (value) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    // Runs on every way out of the test, a failed ASSERT or a skip included, so later tests in the
    // same process see the environment as it was.
    ~EnvVar() {
        if (had_) {
            setenv(name_, old_.c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }

private:
    const char* name_;
    bool had_ = false;
    std::string old_;
};

TEST(Program, WithoutADisplayItSaysSoAndShowsTheHeadlessCommand) {
    // SDL has no driver of this name, so starting video fails the same way on a machine with a
    // display and on one without.
    EnvVar video("SDL_VIDEODRIVER", "no-such-video-driver");
    const ProgramRun r = run({"--frames", "1"});
    // The command line itself is valid, so this is the status for a failed run and not the one for
    // wrong usage.
    EXPECT_EQ(r.status, kExitFailure);
    EXPECT_NE(r.err.find("--headless"), std::string::npos) << r.err;
    EXPECT_TRUE(r.events.empty());
}

// Without a display SDL falls back to its offscreen driver, which shows nothing: that is no display.
TEST(Program, SdlsInvisibleFallbackCountsAsNoDisplay) {
    // With such a device SDL may open a real picture on the console, and the failure expected
    // below would not come.
    if (std::filesystem::exists("/dev/dri")) GTEST_SKIP() << "SDL could draw on this machine's console";
    // With no driver named, SDL chooses for itself. XDG_RUNTIME_DIR has to go as well, because a
    // Wayland client without WAYLAND_DISPLAY still tries the default socket in that folder.
    EnvVar video("SDL_VIDEODRIVER", nullptr), x11("DISPLAY", nullptr), wayland("WAYLAND_DISPLAY", nullptr),
        runtime("XDG_RUNTIME_DIR", nullptr);
    const ProgramRun r = run({"--frames", "1"});
    EXPECT_EQ(r.status, kExitFailure);
    EXPECT_NE(r.err.find("no display"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("vinylkeys --headless"), std::string::npos) << r.err;
    EXPECT_EQ(lineCount(r.err), 2u) << "what is wrong, then the command to use instead";
    EXPECT_TRUE(r.events.empty());
}

// The headless demo, end to end: a scripted touch, screenshots, the audio log and a scripted quit.
//
//   0.10 s  touch 0 down at window (160, 60): the marker jumps there
//   0.25 s  shot: the disc near the left, fading out
//   1.75 s  shot: the disc near the right, fading back in
//   2.00 s  quit
TEST(Program, HeadlessDemoRunsFromOptionsToScreenshots) {
    test::ScratchDir dir("demo");
    const std::string script = dir.file("input.txt");
    // There is no --frames in this run, so the quit at 2.0 s is what ends it, after the later of
    // the two shots.
    std::ofstream(script) << "0.1 down 0 160 60\n0.2 up 0 160 60\n2.0 quit\n";
    const std::string shots = dir.file("shots");
    const ProgramRun r = run({"--headless", "--size", "320x240", "--resources", test::fixture(""),
                              "--data-dir", dir.file("data"), "--input", script, "--shot", "0.25,1.75",
                              "--shots", shots, "--audio-log", dir.file("audio.log")});
    ASSERT_EQ(r.status, 0) << r.err;
    // Down and up of the same finger leave a single "touch", and the scripted quit reaches the
    // application as an event.
    EXPECT_EQ(r.events, (std::vector<std::string>{"touch", "quit"}));

    const test::Picture early(shots + "/shot-000.250.png"), late(shots + "/shot-001.750.png");
    ASSERT_TRUE(early.ok() && late.ok());
    EXPECT_EQ(early.width, 320);
    EXPECT_EQ(early.height, 240);
    // The disc slides along y = 120 from x = 64 to 256 in 2 s: x = 88 at 0.25 s, 232 at 1.75 s,
    // at about three quarters opacity both times. Its colour is (255, 200, 0).
    auto isDisc = [](Rgb c) { return c.r > 150 && c.g > 100 && c.b < 60; };
    // At three quarters opacity the disc's (255, 200, 0) adds about (191, 150, 0), above the red
    // and green limits with room for rounding. Each shot is also checked at the other shot's
    // position, so a disc that stood still or was drawn twice fails.
    EXPECT_TRUE(isDisc(early.atGl(88, 120))) << early.atGl(88, 120);
    EXPECT_FALSE(isDisc(early.atGl(232, 120))) << early.atGl(232, 120);
    EXPECT_TRUE(isDisc(late.atGl(232, 120))) << late.atGl(232, 120);
    EXPECT_FALSE(isDisc(late.atGl(88, 120))) << late.atGl(88, 120);
    // At full opacity the red would be 255; at three quarters the disc gives about 191, so 230
    // separates the two.
    EXPECT_LT(early.atGl(88, 120).r, 230) << "it is fading";
    // The marker (the quadrant image) sits where the touch went down: window (160, 60) is GL (160, 180).
    EXPECT_EQ(late.atGl(152, 188), (Rgb{255, 0, 0}));
    // GL counts y from the bottom, so window y = 60 in a height of 240 is 180. The samples lie 8
    // pixels to either side of that centre, up and left for red, down and right for white, which
    // also catches an image drawn upside down. The finger was lifted at 0.2 s, so the marker has
    // to stay.
    EXPECT_EQ(late.atGl(168, 172), (Rgb{255, 255, 255}));
    // The still sprite anchored by its corner at (8, 8), twice its size.
    EXPECT_EQ(early.atGl(20, 60), (Rgb{255, 0, 0}));
    EXPECT_EQ(early.atGl(60, 20), (Rgb{255, 255, 255}));
    // The title label: white glyphs along the top.
    int white = 0;
    // Only the rows from 200 to 234 are scanned. The marker's white quarter lies below y = 180 and
    // the corner sprite's is lower still, so neither adds to the count.
    for (int x = 0; x < 320; ++x)
        for (int y = 200; y < 235; ++y)
            white += early.atGl(x, y) == Rgb{255, 255, 255};
    EXPECT_GT(white, 50);

    std::ifstream log(dir.file("audio.log"));
    EXPECT_TRUE(log.good()) << "the audio log is written even when nothing was played";
}

TEST(Program, HeadlessRunsAreRepeatable) {
    std::string first, second;
    for (std::string* bytes : {&first, &second}) {
        // A new folder for each run, data included, so nothing saved by the first can affect the
        // second. It is removed at the end of the loop body, which is why the picture is read into
        // memory before then.
        test::ScratchDir dir("repeat");
        const ProgramRun r =
            run({"--headless", "--size", "160x120", "--resources", test::fixture(""), "--data-dir",
                 dir.file("data"), "--shot", "1.5", "--shots", dir.path().string()});
        ASSERT_EQ(r.status, 0) << r.err;
        std::ifstream in(dir.file("shot-001.500.png"), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        *bytes = s.str();
    }
    // Two empty strings would be equal, so without this check two unreadable pictures would pass
    // as repeatable.
    EXPECT_FALSE(first.empty());
    EXPECT_EQ(first, second) << "the same run gives the same bytes";
}

// Every file written whole or not at all (settings.ini, the replays) loses what a write cut short left
// behind when the program next starts, one line for each, and keeps everything else.
TEST(Program, TemporariesOfWritesCutShortGoAtStart) {
    test::ScratchDir dir("leftovers");
    const std::filesystem::path data = dir.path() / "data";
    std::filesystem::create_directories(data / "replays");
    // Leftovers lie both beside the settings and in the replays folder, together with a finished
    // replay that must survive.
    for (const char* name : {"settings.ini.tmp", "replays/a-1-20270101-000000.txt.tmp",
                             "replays/b-2-20270101-000000.txt.tmp", "replays/kept.txt"})
        std::ofstream(data / name) << "cut short";
    // Has to exist before the run, since the clearing happens while the program starts.
    testing::LogCapture log;
    const ProgramRun r = run({"--headless", "--frames", "2", "--size", "160x120", "--resources",
                              test::fixture(""), "--data-dir", data.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(std::filesystem::exists(data / "settings.ini.tmp"));
    std::vector<std::string> replays;
    for (const auto& entry : std::filesystem::directory_iterator(data / "replays"))
        replays.push_back(entry.path().filename().string());
    EXPECT_EQ(replays, std::vector<std::string>{"kept.txt"});
    EXPECT_EQ(log.count("settings.ini.tmp"), 1u);
    // The two replay leftovers share one line that gives their number, while the settings file's
    // is named on its own.
    EXPECT_EQ(log.count("2 temporaries"), 1u);
}

TEST(Program, BackKeyAsksAndHeadlessAnswersStay) {
    test::ScratchDir dir("back");
    const std::string script = dir.file("input.txt");
    // The script holds no quit, so the "quit" expected below comes from the script running out and
    // not from the answer to the box.
    std::ofstream(script) << "0.1 back\n0.2 suspend\n0.3 resume\n";
    test::LogCapture log;
    const ProgramRun r = run({"--headless", "--size", "160x120", "--resources", test::fixture(""),
                              "--data-dir", dir.file("data"), "--input", script});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.events, (std::vector<std::string>{"back", "background", "foreground", "quit"}))
        << "the box answered stay: the run went on, and ended with its script";
    // The question is looked for in the log, and it must appear exactly once: suspending and
    // resuming must not ask it again.
    size_t boxes = 0;
    for (const auto& line : log.lines())
        boxes += line.find("ARE YOU SURE YOU WANT TO QUIT?") != std::string::npos;
    EXPECT_EQ(boxes, 1u);
}

TEST(Program, DesktopWindowOnTheDummyDriver) {
    // The dummy driver accepts a window without showing it, so the path without --headless can run
    // on a machine that has no display.
    EnvVar video("SDL_VIDEODRIVER", "dummy");
    EnvVar audio("SDL_AUDIODRIVER", "dummy");
    test::ScratchDir dir("desktop");
    // A shot at time 0 is due at once, well within the 3 frames after which the run ends.
    const ProgramRun r = run({"--size", "320x240", "--frames", "3", "--resources", test::fixture(""),
                              "--data-dir", dir.file("data"), "--shot", "0", "--shots", dir.path().string()});
    ASSERT_EQ(r.status, 0) << r.err;
    const test::Picture shot(dir.file("shot-000.000.png"));
    ASSERT_TRUE(shot.ok());
    EXPECT_EQ(shot.width, 320);
    EXPECT_EQ(shot.atGl(20, 60), (Rgb{255, 0, 0})) << "the corner sprite, drawn by the same code";
}

// A settings.ini the program cannot read (a folder; one of mode 000, to an ordinary user) is named once
// and never written over, though the first start of a window writes its settings.
TEST(Program, ASettingsFileThatCannotBeReadIsNeverWrittenOver) {
    EnvVar video("SDL_VIDEODRIVER", "dummy");
    EnvVar audio("SDL_AUDIODRIVER", "dummy");
    for (const bool folder : {true, false}) {
        SCOPED_TRACE(folder ? "a folder" : "mode 000");
        test::ScratchDir dir("desktop-settings");
        const std::filesystem::path data = dir.path() / "data";
        const std::filesystem::path settings = data / "settings.ini";
        std::filesystem::create_directories(data);
        // The program will run with an ordinary user's rights and must be able to write in this
        // folder. Otherwise the folder's own permissions could be what keeps the settings file
        // unchanged, and the test would prove nothing.
        std::filesystem::permissions(data, std::filesystem::perms::all);
        if (folder) {
            // Makes settings.ini itself a folder, with something inside that would be lost if it
            // were replaced.
            std::filesystem::create_directories(settings / "kept");
        } else {
            std::ofstream(settings) << "[window]\nwidth = 800\n";
            // The rights are taken away after the temporary stream has closed, so the text is
            // already in the file.
            std::filesystem::permissions(settings, std::filesystem::perms::none);
        }
        testing::LogCapture log;
        // Declared outside the block because the result is needed after the ordinary user's rights
        // are given up again.
        ProgramRun r;
        {
            // Root can read a file whatever its mode, so the case of mode 000 means something only
            // while these rights are held. The block ends them before the checks.
            testing::OrdinaryUser user;
            if (!user.ok()) GTEST_SKIP() << "cannot take an ordinary user's rights";
            r = run({"--size", "320x240", "--frames", "3", "--resources", test::fixture(""), "--data-dir",
                     data.string()});
        }
        ASSERT_EQ(r.status, 0) << r.err;
        // One mention in all means that reading failed once and that no later attempt to write the
        // file was logged under its name.
        ASSERT_EQ(log.count("settings.ini"), 1u) << log.lines().back();
        EXPECT_EQ(log.count("cannot read the settings"), 1u) << log.lines().back();
        if (folder) {
            EXPECT_TRUE(std::filesystem::is_directory(settings / "kept"));
        } else {
            // Checked before the mode is changed below. A new file renamed over this one needs
            // rights on the folder only, so mode 000 would not stop it, but the replacement would
            // show here by its different mode.
            EXPECT_EQ(std::filesystem::status(settings).permissions(), std::filesystem::perms::none);
            // Gives the owner reading back, so that the contents can be compared with what was
            // written at the start.
            std::filesystem::permissions(settings, std::filesystem::perms::owner_read);
            std::ifstream in(settings);
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "[window]\nwidth = 800\n");
        }
    }
}

} // namespace
} // namespace vk
