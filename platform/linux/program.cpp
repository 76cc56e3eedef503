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
#include "engine/core/audio_offset.h"
#include "engine/core/director.h"
#include "engine/base/files.h"
#include "engine/core/keys.h"
#include "engine/base/log.h"
#include "host/ZelkCommon.h"

#include "NeL/Catalogue.h"
#include "NeL/NeL.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <ostream>
#include <string_view>
#include <system_error>

#ifndef VK_VERSION
#define VK_VERSION "0"
#endif

namespace vk {
namespace {

// The song select offers two records of ten songs, and the save record keeps the bests of those.
constexpr int kPlayableSongs = 20;
// The record of the song select: the game's own picture, and round as icons are.
constexpr const char* kWindowIcon = "image/bg_lp_01.png";

bool parseInt(std::string_view text, long& value) {
    long v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return false;
    value = v;
    return true;
}

bool parseSize(std::string_view text, int& width, int& height) {
    const size_t x = text.find('x');
    if (x == std::string_view::npos) return false;
    long w = 0, h = 0;
    if (!parseInt(text.substr(0, x), w) || !parseInt(text.substr(x + 1), h)) return false;
    if (w < 1 || h < 1 || w > kMaxWindowSide || h > kMaxWindowSide) return false;
    width = int(w), height = int(h);
    return true;
}

bool parseShotList(std::string_view text, std::vector<int64_t>& times) {
    std::vector<int64_t> parsed;
    size_t start = 0;
    while (true) {
        const size_t comma = text.find(',', start);
        int64_t t = 0;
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
// hooks (null ones left out) see the frames in their order for the length of the run.
int runOn(Backend& backend, std::initializer_list<FrameHook*> hooks, const ProgramOptions& options,
          const OptionsApplicationFactory& makeApp) {
    std::unique_ptr<Application> app = makeApp(options);
    Director& director = Director::shared();
    for (FrameHook* hook : hooks)
        director.addFrameHook(hook);
    const int status = runApplication(*app, backend, options.frames);
    for (FrameHook* hook : hooks)
        director.removeFrameHook(hook);
    return status;
}

// Whether the script file's first line says its times count from the song's start.
bool timedFromSong(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string first;
    std::getline(in, first);
    while (!first.empty() && (first.back() == '\r' || first.back() == ' ' || first.back() == '\t'))
        first.pop_back();
    return first == kSongTimesHeader;
}

// A folder of the system's temporary folder, removed with its contents.
class ScratchFolder {
public:
    ScratchFolder() = default;
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    ~ScratchFolder() {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    bool make(std::string& error) {
        std::error_code ec;
        std::string pattern = (std::filesystem::temp_directory_path(ec) / "vinylkeys-replay-XXXXXX").string();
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

bool loadReplayFile(const std::string& path, Replay& replay, std::string& error) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec || std::filesystem::is_directory(path, ec)) {
        error = "cannot read the replay " + path + (ec ? ": " + ec.message() : ": it is a folder");
        return false;
    }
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

std::string usageText() {
    return "Usage: vinylkeys [options]\n"
           "Plays Vinyl Keys in a window, or headless (no window, no sound, virtual time) for tests.\n"
           "\n"
           "  --size WxH        window size in pixels (default 1024x768)\n"
           "  --fullscreen      start in desktop fullscreen (F11 or Alt+Enter switch it)\n"
           "  --resources DIR   read images, sounds and charts from DIR\n"
           "                    (default: share/vinylkeys beside the program's folder, or the build's\n"
           "                    resources/)\n"
           "  --data-dir DIR    keep the save record in DIR (default: $XDG_DATA_HOME/vinylkeys)\n"
           "  --headless        run without window or sound; each frame advances the clock by 1/60 s\n"
           "  --frames N        stop after N frames\n"
           "  --input FILE      headless: play the timed input script FILE\n"
           "  --shot T[,T...]   save a screenshot of the first frame at or after each time T (seconds)\n"
           "  --shots DIR       folder for the screenshots, named shot-SSS.mmm.png (default: .)\n"
           "  --audio-log FILE  headless: write every audio call with its time to FILE\n"
           "  --play NAME       play the song NAME (its folder name, e.g. fur_elise) right after the logo\n"
           "  --level 1|2|3     the level of --play: notes fly 1.3 s, 1.0 s (default) or 0.8 s\n"
           "  --auto            the game plays --play itself (a demonstration, no result screen)\n"
           "  --replay FILE     play a recorded play again (headless too) and check it reaches the same\n"
           "                    result; exit 1 when it does not, 2 for a damaged file\n"
           "  --calibrate       measure how late the sound is heard: press Space on each of 16 clicks;\n"
           "                    the offset is saved in settings.ini\n"
           "  --version         print the version\n"
           "  --help            show this help\n"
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
    ProgramOptions o;
    bool levelGiven = false;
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
        auto flag = [&]() {
            if (inlineValue) error = name + " takes no value";
            return !inlineValue;
        };
        auto take = [&](const char* what) {
            if (!inlineValue) {
                if (i + 1 >= argc) {
                    error = name + " needs a value (" + what + ")";
                    return false;
                }
                value = argv[++i];
            }
            if (value.empty()) {
                error = name + " needs a value (" + what + ")";
                return false;
            }
            return true;
        };
        auto bad = [&](const char* what) {
            error = "bad value '" + std::string(value) + "' for " + name + " (" + what + ")";
            return false;
        };

        if (name == "--help" || name == "-h") {
            if (!flag()) return false;
            o.help = true;
        } else if (name == "--version") {
            if (!flag()) return false;
            o.version = true;
        } else if (name == "--calibrate") {
            if (!flag()) return false;
            o.calibrate = true;
        } else if (name == "--replay") {
            if (!take("FILE")) return false;
            o.replayFile = value;
        } else if (name == "--fullscreen") {
            if (!flag()) return false;
            o.fullscreen = true;
        } else if (name == "--headless") {
            if (!flag()) return false;
            o.headless = true;
        } else if (name == "--size") {
            if (!take("WxH")) return false;
            if (!parseSize(value, o.width, o.height)) return bad("WxH, 1 to 16384 pixels a side");
            o.sizeGiven = true;
        } else if (name == "--frames") {
            if (!take("N")) return false;
            if (!parseInt(value, o.frames) || o.frames < 1) return bad("a whole number of frames, 1 or more");
        } else if (name == "--shot") {
            if (!take("T[,T...]")) return false;
            if (!parseShotList(value, o.shotTimesMicros))
                return bad("seconds such as 1.5, separated by commas");
        } else if (name == "--resources") {
            if (!take("DIR")) return false;
            std::error_code ec;
            if (!std::filesystem::is_directory(std::string(value), ec)) return bad("an existing folder");
            o.resourcesDir = value;
        } else if (name == "--data-dir") {
            if (!take("DIR")) return false;
            o.dataDir = value;
        } else if (name == "--input") {
            if (!take("FILE")) return false;
            o.inputFile = value;
        } else if (name == "--shots") {
            if (!take("DIR")) return false;
            o.shotsDir = value;
        } else if (name == "--audio-log") {
            if (!take("FILE")) return false;
            o.audioLogFile = value;
        } else if (name == "--play") {
            if (!take("NAME")) return false;
            o.playSong = value;
        } else if (name == "--level") {
            if (!take("1|2|3")) return false;
            long level = 0;
            if (!parseInt(value, level) || level < PlayRules::kLowestShownLevel ||
                level > PlayRules::kHighestShownLevel)
                return bad("1, 2 or 3");
            o.playLevel = int(level);
            levelGiven = true;
        } else if (name == "--auto") {
            if (!flag()) return false;
            o.autoPlay = true;
        } else if (arg.substr(0, 1) == "-") {
            error = "unknown option '" + name + "'";
            return false;
        } else {
            error = "unexpected argument '" + name + "'";
            return false;
        }
    }
    if (o.help || o.version) {
        out = o;
        return true;
    }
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
    if (o.playSong.empty() && (levelGiven || o.autoPlay)) {
        error = std::string(levelGiven ? "--level" : "--auto") + " needs --play NAME (the song to play)";
        return false;
    }
    if (o.headless && o.frames == 0 && o.inputFile.empty() && o.shotTimesMicros.empty() &&
        o.replayFile.empty()) {
        error = "--headless needs --frames N, --shot or --input to know when to stop";
        return false;
    }
    out = o;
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
        names += (names.empty() ? "" : ", ") + folder;
    }
    error = "unknown song '" + name + "' for --play (" +
            (names.empty() ? std::string("the catalogue lists no songs") : "songs: " + names) + ")";
    return false;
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
    for (const fs::path& dir : candidates)
        if (fs::is_directory(dir / "image", ec)) return dir.string();
    return candidates[0].string();
}

std::string versionText() {
    return std::string("vinylkeys ") + VK_VERSION + "\n";
}

int runProgram(int argc, const char* const* argv, const ApplicationFactory& makeApp, std::ostream& out,
               std::ostream& err) {
    return runProgram(argc, argv, OptionsApplicationFactory([&](const ProgramOptions&) { return makeApp(); }),
                      out, err);
}

int runProgram(int argc, const char* const* argv, const OptionsApplicationFactory& gameFactory,
               std::ostream& out, std::ostream& err) {
    ProgramOptions options;
    std::string error;
    if (!parseOptions(argc, argv, options, error)) {
        err << "vinylkeys: " << error << " (see vinylkeys --help)\n";
        return kExitUsage;
    }
    if (options.help) {
        out << usageText();
        return 0;
    }
    if (options.version) {
        out << versionText();
        return 0;
    }

    std::vector<ScriptEvent> script;
    if (!options.inputFile.empty() && !loadInputScript(options.inputFile, script, error)) {
        err << "vinylkeys: " << error << "\n";
        return kExitUsage;
    }
    // Screenshots nobody could keep are refused up front, as an audio log that cannot be written is.
    if (!options.shotTimesMicros.empty() && !ShotSchedule::prepareFolder(options.shotsDir, error)) {
        err << "vinylkeys: " << error << "\n";
        return kExitUsage;
    }
    const bool songTimes = !options.inputFile.empty() && timedFromSong(options.inputFile);
    if (songTimes && options.playSong.empty()) {
        err << "vinylkeys: " << options.inputFile
            << " counts its times from the song's start and needs --play NAME\n";
        return kExitUsage;
    }

    // A replay brings its song, level, window, offset and keys; its file is refused whole when damaged.
    Replay replay;
    const bool replaying = !options.replayFile.empty();
    if (replaying) {
        if (!loadReplayFile(options.replayFile, replay, error)) {
            err << "vinylkeys: " << error << "\n";
            return kExitUsage;
        }
        options.playSong = replay.song;
        options.playLevel = replay.level;
        options.autoPlay = false;
        options.width = replay.width, options.height = replay.height;
        options.sizeGiven = true;
        options.fullscreen = false;
    }

    const std::string resources = options.resourcesDir.empty() ? defaultResourcesDir() : options.resourcesDir;
    std::error_code ec;
    if (!std::filesystem::is_directory(resources, ec)) log("no resources folder at %s", resources.c_str());
    Files::shared().setResourceRoot(resources);
    if (!options.dataDir.empty()) Files::shared().setWritableDir(options.dataDir);
    const std::string settingsPath = Files::shared().writableDir() + kSettingsFileName;
    DesktopSettings settings;
    const SettingsLoad settingsLoad = loadSettings(settingsPath, settings);
    setKeyBindings(settings.keys);
    setKeyNamer(&keyName);
    // A calibration runs in place of the game and keeps what it measured with the other settings.
    const OptionsApplicationFactory calibration = [&](const ProgramOptions&) -> std::unique_ptr<Application> {
        return std::make_unique<CalibrationApp>([&](int ms) {
            settings.offsetMs = std::clamp(ms, -kMaxOffsetMs, kMaxOffsetMs);
            return !settingsLoad.unreadable && saveSettings(settingsPath, settings) ? settingsPath
                                                                                    : std::string();
        });
    };
    const OptionsApplicationFactory& makeApp = options.calibrate ? calibration : gameFactory;
    // Headless there is no device to be late: only an offset the settings give applies.
    setAudioOffsetMs(settings.offsetMs.value_or(0));
    const std::string replaysDir = Files::shared().writableDir() + "replays";
    Files::removeUnfinishedWrites(replaysDir);
    // A replay plays on a copy of the save record: its result screen changes nothing of the player's.
    ScratchFolder scratch;
    if (replaying) {
        setKeyBindings(replay.keys);
        setAudioOffsetMs(replay.offsetMs);
        if (!scratch.make(error)) {
            err << "vinylkeys: " << error << "\n";
            return kExitFailure;
        }
        std::filesystem::copy_file(Files::shared().writableDir() + "newData.dat",
                                   scratch.path() + "/newData.dat", ec);
        Files::shared().setWritableDir(scratch.path());
    }
    // Every manual play of the game is recorded; a replay is checked against its recording. A script
    // timed from the song (songClock, headless) adds its input before either sees the frames.
    FrameHook* songClock = nullptr;
    const auto play = [&](Backend& backend, bool window) -> int {
        if (replaying) {
            ReplayPlayer player(replay, window);
            setPlayObserver(&player);
            const int status = runOn(backend, {songClock, &player}, options, makeApp);
            setPlayObserver(nullptr);
            return replayVerdict(player, options.replayFile, status, out, err);
        }
        if (options.calibrate) return runOn(backend, {songClock}, options, makeApp);
        ReplayRecorder recorder(replaysDir);
        setPlayObserver(&recorder);
        const int status = runOn(backend, {songClock, &recorder}, options, makeApp);
        setPlayObserver(nullptr);
        return status;
    };
    if (!options.playSong.empty() && !findCatalogueSong(options.playSong, options.playSongNumber, error)) {
        err << "vinylkeys: " << error << "\n";
        return kExitUsage;
    }

    if (options.headless) {
        HeadlessOptions h;
        h.width = options.width;
        h.height = options.height;
        if (!songTimes) h.script = std::move(script);
        h.shotTimesMicros = options.shotTimesMicros;
        h.shotsDir = options.shotsDir;
        h.audioLogFile = options.audioLogFile;
        h.quitWhenDone = options.frames == 0 && !songTimes && !replaying;
        std::unique_ptr<HeadlessBackend> backend = HeadlessBackend::create(h, error);
        if (!backend) {
            err << "vinylkeys: " << error << "\n";
            return kExitUsage;
        }
        installHostHandlers(backend->host(), ZelkCommon::kUtilClass, ZelkCommon::kActivityClass,
                            headlessServices());
        int status = 0;
        if (songTimes) {
            const int64_t lastShot =
                options.shotTimesMicros.empty()
                    ? -1
                    : *std::max_element(options.shotTimesMicros.begin(), options.shotTimesMicros.end());
            SongClock clock(*backend, std::move(script), options.frames == 0, lastShot);
            songClock = &clock;
            status = play(*backend, false);
            songClock = nullptr;
        } else {
            status = play(*backend, false);
        }
        if (!backend->finish(error)) {
            err << "vinylkeys: " << error << "\n";
            return status != 0 ? status : kExitFailure;
        }
        return status;
    }

    // The desktop keeps its settings file: made on the first run so the player finds it, and written
    // again when it had problems, so each is reported once. One that cannot be read is never replaced.
    const bool keepSettings = replaying || settingsLoad.unreadable;
    if (!keepSettings && (!settingsLoad.found || settingsLoad.repaired)) saveSettings(settingsPath, settings);
    DesktopOptions d;
    d.width = options.sizeGiven ? options.width : settings.width;
    d.height = options.sizeGiven ? options.height : settings.height;
    d.fullscreen = options.fullscreen || settings.fullscreen;
    d.shotTimesMicros = options.shotTimesMicros;
    d.shotsDir = options.shotsDir;
    d.iconPath = Files::shared().fullPath(kWindowIcon);
    std::unique_ptr<DesktopBackend> backend = DesktopBackend::create(d, error);
    if (!backend) {
        err << "vinylkeys: cannot open a window (" << error << "); without a display run it headless, e.g.\n"
            << "  vinylkeys --headless --frames 600 --shot 1.0,2.5 --shots shots\n";
        return kExitFailure;
    }
    installHostHandlers(backend->host(), ZelkCommon::kUtilClass, ZelkCommon::kActivityClass,
                        desktopServices(*backend));
    // "auto": what the device says of its latency, where it can tell.
    if (!replaying)
        setAudioOffsetMs(settings.offsetMs ? *settings.offsetMs
                                           : std::max(0, backend->measuredOutputLatencyMs()));
    const int status = play(*backend, true);
    if (keepSettings) return status;
    // What the player did to the window (F11, a resize) is where the next run starts.
    const Size windowed = backend->windowedSize();
    const bool resized = int(windowed.width) != d.width || int(windowed.height) != d.height;
    if (backend->isFullscreen() != d.fullscreen || resized) {
        settings.fullscreen = backend->isFullscreen();
        if (resized && windowed.width >= kMinWindowWidth && windowed.height >= kMinWindowHeight)
            settings.width = int(windowed.width), settings.height = int(windowed.height);
        saveSettings(settingsPath, settings);
    }
    return status;
}

} // namespace vk
