// The program vinylkeys as a library: its options, the choice of backend, and the run of an
// application on it, so tests drive the same path as the real binary. A run reads its options (one
// table, which --help is printed from), configures what they name and runs the application on the
// backend, handing it the run's description.
#pragma once

#include "app/RunDescription.h"

#include "engine/core/application.h"

#include "NeL/PlayRules.h"

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vk {

// Exit statuses besides the application's own.
inline constexpr int kExitFailure = 1; // no window could be opened, or an output could not be written
inline constexpr int kExitUsage = 2;   // a bad option or input script

// No display is larger, and a captured frame of this size still fits in memory (16384² × 3 bytes).
inline constexpr int kMaxWindowSide = 16384;

struct ProgramOptions {
    int width = 1024, height = 768;
    bool sizeGiven = false; // --size was given: it wins over the settings file's window size
    bool fullscreen = false;
    std::string resourcesDir; // empty: defaultResourcesDir()
    std::string dataDir;      // empty: the engine's default writable folder
    bool headless = false;
    long frames = 0; // 0: until the application ends (headless: until script and shots are done)
    std::string inputFile;
    std::vector<int64_t> shotTimesMicros;
    std::string shotsDir = ".";
    std::string audioLogFile;
    bool help = false;
    bool version = false;
    bool calibrate = false; // measure the audio offset instead of playing the game
    std::string replayFile; // play this replay again and check its result

    // A song to play straight after the logo, without the song select: its folder name in the catalogue,
    // its level (1 to 3) and whether the game plays it itself. runProgram finds its song number for the
    // run description.
    std::string playSong;
    int playLevel = PlayRules::ShownLevel(PlayRules::kMiddleLevel);
    bool autoPlay = false;
};

struct OptionReading; // the options read so far (program.cpp)

// One option of the command line.
struct ProgramOption {
    const char* name;  // "--size"
    const char* value; // what its value is, as the help and "needs a value" name it ("WxH"); null: a flag
    const char* help;  // what it does, for --help: lines separated by '\n'
    // Takes the option's value (empty for a flag) into the reading: null, or what a good value would be.
    const char* (*take)(std::string_view value, OptionReading& reading);
    const char* alias = nullptr; // another name for it ("-h")
};
// Every option, in the order --help lists them.
std::span<const ProgramOption> programOptions();

// The first line of an input script whose times count from the start of the song's music (the song of
// --play) instead of from the program's start.
inline constexpr const char* kSongTimesHeader = PlayRules::kSongTimesHeader;

// Reads the options (argv[0] is the program). False with one line naming the bad option in error.
bool parseOptions(int argc, const char* const* argv, ProgramOptions& out, std::string& error);
std::string usageText();

// The resources of the program in programDir: share/vinylkeys beside that folder when installed, else the
// build folder's resources/ (or resources/ inside programDir); the first that holds images. Nothing of
// the build's own paths is compiled in, so an installed copy runs from wherever it was installed.
std::string resourcesBeside(const std::string& programDir);
// resourcesBeside the running program's folder.
std::string defaultResourcesDir();
// "vinylkeys <version>" and a line end.
std::string versionText();

// The song number of a catalogue folder name (the catalogue read from the resource root set in Files).
// False with a message naming the songs there are, or saying there are none.
bool findCatalogueSong(const std::string& name, int& song, std::string& error);

using ApplicationFactory = std::function<std::unique_ptr<Application>()>;
// A factory that is handed the description of the run (the game keeps it in its state).
using RunApplicationFactory = std::function<std::unique_ptr<Application>(const RunDescription&)>;

// Makes the C library give every large block (a decoded sound, an image) its own mapping, returned to
// the system when freed. By default the limit for that rises with the first large block freed, and a
// long run then keeps each scene's decoded sounds in a heap it cannot give back: the process grows by
// tens of megabytes over hours of play with nothing leaked. The program's main calls it first.
void keepLargeBlocksApart();

// The whole program: options, backend, frames. Help goes to out, messages to err; returns the exit status.
int runProgram(int argc, const char* const* argv, const ApplicationFactory& makeApp, std::ostream& out,
               std::ostream& err);
int runProgram(int argc, const char* const* argv, const RunApplicationFactory& makeGame, std::ostream& out,
               std::ostream& err);

} // namespace vk
