// The desktop's additions end to end: a play from the keyboard alone (every lane key pressed on its
// note's time and held through long notes) ends with no miss; the audio offset of settings.ini makes keys
// pressed that much late grade as on-time ones; every manual play is recorded and its replay reaches
// the same result without touching the save record, a desktop-timed one too.
#include "NeL/Catalogue.h"
#include "NeL/NeL.h"
#include "NeL/PlayRules.h"
#include "NeL/RecordList.h"

#include "engine/backend/desktop/desktop_backend.h"
#include "engine/backend/common/key_names.h"
#include "engine/base/files.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>

namespace {

namespace fs = std::filesystem;

// The save record's best scores from byte 0 and best rates (accuracy in percent) from byte 260, one int
// per song.
constexpr int kBestScoreAt = 0;
constexpr int kBestRateAt = 260;
// A tap is held for this long, or until just before the next note of its lane.
constexpr double kTapSeconds = 0.05;
constexpr double kReleaseBeforeNextSeconds = 0.02;

std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool builtSongs() {
    return fs::exists(fs::path(VK_RESOURCES_DIR) / "NeL_Data/list.xml");
}

// The lane keys of the default settings, by SDL name.
const std::vector<std::string>& laneKeys(int lanes) {
    static const std::map<int, std::vector<std::string>> keys = {
        {4, {"D", "F", "J", "K"}}, {5, {"D", "F", "Space", "J", "K"}}, {6, {"S", "D", "F", "J", "K", "L"}}};
    static const std::vector<std::string> none;
    const auto it = keys.find(lanes);
    return it == keys.end() ? none : it->second;
}

struct KeyNote {
    double seconds; // from the start of the song's music
    double holdSeconds;
    int lane;
};

struct KeySong {
    int number = -1;
    int lanes = 0;
    std::vector<KeyNote> notes;
};

KeySong loadSong(const std::string& name) {
    KeySong song;
    const std::string previous = vk::Files::shared().resourceRoot();
    vk::Files::shared().setResourceRoot(VK_RESOURCES_DIR);
    _nel_record_list::__clear();
    CNeL nel;
    nel.Create(true);
    const _c_name list = _nel_record_list::GetRecordListNameList();
    for (int i = 0; i < list.GetCnt(); ++i)
        if (list.GetName(i).c_str() == name) song.number = i;
    if (song.number >= 0) {
        const CVTString listName = list.GetName(song.number);
        nel.RecordLoad(listName, _nel_record_list::GetRecordDataName(listName, 0), CVTString("Piano"));
        if (const CRecordData* chart = CRecordList::GetRecordData()) {
            song.lanes = chart->GetInfoLine();
            for (int i = 0; i < chart->GetSelCnt(); ++i) {
                const CSel& e = *chart->GetSel(i);
                const double ms =
                    PlayRules::EventMs(chart->GetInfoMsPerBeat(), chart->GetInfoBeat(), e.m_nBar, e.m_nTick);
                const double hold = PlayRules::IsLongEvent(e.m_nLength)
                                        ? double(e.m_nLength) * chart->GetInfoMsPerBeat() / 1000
                                        : kTapSeconds;
                song.notes.push_back({ms / 1000, hold, e.m_nLane});
            }
        }
    }
    nel.__deleteRec();
    _nel_record_list::__clear();
    vk::Files::shared().setResourceRoot(previous);
    return song;
}

// A pause on Escape and a continue on Escape again, at song times: the field stands still from the frame
// before the pause until the end of the continue's 3-2-1 (three numbers of 0.6 s, whose last frame still
// stands), so the notes after it come that much later.
struct PauseAndContinue {
    double pauseAt = -1, continueAt = -1; // -1: no pause
    double stoodSeconds() const { return continueAt - pauseAt + (3 * 36 + 1) / 60.0; }
};

// Each note's key goes down on its time (plus `late`) and up once held, never past the next press of that
// key.
std::string keyScript(const KeySong& song, double late = 0, PauseAndContinue pause = {}) {
    std::vector<std::pair<double, std::string>> lines;
    const std::vector<std::string>& keys = laneKeys(song.lanes);
    for (size_t i = 0; i < song.notes.size(); ++i) {
        const KeyNote& n = song.notes[i];
        double up = n.seconds + n.holdSeconds;
        for (size_t j = i + 1; j < song.notes.size(); ++j) {
            if (song.notes[j].lane != n.lane) continue;
            up = std::min(up, song.notes[j].seconds - kReleaseBeforeNextSeconds);
            break;
        }
        up = std::max(up, n.seconds + 0.001);
        const std::string& key = keys[size_t(n.lane)];
        lines.push_back({n.seconds + late, "key down " + key});
        lines.push_back({up + late, "key up " + key});
    }
    if (pause.pauseAt >= 0) {
        for (auto& line : lines)
            if (line.first >= pause.pauseAt) line.first += pause.stoodSeconds();
        lines.push_back({pause.pauseAt, "back"});
        lines.push_back({pause.continueAt, "back"});
    }
    std::stable_sort(lines.begin(), lines.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::ostringstream out;
    out << PlayRules::kSongTimesHeader << "\n";
    out.setf(std::ios::fixed);
    out.precision(6);
    for (const auto& [at, what] : lines)
        out << at << " " << what << "\n";
    out << (lines.empty() ? 0.0 : lines.back().first) + 8 << " quit\n";
    return out.str();
}

struct KeyRun {
    int status = -1;
    fs::path dir;
    std::string log;
};

KeyRun run(const std::string& test, const std::string& args, const std::string& script,
           const std::string& settings = "") {
    KeyRun r;
    r.dir = fs::path(VK_E2E_OUT) / "keyboard" / test;
    fs::remove_all(r.dir);
    fs::create_directories(r.dir / "data");
    if (!settings.empty()) std::ofstream(r.dir / "data" / "settings.ini") << settings;
    std::ofstream(r.dir / "input.txt") << script;
    const std::string command = std::string("'") + VK_PROGRAM + "' --headless --resources '" +
                                VK_RESOURCES_DIR + "' --data-dir '" + (r.dir / "data").string() + "' " +
                                args + " --input '" + (r.dir / "input.txt").string() + "' --audio-log '" +
                                (r.dir / "audio.txt").string() + "' > '" + (r.dir / "log.txt").string() +
                                "' 2>&1";
    r.status = std::system(command.c_str());
    r.log = readText(r.dir / "log.txt");
    return r;
}

// vinylkeys --replay FILE, headless, on the data folder of a run; out and err apart.
struct ReplayRun {
    int status = -1;
    std::string out, err;
};

ReplayRun replay(const fs::path& data, const fs::path& file, const std::string& extra = "--headless") {
    const fs::path out = file.string() + ".out", err = file.string() + ".err";
    const std::string command = std::string("'") + VK_PROGRAM + "' " + extra + " --resources '" +
                                VK_RESOURCES_DIR + "' --data-dir '" + data.string() + "' --replay '" +
                                file.string() + "' > '" + out.string() + "' 2> '" + err.string() + "'";
    ReplayRun r;
    const int raw = std::system(command.c_str());
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = readText(out);
    r.err = readText(err);
    return r;
}

std::vector<fs::path> replaysIn(const fs::path& data) {
    std::vector<fs::path> files;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(data / "replays", ec))
        if (entry.path().extension() == ".txt") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

// The text with every line that starts with `prefix` left out.
std::string without(const std::string& text, const std::string& prefix) {
    std::istringstream in(text);
    std::string out, line;
    while (std::getline(in, line))
        if (line.rfind(prefix, 0) != 0) out += line + "\n";
    return out;
}

int32_t recordInt(const fs::path& data, int offset) {
    const std::string record = readText(data / "newData.dat");
    int32_t v = -2;
    if (record.size() == 484) std::memcpy(&v, record.data() + offset, 4);
    return v;
}

int32_t bestRate(const fs::path& data, int song) {
    return recordInt(data, kBestRateAt + 4 * song);
}

int32_t bestScore(const fs::path& data, int song) {
    return recordInt(data, kBestScoreAt + 4 * song);
}

class KeyboardPlayE2E : public ::testing::TestWithParam<const char*> {};

TEST_P(KeyboardPlayE2E, EveryKeyOnItsNoteEndsWithNoMiss) {
    if (!builtSongs()) GTEST_SKIP() << "no songs built in " << VK_RESOURCES_DIR;
    const KeySong song = loadSong(GetParam());
    ASSERT_GE(song.number, 0) << GetParam() << " is not in the catalogue";
    ASSERT_LT(song.number, 10) << "a song of the first record";
    ASSERT_FALSE(laneKeys(song.lanes).empty()) << song.lanes << " lanes have no keys";
    const KeyRun r = run(GetParam(), std::string("--play ") + GetParam() + " --level 2", keyScript(song));
    ASSERT_EQ(r.status, 0) << r.log;
    EXPECT_EQ(r.log.find("Vibration"), std::string::npos) << "a miss vibrated";
    const std::string audio = readText(r.dir / "audio.txt");
    EXPECT_NE(audio.find("sound/rank_"), std::string::npos) << "no result screen";
    // No miss and no grade below perfect: the accuracy kept is 100.
    EXPECT_EQ(bestRate(r.dir / "data", song.number), 100);
}

INSTANTIATE_TEST_SUITE_P(FirstRecord, KeyboardPlayE2E, ::testing::Values("lullaby", "ode_to_joy"));

// settings.ini says how late the sound is heard: keys pressed that much after each note's time then grade
// as on-time keys do without an offset, where the same late keys without it lose grades. At level 3 a
// note flies 0.8 s: 40 ms late still grades perfect, 100 ms late no longer does.
TEST(AudioOffsetE2E, LateKeysUnderTheOffsetPlayAsOnTimeOnesWithout) {
    if (!builtSongs()) GTEST_SKIP() << "no songs built in " << VK_RESOURCES_DIR;
    const char* name = "ode_to_joy";
    const KeySong song = loadSong(name);
    ASSERT_GE(song.number, 0);
    const std::string args = std::string("--play ") + name + " --level 3";
    const KeyRun onTime = run("offset-on-time", args, keyScript(song));
    ASSERT_EQ(onTime.status, 0) << onTime.log;
    const int32_t reference = bestScore(onTime.dir / "data", song.number);
    EXPECT_EQ(bestRate(onTime.dir / "data", song.number), 100);
    for (const int ms : {40, 100}) {
        SCOPED_TRACE(std::to_string(ms) + " ms late");
        const std::string tag = "offset-" + std::to_string(ms);
        const KeyRun offset = run(tag + "-with", args, keyScript(song, ms / 1000.0),
                                  "[audio]\noffset_ms = " + std::to_string(ms) + "\n");
        const KeyRun plain = run(tag + "-without", args, keyScript(song, ms / 1000.0));
        ASSERT_EQ(offset.status, 0) << offset.log;
        ASSERT_EQ(plain.status, 0) << plain.log;
        EXPECT_EQ(bestRate(offset.dir / "data", song.number), 100) << "a perfect play";
        EXPECT_EQ(offset.log.find("Vibration"), std::string::npos) << "a miss vibrated";
        EXPECT_EQ(bestScore(offset.dir / "data", song.number), reference) << "graded as the on-time keys";
        if (ms == 100) {
            EXPECT_LT(bestRate(plain.dir / "data", song.number), 100) << "without the offset";
        }
    }
}

// A scripted play is recorded; its replay reaches the same result, writes no replay of its own and leaves
// the save record byte for byte as it was. A replay whose input was taken out says it does not match; a
// damaged one is refused with one line.
TEST(ReplayE2E, ARecordedPlayReplaysToTheSameResult) {
    if (!builtSongs()) GTEST_SKIP() << "no songs built in " << VK_RESOURCES_DIR;
    const KeySong song = loadSong("ode_to_joy");
    ASSERT_GE(song.number, 0);
    const KeyRun played = run("replay-recorded", "--play ode_to_joy --level 2", keyScript(song, 0.02));
    ASSERT_EQ(played.status, 0) << played.log;
    const fs::path data = played.dir / "data";
    const std::vector<fs::path> files = replaysIn(data);
    ASSERT_EQ(files.size(), 1u) << "one replay for the one manual play";
    const std::string record = readText(data / "newData.dat");
    const std::string text = readText(files[0]);
    EXPECT_NE(text.find("result score " + std::to_string(bestScore(data, song.number)) + " "),
              std::string::npos);

    const ReplayRun again = replay(data, files[0]);
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_NE(again.out.find("the same result"), std::string::npos) << again.out;
    EXPECT_EQ(readText(data / "newData.dat"), record) << "a replay changes nothing of the save record";
    EXPECT_EQ(replaysIn(data).size(), 1u) << "a replay is not recorded again";

    const fs::path silent = played.dir / "no-input.txt";
    std::ofstream(silent) << without(text, "e ");
    const ReplayRun differs = replay(data, silent);
    EXPECT_EQ(differs.status, 1) << differs.out << differs.err;
    EXPECT_NE(differs.err.find("does not match"), std::string::npos) << differs.err;

    const fs::path damaged = played.dir / "damaged.txt";
    std::ofstream(damaged) << text.substr(0, text.size() / 2);
    const ReplayRun refused = replay(data, damaged);
    EXPECT_EQ(refused.status, 2);
    EXPECT_NE(refused.err.find("is damaged"), std::string::npos) << refused.err;
    EXPECT_EQ(std::count(refused.err.begin(), refused.err.end(), '\n'), 1) << refused.err;
    EXPECT_EQ(readText(data / "newData.dat"), record);
}

// A play paused and continued on Escape, the keys after it played that much later, still ranks S; its
// replay has the pause and the continue and reaches the same result.
TEST(ReplayE2E, APlayPausedAndContinuedReplaysToTheSameResult) {
    if (!builtSongs()) GTEST_SKIP() << "no songs built in " << VK_RESOURCES_DIR;
    const KeySong song = loadSong("ode_to_joy");
    ASSERT_GE(song.number, 0);
    // Half a frame past a frame's time, so each Escape lands on one frame for certain.
    const PauseAndContinue pause{6.0 + 0.5 / 60, 8.0 + 0.5 / 60};
    const KeyRun played = run("replay-paused", "--play ode_to_joy --level 2", keyScript(song, 0, pause));
    ASSERT_EQ(played.status, 0) << played.log;
    const fs::path data = played.dir / "data";
    const std::vector<fs::path> files = replaysIn(data);
    ASSERT_EQ(files.size(), 1u);
    const std::string text = readText(files[0]);
    EXPECT_NE(text.find("rank S"), std::string::npos) << text.substr(text.rfind("result"));
    EXPECT_EQ(bestRate(data, song.number), 100);
    size_t backs = 0;
    for (size_t at = text.find("\ne back\n"); at != std::string::npos; at = text.find("\ne back\n", at + 1))
        ++backs;
    EXPECT_EQ(backs, 2u) << "the pause and the continue are recorded";
    const std::string audio = readText(played.dir / "audio.txt");
    EXPECT_NE(audio.find("ode_to_joy.ogg once from 6."), std::string::npos) << "the music goes on from 6 s";

    const ReplayRun again = replay(data, files[0]);
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_NE(again.out.find("the same result"), std::string::npos) << again.out;
}

// The desktop backend's side of a keyboard play: the script's keys, as SDL key events, with the window
// events pushed at their song times in between, go through a real window on the dummy video driver, and
// what comes out is the script the play is run on (at the same times).
std::string throughTheDesktop(const std::string& script, const std::vector<std::pair<double, Uint8>>& window,
                              std::string& error) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    vk::DesktopOptions options;
    options.width = 480, options.height = 320;
    std::unique_ptr<vk::DesktopBackend> desktop = vk::DesktopBackend::create(options, error);
    if (!desktop) return {};
    std::vector<vk::InputEvent> ignored;
    desktop->pollInput(ignored); // what the window sent on opening

    std::istringstream in(script);
    std::string line, header;
    std::getline(in, header);
    std::vector<std::pair<double, std::string>> lines;
    while (std::getline(in, line)) {
        const size_t space = line.find(' ');
        lines.push_back({std::stod(line.substr(0, space)), line.substr(space + 1)});
    }
    for (const auto& [at, what] : window)
        lines.push_back({at, std::string("window ") + char('0' + what)});
    std::stable_sort(lines.begin(), lines.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });

