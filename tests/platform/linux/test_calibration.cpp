// --calibrate, headless: presses made a known time after each click save that time as the audio offset;
// too few presses, or Escape, save nothing; the median takes no notice of a stray press.
#include "platform/linux/calibration.h"
#include "platform/linux/program.h"
#include "tests/support/backend_support.h"

#include "platform/linux/desktop_settings.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace vk {
namespace {

// Checks the calibration at three levels: whole headless runs, the median calculation alone, and
// the option parser. For a whole run, calibrate() scripts key presses into an input file, passes
// it to runProgram, and then loads the settings file the run may have written. CalibrationRun
// carries the result back, so the tests judge what is on disk rather than what the program
// reports.
struct CalibrationRun {
    int status = -1;
    std::string err;
    DesktopSettings settings;
    bool saved = false;
};

// Space pressed `lateMs` after each of the first `presses` clicks (and Escape at `escapeAt`, if given).
CalibrationRun calibrate(const std::string& tag, double lateMs, int presses, double escapeAt = -1) {
    test::ScratchDir dir("calibrate-" + tag);
    std::ostringstream script;
    // Fixed notation with six decimals writes each time to the microsecond and never with an
    // exponent.
    script.setf(std::ios::fixed);
    script.precision(6);
    for (int k = 0; k < presses; ++k) {
        // The k-th click comes k beats after the lead-in. Microseconds and milliseconds are both
        // turned into seconds: lateMs 40 adds 0.04, and -25 puts the press 0.025 s before its
        // click.
        const double at =
            double(CalibrationTrack::kLeadInMicros + k * CalibrationTrack::kBeatMicros) / 1e6 + lateMs / 1000;
        script << at << " key down Space\n" << at + 0.05 << " key up Space\n";
    }
    if (escapeAt >= 0) script << escapeAt << " back\n";
    std::ofstream(dir.file("in.txt")) << script.str();
    const std::string data = dir.file("data");
    std::vector<std::string> args = {"vinylkeys", "--headless",  "--calibrate",     "--frames",
                                     "900",       "--resources", test::fixture(""), "--data-dir",
                                     data,        "--input",     dir.file("in.txt")};
    // These pointers refer to the strings in args, so args must stay unchanged until runProgram
    // returns.
    std::vector<const char*> argv;
    for (const std::string& a : args)
        argv.push_back(a.c_str());
    CalibrationRun r;
    std::ostringstream out, err;
    r.status =
        runProgram(int(argv.size()), argv.data(), ApplicationFactory([]() -> std::unique_ptr<Application> {
                       ADD_FAILURE() << "the game runs instead of the calibration";
                       return nullptr;
                   }),
                   out, err);
    r.err = err.str();
    r.saved = loadSettings(data + "/" + kSettingsFileName, r.settings).found;
    return r;
}

TEST(Calibration, PressesFortyMillisecondsLateSaveAFortyMillisecondOffset) {
    // Early presses must give a negative offset, and exact ones must still save a file with an
    // offset near 0.
    for (const double late : {40.0, -25.0, 0.0}) {
        SCOPED_TRACE(late);
        const CalibrationRun r = calibrate("late", late, CalibrationTrack::kBeats);
        ASSERT_EQ(r.status, 0) << r.err;
        ASSERT_TRUE(r.saved);
        ASSERT_TRUE(r.settings.offsetMs.has_value());
        EXPECT_NEAR(*r.settings.offsetMs, late, 2);
    }
}

TEST(Calibration, TooFewPressesOrEscapeSaveNothing) {
    // One press short of the least count, so this pins the limit itself.
    EXPECT_FALSE(calibrate("few", 40, CalibrationTrack::kLeastTaps - 1).saved);
    EXPECT_FALSE(calibrate("escape", 40, 4, 5.0).saved);
}

TEST(Calibration, TheMedianIgnoresStrayAndMissingPresses) {
    // Click times as the clock gives them: far from 0.
    std::vector<int64_t> clicks;
    for (int k = 0; k < 10; ++k)
        clicks.push_back(1'700'000'000'000'000 + k * CalibrationTrack::kBeatMicros);
    // The median is taken over the presses that exist. In "one stray" the two middle values are
    // both 40'000, giving 40 ms, where a mean would give 65. In "even count" eight presses remain,
    // and the middle pair 40'000 and 50'000 averages to 45 ms.
    const struct {
        const char* name;
        std::vector<int64_t> lateness; // per click; -1: no press
        bool measured;
        int ms;
    } cases[] = {
        {"all alike",
         {40'000, 40'000, 40'000, 40'000, 40'000, 40'000, 40'000, 40'000, 40'000, 40'000},
         true,
         40},
        {"one stray",
         {40'000, 41'000, 39'000, 40'000, 290'000, 40'000, 40'000, 42'000, 38'000, 40'000},
         true,
         40},
        {"even count", {10'000, 20'000, 30'000, 40'000, 50'000, 60'000, 70'000, 80'000, -1, -1}, true, 45},
        {"early presses",
         {-30'000, -30'000, -31'000, -29'000, -30'000, -30'000, -30'000, -30'000, -1, -1},
         true,
         -30},
        {"too few", {40'000, 40'000, 40'000, -1, -1, -1, -1, -1, -1, -1}, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int64_t> presses;
        // A missing press is passed on as -1 itself; added to the click time it would look like a
        // press one microsecond early.
        for (size_t i = 0; i < clicks.size(); ++i)
            presses.push_back(c.lateness[i] == -1 ? -1 : clicks[i] + c.lateness[i]);
        int ms = 12345;
        EXPECT_EQ(medianLatenessMs(clicks, presses, ms), c.measured);
        if (c.measured) {
            EXPECT_EQ(ms, c.ms);
        } else {
            EXPECT_EQ(ms, 12345) << "a failed measure leaves the output as it was";
        }
    }
}

TEST(Calibration, CannotBeAskedWithASong) {
    // The count given to parseOptions must match this array's four entries.
    const char* argv[] = {"vinylkeys", "--calibrate", "--play", "fur_elise"};
    ProgramOptions o;
    std::string error;
    EXPECT_FALSE(parseOptions(4, argv, o, error));
    EXPECT_NE(error.find("--calibrate"), std::string::npos);
}

} // namespace
} // namespace vk
