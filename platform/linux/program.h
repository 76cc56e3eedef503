// The program vinylkeys as a library: its options, the choice of backend, and the run of an
// application on it, so tests drive the same path as the real binary.
#pragma once

#include "engine/core/application.h"

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

namespace vk {

// Exit statuses besides the application's own.
inline constexpr int kExitFailure = 1; // no window could be opened, or an output could not be written
inline constexpr int kExitUsage = 2;   // a bad option or input script

// No display is larger, and a captured frame of this size still fits in memory (16384² × 3 bytes).
inline constexpr int kMaxWindowSide = 16384;

struct ProgramOptions {
    int width = 1024, height = 768;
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
};

// Reads the options (argv[0] is the program). False with one line naming the bad option in error.
bool parseOptions(int argc, const char* const* argv, ProgramOptions& out, std::string& error);
std::string usageText();

// The built resources folder when it exists, else "resources" beside the running binary.
std::string defaultResourcesDir();

using ApplicationFactory = std::function<std::unique_ptr<Application>()>;

// The whole program: options, backend, frames. Help goes to out, messages to err; returns the exit status.
int runProgram(int argc, const char* const* argv, const ApplicationFactory& makeApp, std::ostream& out,
               std::ostream& err);

} // namespace vk