    std::ostringstream out;
    out << header << "\n";
    out.setf(std::ios::fixed);
    out.precision(6);
    for (const auto& [at, what] : lines) {
        SDL_Event e{};
        if (what.rfind("window ", 0) == 0) {
            e.type = SDL_WINDOWEVENT;
            e.window.event = Uint8(what.back() - '0');
        } else if (what.rfind("key ", 0) == 0) {
            const bool down = what.rfind("key down ", 0) == 0;
            e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
            e.key.keysym.sym = SDL_GetKeyFromName(what.substr(down ? 9 : 7).c_str());
        } else {
            out << at << " " << what << "\n"; // the closing quit
            continue;
        }
        SDL_PushEvent(&e);
        std::vector<vk::InputEvent> events;
        desktop->pollInput(events);
        for (const vk::InputEvent& ev : events) {
            using Kind = vk::InputEvent::Kind;
            out << at << " ";
            switch (ev.kind) {
            case Kind::KeyDown:
            case Kind::KeyUp:
                out << "key " << (ev.kind == Kind::KeyDown ? "down " : "up ") << vk::keyName(ev.key) << "\n";
                break;
            case Kind::Suspend:
                out << "suspend\n";
                break;
            case Kind::Resume:
                out << "resume\n";
                break;
            case Kind::Back:
                out << "back\n";
                break;
            default:
                out << "# unexpected event " << int(ev.kind) << "\n";
                break;
            }
        }
    }
    return out.str();
}

