// Option parsing and the run of vinylkeys: every option is checked before anything opens, and a bad
// one ends the program with one line naming it and status 2.
#include "platform/linux/program.h"

#include "platform/linux/calibration.h"
#include "platform/linux/replay.h"
#include "platform/linux/song_clock.h"

#include "engine/backend/headless/headless_backend.h"
#include "engine/backend/headless/input_script.h"
#include "engine/backend/desktop/desktop_backend.h"
#include "platform/linux/desktop_settings.h"
#include "engine/backend/host/host_services.h"
#include "engine/backend/common/key_names.h"
#include "engine/backend/common/script_values.h"
#include "engine/backend/render/shots.h"
#include "engine/core/director.h"
#include "engine/base/files.h"
#include "engine/core/keys.h"
#include "engine/base/log.h"
#include "host/ZelkCommon.h"

#include "NeL/Catalogue.h"
#include "NeL/NeL.h"

#include <algorithm>
#include <malloc.h>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <ostream>
#include <span>
#include <string_view>
#include <system_error>

#ifndef VK_VERSION
// Used when the build does not define a version.
#define VK_VERSION "0"
#endif

namespace vk {
namespace {

// The song select offers two records of ten songs, and the save record keeps the bests of those.
constexpr int kPlayableSongs = 20;
// The record of the song select: the game's own picture, and round as icons are.
constexpr const char* kWindowIcon = "image/bg_lp_01.png";

// The whole text must be one decimal number: from_chars stops at the first character it cannot
// use, so "12a" leaves end short of the text and is refused. A leading minus is read, while a plus
// sign, a leading space or an overflow fails. value is written on success only.
bool parseInt(std::string_view text, long& value) {
    long v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return false;
    value = v;
    return true;
}

// Splits at the first 'x', so "1024x768x2" fails because "768x2" is not a number. Both sides are
// checked before either is written, which leaves the caller's defaults whole on a refusal.
bool parseSize(std::string_view text, int& width, int& height) {
    const size_t x = text.find('x');
    if (x == std::string_view::npos) return false;
    long w = 0, h = 0;
    if (!parseInt(text.substr(0, x), w) || !parseInt(text.substr(x + 1), h)) return false;
    if (w < 1 || h < 1 || w > kMaxWindowSide || h > kMaxWindowSide) return false;
    width = int(w), height = int(h);
    return true;
}

// The times are gathered apart and appended only once every field has parsed, so a bad list adds
// nothing. Appending lets several --shot options add up.
bool parseShotList(std::string_view text, std::vector<int64_t>& times) {
    std::vector<int64_t> parsed;
    size_t start = 0;
    while (true) {
        const size_t comma = text.find(',', start);
        int64_t t = 0;
        // For the last field the length is npos, which makes substr take the rest of the text.
        if (!parseSeconds(text.substr(start, comma == std::string_view::npos ? comma : comma - start), t))
            return false;
        parsed.push_back(t);
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    times.insert(times.end(), parsed.begin(), parsed.end());
    return true;
}

std::string executableDir() {
    std::error_code ec;
    // The link names the running program itself, so the answer does not depend on the current
    // folder or on how the program was started.
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string(".") : exe.parent_path().string();
}

// The host's services in a headless run: pages and vibrations are logged, never carried out.
HostServices headlessServices() {
    HostServices s;
    s.openUrl = [](const std::string& url) { log("host: openURL %s", url.c_str()); };
    s.vibrate = [] { log("host: Vibration"); };
    s.freeStorageBytes = [] { return freeStorageBytes(Files::shared().writableDir()); };
    s.freeMemoryBytes = [] { return freeMemoryBytes(); };
    return s;
}

// The vibrate handler keeps a reference to the desktop backend, so the backend must still exist
// whenever the handler is called. Free storage is asked of the writable folder in force at the
// time of the call, which in a replay is the scratch folder.
HostServices desktopServices(DesktopBackend& desktop) {
    HostServices s;
    s.openUrl = [](const std::string& url) { UrlOpener().open(url); };
    s.vibrate = [&desktop] { desktop.vibrator().vibrate(); };
    s.freeStorageBytes = [] { return freeStorageBytes(Files::shared().writableDir()); };
    s.freeMemoryBytes = [] { return freeMemoryBytes(); };
    return s;
}

// runApplication wires the backend into the engine and, before it returns, frees every engine
// object that holds one of its textures or sounds; the application goes before the backend. The frame
// hooks (null ones left out) see the frames in their order for the length of the run. The application
// writes into the run's data folder.
int runOn(Backend& backend, std::initializer_list<FrameHook*> hooks, const RunDescription& run, long frames,
          const RunApplicationFactory& makeApp) {
    if (!run.dataDir.empty()) Files::shared().setWritableDir(run.dataDir);
    std::unique_ptr<Application> app = makeApp(run);
    Director& director = Director::shared();
    for (FrameHook* hook : hooks)
        director.addFrameHook(hook);
    const int status = runApplication(*app, backend, frames);
    for (FrameHook* hook : hooks)
        director.removeFrameHook(hook);
    return status;
}

// Whether the script file's first line says its times count from the song's start.
bool timedFromSong(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string first;
    std::getline(in, first);
    // Trailing blanks and the carriage return of a CRLF file are dropped first, as the comparison
    // is exact. A file that cannot be opened leaves the line empty.
    while (!first.empty() && (first.back() == '\r' || first.back() == ' ' || first.back() == '\t'))
        first.pop_back();
    return first == kSongTimesHeader;
}

// A folder of the system's temporary folder, removed with its contents.
class ScratchFolder {
public:
    ScratchFolder() = default;
    // Not copyable, since each copy would remove the same folder when it goes.
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    ~ScratchFolder() {
        std::error_code ec;
        // An empty path means make() did not succeed, so there is nothing to remove. The
        // error_code form keeps a failed removal from throwing out of the destructor.
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    bool make(std::string& error) {
        std::error_code ec;
        std::string pattern = (std::filesystem::temp_directory_path(ec) / "vinylkeys-replay-XXXXXX").string();
        // mkdtemp replaces the X's in pattern with the name it made, so path_ is taken from
        // pattern only afterwards. Without a temporary folder the || stops before mkdtemp is
        // tried.
        if (ec || !mkdtemp(pattern.data())) {
            error = "cannot make a folder for the replay's save record";
            return false;
        }
        path_ = pattern;
        return true;
    }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// Fills replay from the file or gives a one-line reason. Files that cannot be read and files that
// are damaged are worded differently, with the detail from the reader or the parser put at the
// end.
bool loadReplayFile(const std::string& path, Replay& replay, std::string& error) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    // When file_size fails, the || stops before is_directory could overwrite ec, so the message
    // below still has the first reason.
    if (ec || std::filesystem::is_directory(path, ec)) {
        error = "cannot read the replay " + path + (ec ? ": " + ec.message() : ": it is a folder");
        return false;
    }
    // Checked before reading, so an oversized file is not loaded into memory just to be refused.
    if (size > kMaxReplayBytes) {
        error = "the replay " + path + " is damaged: larger than any replay";
        return false;
    }
    std::vector<unsigned char> bytes;
    std::string why;
    if (!Files::shared().readWhole(path, bytes, why)) {
        error = "cannot read the replay " + path + ": " + why;
        return false;
    }
    if (!parseReplay(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), replay,
                     why)) {
        error = "the replay " + path + " is damaged: " + why;
        return false;
    }
    return true;
}

// Turns the player's verdict into a line and an exit status. A match goes to out and keeps the
// run's own status, so a run that failed in another way still fails. The other outcomes go to err
// and give kExitFailure whatever the run returned.
int replayVerdict(const ReplayPlayer& player, const std::string& file, int status, std::ostream& out,
                  std::ostream& err) {
    const std::string recorded = describeResult(player.replay().result);
    switch (player.verdict()) {
    case ReplayPlayer::Verdict::Match:
        out << "vinylkeys: replay " << file << ": the same result (" << recorded << ")\n";
        return status;
    case ReplayPlayer::Verdict::Differs:
        err << "vinylkeys: replay " << file << " does not match: " << describeResult(player.replayed())
            << " (recorded: " << recorded << ")\n";
        return kExitFailure;
    default:
        err << "vinylkeys: replay " << file
            << " does not match: the play did not reach its result (recorded: " << recorded << ")\n";
        return kExitFailure;
    }
}

} // namespace

// ---- the options ----

// The options read so far.
struct OptionReading {
    ProgramOptions o;
    bool levelGiven = false;
};

namespace {

template <auto Field> const char* setFlag(std::string_view, OptionReading& r) {
    r.o.*Field = true;
    return nullptr;
}

template <auto Field> const char* setText(std::string_view value, OptionReading& r) {
    r.o.*Field = std::string(value);
    return nullptr;
}

const char* takeSize(std::string_view value, OptionReading& r) {
    if (!parseSize(value, r.o.width, r.o.height)) return "WxH, 1 to 16384 pixels a side";
    r.o.sizeGiven = true;
    return nullptr;
}

const char* takeResources(std::string_view value, OptionReading& r) {
    std::error_code ec;
    if (!std::filesystem::is_directory(std::string(value), ec)) return "an existing folder";
    r.o.resourcesDir = value;
    return nullptr;
}

const char* takeFrames(std::string_view value, OptionReading& r) {
    if (!parseInt(value, r.o.frames) || r.o.frames < 1) return "a whole number of frames, 1 or more";
    return nullptr;
}

const char* takeShots(std::string_view value, OptionReading& r) {
    if (!parseShotList(value, r.o.shotTimesMicros)) return "seconds such as 1.5, separated by commas";
    return nullptr;
}

const char* takeLevel(std::string_view value, OptionReading& r) {
    long level = 0;
    if (!parseInt(value, level) || level < PlayRules::kLowestShownLevel ||
        level > PlayRules::kHighestShownLevel)
        return "1, 2 or 3";
    r.o.playLevel = int(level);
    r.levelGiven = true;
    return nullptr;
}

using O = ProgramOptions;
const ProgramOption kOptions[] = {
    {"--size", "WxH", "window size in pixels (default 1024x768)", takeSize},
    {"--fullscreen", nullptr, "start in desktop fullscreen (F11 or Alt+Enter switch it)",
     setFlag<&O::fullscreen>},
    {"--resources", "DIR",
     "read images, sounds and charts from DIR\n"
     "(default: share/vinylkeys beside the program's folder, or the build's\n"
     "resources/)",
     takeResources},
    {"--data-dir", "DIR", "keep the save record in DIR (default: $XDG_DATA_HOME/vinylkeys)",
     setText<&O::dataDir>},
    {"--headless", nullptr, "run without window or sound; each frame advances the clock by 1/60 s",
     setFlag<&O::headless>},
    {"--frames", "N", "stop after N frames", takeFrames},
    {"--input", "FILE", "headless: play the timed input script FILE", setText<&O::inputFile>},
    {"--shot", "T[,T...]", "save a screenshot of the first frame at or after each time T (seconds)",
     takeShots},
    {"--shots", "DIR", "folder for the screenshots, named shot-SSS.mmm.png (default: .)",
     setText<&O::shotsDir>},
    {"--audio-log", "FILE", "headless: write every audio call with its time to FILE",
     setText<&O::audioLogFile>},
    {"--play", "NAME", "play the song NAME (its folder name, e.g. fur_elise) right after the logo",
     setText<&O::playSong>},
    {"--level", "1|2|3", "the level of --play: notes fly 1.3 s, 1.0 s (default) or 0.8 s", takeLevel},
    {"--auto", nullptr, "the game plays --play itself (a demonstration, no result screen)",
     setFlag<&O::autoPlay>},
    {"--replay", "FILE",
     "play a recorded play again (headless too) and check it reaches the same\n"
     "result; exit 1 when it does not, 2 for a damaged file",
     setText<&O::replayFile>},
    {"--calibrate", nullptr,
     "measure how late the sound is heard: press Space on each of 16 clicks;\n"
     "the offset is saved in settings.ini",
     setFlag<&O::calibrate>},
    {"--version", nullptr, "print the version", setFlag<&O::version>},
    {"--help", nullptr, "show this help", setFlag<&O::help>, "-h"},
};

// The help's second column: where each option's description starts, and its further lines.
constexpr size_t kHelpColumn = 20;

const ProgramOption* findOption(std::string_view name) {
    for (const ProgramOption& option : kOptions)
        if (name == option.name || (option.alias && name == option.alias)) return &option;
    return nullptr;
}

// The options that only make sense together, once all are read.
bool checkTogether(const OptionReading& r, std::string& error) {
    const ProgramOptions& o = r.o;
    if (o.help || o.version) return true;
    if (!o.headless && !o.inputFile.empty()) {
        error = "--input needs --headless (the desktop takes its input from you)";
        return false;
    }
    if (!o.headless && !o.audioLogFile.empty()) {
        error = "--audio-log needs --headless (the desktop plays its sound)";
        return false;
    }
    if (!o.replayFile.empty() && (!o.playSong.empty() || !o.inputFile.empty() || o.calibrate)) {
        error = "--replay plays the song and the input it recorded: no --play, --input or --calibrate";
        return false;
    }
    if (o.calibrate && !o.playSong.empty()) {
        error = "--calibrate plays its own click track, not --play";
        return false;
    }
    if (o.playSong.empty() && (r.levelGiven || o.autoPlay)) {
        error = std::string(r.levelGiven ? "--level" : "--auto") + " needs --play NAME (the song to play)";
        return false;
    }
    if (o.headless && o.frames == 0 && o.inputFile.empty() && o.shotTimesMicros.empty() &&
        o.replayFile.empty()) {
        error = "--headless needs --frames N, --shot or --input to know when to stop";
        return false;
    }
    return true;
}

} // namespace

std::span<const ProgramOption> programOptions() {
    return kOptions;
}

std::string usageText() {
    std::string text =
        "Usage: vinylkeys [options]\n"
        "Plays Vinyl Keys in a window, or headless (no window, no sound, virtual time) for tests.\n"
        "\n";
    for (const ProgramOption& option : kOptions) {
        std::string head =
            std::string("  ") + option.name + (option.value ? std::string(" ") + option.value : "");
        head.resize(std::max(kHelpColumn, head.size() + 1), ' ');
        std::string_view help = option.help;
        for (bool first = true; !help.empty(); first = false) {
            const size_t end = help.find('\n');
            text += first ? head : std::string(kHelpColumn, ' ');
            text += help.substr(0, end);
            text += '\n';
            help = end == std::string_view::npos ? std::string_view() : help.substr(end + 1);
        }
    }
    return text +
           "\n"
           "Input script lines: '<seconds> down|move|up|cancel <id> <x> <y>' (window pixels, origin top\n"
           "left), '<seconds> key down|up NAME' (SDL key names: D, Space, Left Shift, Return, Up)\n"
           "or '<seconds> back|suspend|resume|quit'; '#' starts a comment. A script whose first\n"
           "line is '" +
           std::string(kSongTimesHeader) +
           "' counts from the start of the --play song's music.\n"
           "A headless run without --frames ends when its script and screenshots are done.\n";
}

bool parseOptions(int argc, const char* const* argv, ProgramOptions& out, std::string& error) {
    OptionReading reading;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        std::string_view value;
        bool inlineValue = false;
        if (arg.substr(0, 2) == "--") {
            if (const size_t eq = arg.find('='); eq != std::string_view::npos) {
                value = arg.substr(eq + 1);
                arg = arg.substr(0, eq);
                inlineValue = true;
            }
        }
        const std::string name(arg);
        const ProgramOption* option = findOption(arg);
        if (!option) {
            error = arg.substr(0, 1) == "-" ? "unknown option '" + name + "'"
                                            : "unexpected argument '" + name + "'";
            return false;
        }
        if (!option->value && inlineValue) {
            error = name + " takes no value";
            return false;
        }
        if (option->value) {
            if (!inlineValue && i + 1 < argc) value = argv[++i];
            if (value.empty()) {
                error = name + " needs a value (" + option->value + ")";
                return false;
            }
        }
        if (const char* expected = option->take(value, reading)) {
            error = "bad value '" + std::string(value) + "' for " + name + " (" + expected + ")";
            return false;
        }
    }
    if (!checkTogether(reading, error)) return false;
    out = reading.o;
    return true;
}

bool findCatalogueSong(const std::string& name, int& song, std::string& error) {
    // The catalogue's tables are class-wide; they are emptied again for the game to load its own.
    _nel_record_list::__clear();
    CNeL().Create(true);
    const _c_name songs = _nel_record_list::GetRecordListNameList();
    _nel_record_list::__clear();
    std::string names;
    for (int i = 0; i < std::min(songs.GetCnt(), kPlayableSongs); ++i) {
        const std::string folder = songs.GetName(i).c_str();
        if (folder == name) {
            song = i;
            return true;
        }
        names += (names.empty() ? "" : ", ") + forLog(folder);
    }
    error = "unknown song '" + forLog(name) + "' for --play (" +
            (names.empty() ? std::string("the catalogue lists no songs") : "songs: " + names) + ")";
    return false;
}

void keepLargeBlocksApart() {
    // glibc's default: where its limit for blocks of their own starts, before it moves.
    constexpr int kLargeBlockBytes = 128 * 1024;
    mallopt(M_MMAP_THRESHOLD, kLargeBlockBytes);
}

std::string defaultResourcesDir() {
    return resourcesBeside(executableDir());
}

std::string resourcesBeside(const std::string& programDir) {
    namespace fs = std::filesystem;
    const fs::path bin(programDir);
    // Installed: <prefix>/bin and <prefix>/share/vinylkeys; a build folder: bin/ and resources/.
    const fs::path candidates[] = {bin.parent_path() / "share" / "vinylkeys", bin.parent_path() / "resources",
                                   bin / "resources"};
    std::error_code ec;
    // A candidate counts only with an image folder inside, so some other folder called resources
    // is passed over. For /usr/bin the order is /usr/share/vinylkeys, /usr/resources,
    // /usr/bin/resources.
    for (const fs::path& dir : candidates)
        if (fs::is_directory(dir / "image", ec)) return dir.string();
    // With no match the installed place is returned although it may not exist; runProgram() then
    // logs that path.
    return candidates[0].string();
}

std::string versionText() {
    return std::string("vinylkeys ") + VK_VERSION + "\n";
}

// ---- the run ----

namespace {

// A run as configure leaves it: the options with what a replay brings, the input script, the desktop's
// settings and the description of the run that the application is made with.
struct RunSetup {
    ProgramOptions options;
    std::vector<ScriptEvent> script;
    bool songTimes = false; // the script counts its times from the song's start
    bool replaying = false;
    Replay replay;
    std::string settingsPath;
    DesktopSettings settings;
    SettingsLoad settingsLoad;
    std::string replaysDir;
    ScratchFolder scratch; // a replay's copy of the save record
    RunDescription run;
};

// Reads and checks what the options name (the script, the replay, the settings, the song) and sets up
// the engine's folders and keys. 0, or the exit status with a message in error.
int configure(RunSetup& s, std::string& error) {
    ProgramOptions& options = s.options;
    if (!options.inputFile.empty() && !loadInputScript(options.inputFile, s.script, error)) return kExitUsage;
    // Screenshots nobody could keep are refused up front, as an audio log that cannot be written is.
    if (!options.shotTimesMicros.empty() && !ShotSchedule::prepareFolder(options.shotsDir, error))
        return kExitUsage;
    s.songTimes = !options.inputFile.empty() && timedFromSong(options.inputFile);
    if (s.songTimes && options.playSong.empty()) {
        error = options.inputFile + " counts its times from the song's start and needs --play NAME";
        return kExitUsage;
    }

    // A replay brings its song, level, window, offset and keys; its file is refused whole when damaged.
    s.replaying = !options.replayFile.empty();
    if (s.replaying) {
        if (!loadReplayFile(options.replayFile, s.replay, error)) return kExitUsage;
        options.playSong = s.replay.song;
        options.playLevel = s.replay.level;
        options.autoPlay = false;
        options.width = s.replay.width, options.height = s.replay.height;
        options.sizeGiven = true;
        options.fullscreen = false;
    }

    const std::string resources = options.resourcesDir.empty() ? defaultResourcesDir() : options.resourcesDir;
    std::error_code ec;
    if (!std::filesystem::is_directory(resources, ec)) log("no resources folder at %s", resources.c_str());
    Files::shared().setResourceRoot(resources);
    if (!options.dataDir.empty()) Files::shared().setWritableDir(options.dataDir);
    const std::string dataDir = Files::shared().writableDir();
    s.settingsPath = dataDir + kSettingsFileName;
    s.settingsLoad = loadSettings(s.settingsPath, s.settings);
    setKeyBindings(s.settings.keys);
    setKeyNamer(&keyName);
    s.replaysDir = dataDir + "replays";
    Files::removeUnfinishedWrites(s.replaysDir);
    s.run.dataDir = dataDir;
    // A replay plays on a copy of the save record: its result screen changes nothing of the player's.
    if (s.replaying) {
        setKeyBindings(s.replay.keys);
        if (!s.scratch.make(error)) return kExitFailure;
        std::filesystem::copy_file(dataDir + "newData.dat", s.scratch.path() + "/newData.dat", ec);
        s.run.dataDir = s.scratch.path();
    }
    if (!options.playSong.empty()) {
        int song = -1;
        if (!findCatalogueSong(options.playSong, song, error)) return kExitUsage;
        s.run.play = PlayRequest{song, PlayRules::LevelOfShown(options.playLevel), options.autoPlay};
    }
    return 0;
}

// How late the sound is heard: what a replay was played with, else what the settings say, else ("auto")
// what the window's device says of its latency, where it can tell. Headless there is no device to be late.
int audioOffsetMs(const RunSetup& s, const DesktopBackend* device) {
    if (s.replaying) return s.replay.offsetMs;
    if (s.settings.offsetMs) return *s.settings.offsetMs;
    return device ? std::max(0, device->measuredOutputLatencyMs()) : 0;
}

// The application on the backend. Every manual play of the game is recorded; a replay is checked
// against its recording; a calibration runs in place of the game and keeps what it measured with the
// other settings. A script timed from the song (songClock, headless) adds its input before either sees
// the frames.
int play(RunSetup& s, Backend& backend, FrameHook* songClock, bool window,
         const RunApplicationFactory& makeGame, std::ostream& out, std::ostream& err) {
    if (s.replaying) {
        ReplayPlayer player(s.replay, window);
        s.run.observer = &player;
        const int status = runOn(backend, {songClock, &player}, s.run, s.options.frames, makeGame);
        s.run.observer = nullptr;
        return replayVerdict(player, s.options.replayFile, status, out, err);
    }
    if (s.options.calibrate) {
        const RunApplicationFactory calibration =
            [&s](const RunDescription&) -> std::unique_ptr<Application> {
            return std::make_unique<CalibrationApp>([&s](int ms) {
                s.settings.offsetMs = std::clamp(ms, -kMaxOffsetMs, kMaxOffsetMs);
                return !s.settingsLoad.unreadable && saveSettings(s.settingsPath, s.settings) ? s.settingsPath
                                                                                              : std::string();
            });
        };
        return runOn(backend, {songClock}, s.run, s.options.frames, calibration);
    }
    ReplayRecorder recorder(s.replaysDir);
    s.run.observer = &recorder;
    const int status = runOn(backend, {songClock, &recorder}, s.run, s.options.frames, makeGame);
    s.run.observer = nullptr;
    return status;
}

int runHeadless(RunSetup& s, const RunApplicationFactory& makeGame, std::ostream& out, std::ostream& err) {
    const ProgramOptions& options = s.options;
    std::string error;
    HeadlessOptions h;
    h.width = options.width;
    h.height = options.height;
    if (!s.songTimes) h.script = std::move(s.script);
    h.shotTimesMicros = options.shotTimesMicros;
    h.shotsDir = options.shotsDir;
    h.audioLogFile = options.audioLogFile;
    h.quitWhenDone = options.frames == 0 && !s.songTimes && !s.replaying;
    std::unique_ptr<HeadlessBackend> backend = HeadlessBackend::create(h, error);
    if (!backend) {
        err << "vinylkeys: " << error << "\n";
        return kExitUsage;
    }
    installHostHandlers(backend->host(), ZelkCommon::kUtilClass, ZelkCommon::kActivityClass,
                        headlessServices());
    s.run.audioOffsetMs = audioOffsetMs(s, nullptr);
    int status = 0;
    if (s.songTimes) {
        const int64_t lastShot =
            options.shotTimesMicros.empty()
                ? -1
                : *std::max_element(options.shotTimesMicros.begin(), options.shotTimesMicros.end());
        SongClock clock(*backend, std::move(s.script), options.frames == 0, lastShot);
        status = play(s, *backend, &clock, false, makeGame, out, err);
    } else {
        status = play(s, *backend, nullptr, false, makeGame, out, err);
    }
    if (!backend->finish(error)) {
        err << "vinylkeys: " << error << "\n";
        return status != 0 ? status : kExitFailure;
    }
    return status;
}

int runDesktop(RunSetup& s, const RunApplicationFactory& makeGame, std::ostream& out, std::ostream& err) {
    const ProgramOptions& options = s.options;
    DesktopSettings& settings = s.settings;
    // The desktop keeps its settings file: made on the first run so the player finds it, and written
    // again when it had problems, so each is reported once. One that cannot be read is never replaced.
    const bool keepSettings = s.replaying || s.settingsLoad.unreadable;
    if (!keepSettings && (!s.settingsLoad.found || s.settingsLoad.repaired))
        saveSettings(s.settingsPath, settings);
    DesktopOptions d;
    d.width = options.sizeGiven ? options.width : settings.width;
    d.height = options.sizeGiven ? options.height : settings.height;
    d.fullscreen = options.fullscreen || settings.fullscreen;
    d.shotTimesMicros = options.shotTimesMicros;
    d.shotsDir = options.shotsDir;
    d.iconPath = Files::shared().fullPath(kWindowIcon);
    std::string error;
    std::unique_ptr<DesktopBackend> backend = DesktopBackend::create(d, error);
    if (!backend) {
        err << "vinylkeys: cannot open a window (" << error << "); without a display run it headless, e.g.\n"
            << "  vinylkeys --headless --frames 600 --shot 1.0,2.5 --shots shots\n";
        return kExitFailure;
    }
    installHostHandlers(backend->host(), ZelkCommon::kUtilClass, ZelkCommon::kActivityClass,
                        desktopServices(*backend));
    s.run.audioOffsetMs = audioOffsetMs(s, backend.get());
    const int status = play(s, *backend, nullptr, true, makeGame, out, err);
    if (keepSettings) return status;
    // What the player did to the window (F11, a resize) is where the next run starts.
    const Size windowed = backend->windowedSize();
    const bool resized = int(windowed.width) != d.width || int(windowed.height) != d.height;
    if (backend->isFullscreen() != d.fullscreen || resized) {
        settings.fullscreen = backend->isFullscreen();
        if (resized && windowed.width >= kMinWindowWidth && windowed.height >= kMinWindowHeight)
            settings.width = int(windowed.width), settings.height = int(windowed.height);
        saveSettings(s.settingsPath, settings);
    }
    return status;
}

} // namespace

int runProgram(int argc, const char* const* argv, const ApplicationFactory& makeApp, std::ostream& out,
               std::ostream& err) {
    return runProgram(argc, argv, RunApplicationFactory([&](const RunDescription&) { return makeApp(); }),
                      out, err);
}

int runProgram(int argc, const char* const* argv, const RunApplicationFactory& makeGame, std::ostream& out,
               std::ostream& err) {
    RunSetup s;
    std::string error;
    if (!parseOptions(argc, argv, s.options, error)) {
        err << "vinylkeys: " << error << " (see vinylkeys --help)\n";
        return kExitUsage;
    }
    if (s.options.help) {
        out << usageText();
        return 0;
    }
    if (s.options.version) {
        out << versionText();
        return 0;
    }
    if (const int status = configure(s, error); status != 0) {
        err << "vinylkeys: " << error << "\n";
        return status;
    }
    return s.options.headless ? runHeadless(s, makeGame, out, err) : runDesktop(s, makeGame, out, err);
}

} // namespace vk