// The closing figure: a keyboard play in a window that loses the focus to another window and gets it
// back, twice, goes on and ranks S. The window events between the keys are no input at all.
TEST(DesktopFocusE2E, AKeyboardPlayLosingTheFocusTwiceRanksS) {
    if (!builtSongs()) GTEST_SKIP() << "no songs built in " << VK_RESOURCES_DIR;
    const KeySong song = loadSong("ode_to_joy");
    ASSERT_GE(song.number, 0);
    const std::vector<std::pair<double, Uint8>> focus = {{4.0, SDL_WINDOWEVENT_FOCUS_LOST},
                                                         {4.3, SDL_WINDOWEVENT_FOCUS_GAINED},
                                                         {9.0, SDL_WINDOWEVENT_FOCUS_LOST},
                                                         {9.3, SDL_WINDOWEVENT_FOCUS_GAINED}};
    std::string error;
    const std::string script = throughTheDesktop(keyScript(song), focus, error);
    ASSERT_FALSE(script.empty()) << error;
    EXPECT_EQ(script.find("suspend"), std::string::npos) << "losing the focus paused the play";
    EXPECT_EQ(script.find("unexpected"), std::string::npos) << script;
    const KeyRun r = run("focus-twice", "--play ode_to_joy --level 2", script);
    ASSERT_EQ(r.status, 0) << r.log;
    const std::vector<fs::path> files = replaysIn(r.dir / "data");
    ASSERT_EQ(files.size(), 1u) << "the play reached its result";
    const std::string replay = readText(files[0]);
    EXPECT_NE(replay.find("rank S"), std::string::npos) << replay.substr(replay.rfind("result"));
    EXPECT_EQ(bestRate(r.dir / "data", song.number), 100);
}

// A play in a window on the dummy video driver, timed by the wall clock: its frames are not one interval
// apart, and its replay, headless on those recorded times, reaches the same result. Nobody plays, so the
// gauge runs out after fifteen misses, some 7 s into a fast song.
TEST(ReplayE2E, ADesktopTimedPlayReplaysToTheSameResult) {
    if (!builtSongs()) GTEST_SKIP() << "no songs built in " << VK_RESOURCES_DIR;
    const fs::path dir = fs::path(VK_E2E_OUT) / "keyboard" / "replay-desktop";
    fs::remove_all(dir);
    fs::create_directories(dir / "data");
    const std::string command =
        std::string("SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy '") + VK_PROGRAM +
        "' --size 480x320 --resources '" + VK_RESOURCES_DIR + "' --data-dir '" + (dir / "data").string() +
        "' --play turkish_march --level 3 --frames 600 > '" + (dir / "log.txt").string() + "' 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << readText(dir / "log.txt");
    const std::vector<fs::path> files = replaysIn(dir / "data");
    ASSERT_EQ(files.size(), 1u) << readText(dir / "log.txt");

    // The recorded frames: real ones, whose intervals are not all the same.
    std::istringstream in(readText(files[0]));
    std::string line;
    int64_t last = -1;
    std::map<int64_t, int> intervals;
    while (std::getline(in, line)) {
        if (line.rfind("f ", 0) != 0) continue;
        const int64_t t = std::stoll(line.substr(2));
        if (last >= 0) ++intervals[t - last];
        last = t;
    }
    EXPECT_GT(intervals.size(), 5u) << "frame times as a desktop makes them";

    const ReplayRun again = replay(dir / "data", files[0]);
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_NE(again.out.find("the same result"), std::string::npos) << again.out << again.err;
}

} // namespace
