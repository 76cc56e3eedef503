// The twenty songs as built by the pipeline: every score is there, every chart event plays within 1 ms of
// its note in the music, the music and the melody are the score moved by one amount, and the catalogue
// lists the songs in order. Nothing is skipped: a missing song fails.
#include "chart.h"
#include "chart_compiler.h"
#include "midi_song.h"
#include "music_render.h"
#include "nel_reader.h"
#include "tool_test_support.h"

#include "NeL/NeL.h"
#include "NeL/NoteName.h"
#include "NeL/PlayRules.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <ebur128.h>
#include <vorbis/vorbisfile.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>

namespace {

namespace fs = std::filesystem;

// The song list the game ships with.
constexpr int kSongCount = 20;

struct Song {
    std::string name;
    int record = 0;
};

std::vector<Song> songList() {
    std::vector<Song> songs;
    std::ifstream in(std::string(VK_SOURCE_DIR) + "/assets/songs/songs.tsv");
    std::string line;
    std::getline(in, line); // column names
    while (std::getline(in, line)) {
        std::vector<std::string> cells;
        std::size_t from = 0;
        for (std::size_t tab; (tab = line.find('\t', from)) != std::string::npos; from = tab + 1)
            cells.push_back(line.substr(from, tab - from));
        cells.push_back(line.substr(from));
        if (cells.size() >= 5) songs.push_back({cells[1], std::stoi(cells[4])});
    }
    return songs;
}

std::string built(const std::string& file) {
    return std::string(VK_SONGS_BUILD_DIR) + "/" + file;
}
std::string resource(const std::string& file) {
    return std::string(VK_RESOURCES_DIR) + "/" + file;
}

// A score's melody as written: the highest key of each onset and the onset in sixteenth notes from the
// melody's first note.
struct Onset {
    int key;
    int sixteenths;
    bool operator==(const Onset&) const = default;
};

std::vector<Onset> melodyOf(const std::string& name) {
    const vkchart::MidiSong score = vkchart::loadMidi(built(name + ".mid"));
    const auto& notes = score.tracks[static_cast<std::size_t>(vkchart::resolveMelodyTrack(score, {}))].notes;
    std::map<int, int> top; // onset pulses -> highest key
    for (const auto& n : notes)
        top[n.on] = std::max(top[n.on], n.key);
    std::vector<Onset> melody;
    for (const auto& [on, key] : top)
        melody.push_back({key, (on - top.begin()->first) / (score.ppqn / 4)});
    return melody;
}

TEST(Songs, EveryScoreOfTheSongListIsBuilt) {
    const std::vector<Song> songs = songList();
    ASSERT_EQ(songs.size(), static_cast<std::size_t>(kSongCount));
    for (const Song& s : songs) {
        EXPECT_TRUE(fs::exists(std::string(VK_SOURCE_DIR) + "/assets/songs/" + s.name + ".abc"))
            << s.name << ".abc";
        EXPECT_TRUE(fs::exists(resource("NeL_Data/" + s.name + "/" + s.name + ".nat"))) << s.name;
        EXPECT_TRUE(fs::exists(resource("NeL_Data/" + s.name + "/" + s.name + ".ogg"))) << s.name;
    }
}

TEST(Songs, TheCatalogueListsTheSongsInOrder) {
    const std::vector<Song> songs = songList();
    vkchart::NeLSession session(VK_RESOURCES_DIR);
    _nel_record_list::__clear();
    CNeL().Create(true);
    const _c_name names = _nel_record_list::GetRecordListNameList();
    ASSERT_EQ(names.GetCnt(), static_cast<int>(songs.size()));
    for (int i = 0; i < names.GetCnt(); ++i) {
        EXPECT_EQ(names[i], songs[static_cast<std::size_t>(i)].name.c_str());
        EXPECT_EQ(_nel_record_list::GetRecordDataName(names[i], 0),
                  songs[static_cast<std::size_t>(i)].name.c_str());
    }
    _nel_record_list::__clear();
}

// When the game plays event i of a loaded chart, in ms from the start of the music.
double eventMsOf(const CRecordData* chart, int i) {
    const CSel* e = chart->GetSel(i);
    return PlayRules::EventMs(chart->GetInfoMsPerBeat(), chart->GetInfoBeat(), e->m_nBar, e->m_nTick);
}

// The game plays an event at (bar x beat + tick) x ms per tick after the music starts; the melody file
// holds the charted notes at their place in the music. Both sorted, they must pair within 1 ms.
TEST(Songs, EveryEventPlaysWithinAMillisecondOfItsNoteInTheMusic) {
    for (const Song& s : songList()) {
        SCOPED_TRACE(s.name);
        const std::string melodyPath = built(s.name + ".melody.mid");
        ASSERT_TRUE(fs::exists(melodyPath)) << melodyPath;
        vkchart::loadRecordFile(resource("NeL_Data/" + s.name + "/" + s.name + ".nat"), s.name);
        const CRecordData* chart = CRecordList::GetRecordData();
        ASSERT_NE(chart, nullptr);
        std::vector<double> eventMs;
        for (int i = 0; i < chart->GetSelCnt(); ++i)
            eventMs.push_back(eventMsOf(chart, i));
        const vkchart::MidiSong melody = vkchart::loadMidi(melodyPath);
        std::vector<double> noteMs;
        for (const auto& t : melody.tracks)
            for (const auto& n : t.notes)
                noteMs.push_back(vkchart::secondsAt(melody, n.on) * 1000.0);
        std::sort(eventMs.begin(), eventMs.end());
        std::sort(noteMs.begin(), noteMs.end());
        ASSERT_EQ(eventMs.size(), noteMs.size());
        ASSERT_FALSE(eventMs.empty());
        double worst = 0;
        for (std::size_t i = 0; i < eventMs.size(); ++i)
            worst = std::max(worst, std::fabs(eventMs[i] - noteMs[i]));
        EXPECT_LE(worst, 1.0);
        EXPECT_GE(vkchart::oggSeconds(resource("NeL_Data/" + s.name + "/" + s.name + ".ogg")) * 1000.0,
                  eventMs.back());
    }
}

// The music and the melody come from the score by one and the same move in time, so what the player
// hears and the keys the player hits stay together.
TEST(Songs, MusicAndMelodyAreTheScoreMovedByOneAmount) {
    for (const Song& s : songList()) {
        SCOPED_TRACE(s.name);
        const vkchart::MidiSong score = vkchart::loadMidi(built(s.name + ".mid"));
        const vkchart::MidiSong music = vkchart::loadMidi(built(s.name + ".accompaniment.mid"));
        const vkchart::MidiSong melody = vkchart::loadMidi(built(s.name + ".melody.mid"));
        std::vector<std::pair<double, int>> heard, written;
        for (const auto* song : {&music, &melody})
            for (const auto& t : song->tracks)
                for (const auto& n : t.notes)
                    heard.push_back({vkchart::secondsAt(*song, n.on), n.key});
        for (const auto& t : score.tracks)
            for (const auto& n : t.notes)
                written.push_back({vkchart::secondsAt(score, n.on), n.key});
        std::sort(heard.begin(), heard.end());
        std::sort(written.begin(), written.end());
        ASSERT_EQ(heard.size(), written.size());
        ASSERT_FALSE(heard.empty());
        const double shift = heard.front().first - written.front().first;
        for (std::size_t i = 0; i < heard.size(); ++i) {
            EXPECT_EQ(heard[i].second, written[i].second);
            EXPECT_NEAR(heard[i].first - written[i].first, shift, 0.0015) << "note " << i;
        }
    }
}

// Brahms's theme in G minor: D, G, B flat, G, F sharp, G A, G, then E flat F G, D, C B flat B flat A A D,
// G; the rhythm of each onset in sixteenths after the one before.
TEST(Songs, TheHungarianDanceOpensWithTheThemesFirstTwoPhrases) {
    const std::vector<Onset> melody = melodyOf("hungarian_dance");
    const int phrases[][2] = {{74, 0}, {79, 6}, {82, 2}, {79, 6}, {78, 2}, {79, 6}, {81, 1},
                              {79, 1}, {75, 8}, {77, 6}, {79, 1}, {74, 1}, {72, 8}, {70, 1},
                              {70, 1}, {69, 1}, {69, 1}, {74, 3}, {67, 1}};
    ASSERT_GE(melody.size(), std::size(phrases));
    int at = 0;
    for (std::size_t i = 0; i < std::size(phrases); ++i) {
        at += phrases[i][1];
        EXPECT_EQ(melody[i], (Onset{phrases[i][0], at})) << "note " << i;
    }
}

// The rag's figure climbs from A flat 4 through E flat 5, back to the same A flat, C and E flat, then G, E
// flat, G, B flat, E flat: twice in the first strain and twice when it returns, and nowhere the leap of 19
// semitones up to E flat 6 of a misplaced octave.
TEST(Songs, TheMapleLeafRagsFigureKeepsItsOctave) {
    const std::vector<Onset> melody = melodyOf("maple_leaf_rag");
    const std::vector<int> figure = {68, 75, 68, 72, 75, 67, 75, 67, 70, 75};
    int found = 0;
    for (std::size_t i = 0; i + figure.size() <= melody.size(); ++i) {
        bool same = true;
        for (std::size_t k = 0; k < figure.size(); ++k)
            same = same && melody[i + k].key == figure[k];
        found += same;
        if (i > 0 && melody[i - 1].key == 68) {
            EXPECT_NE(melody[i].key, 87) << "onset " << i;
        }
    }
    EXPECT_EQ(found, 4);
}

// CREDITS.md names each song's tempo and the usual tempo it was set against; the score plays the first, and
// it lies within a quarter of the second.
TEST(Songs, EverySongPlaysWithinAQuarterOfAUsualTempo) {
    std::ifstream in(std::string(VK_SOURCE_DIR) + "/assets/songs/CREDITS.md");
    std::map<int, std::pair<int, int>> tempos; // song number -> (ours, usual)
    for (std::string line; std::getline(in, line);) {
        const std::size_t ours = line.find(" = "), usual = line.find(" ≈ ");
        if (line.rfind("| ", 0) != 0 || ours == std::string::npos || usual == std::string::npos) continue;
        tempos[std::stoi(line.substr(2))] = {std::stoi(line.substr(ours + 3)),
                                             std::stoi(line.substr(usual + 5))};
    }
    const std::vector<Song> songs = songList();
    ASSERT_EQ(tempos.size(), songs.size());
    for (std::size_t i = 0; i < songs.size(); ++i) {
        SCOPED_TRACE(songs[i].name);
        const auto [ours, usual] = tempos[static_cast<int>(i)];
        const vkchart::MidiSong score = vkchart::loadMidi(built(songs[i].name + ".mid"));
        EXPECT_NEAR(60e6 / score.tempos.front().usPerQuarter, ours, 0.01);
        EXPECT_LE(std::fabs(double(ours) / usual - 1.0), 0.25) << ours << " against " << usual;
    }
}

// Notes a second from a chart's first note to its last.
double notesPerSecond(const Song& s) {
    vkchart::loadRecordFile(resource("NeL_Data/" + s.name + "/" + s.name + ".nat"), s.name);
    const CRecordData* chart = CRecordList::GetRecordData();
    if (!chart || chart->GetSelCnt() < 2) return 0;
    return chart->GetSelCnt() / ((eventMsOf(chart, chart->GetSelCnt() - 1) - eventMsOf(chart, 0)) / 1000.0);
}

// The first record is the gentle one: each of its charts is calmer than any of the second's, which ask for
// five notes a second at most.
TEST(Songs, TheFirstRecordIsGentlerAndTheSecondStaysPlayable) {
    double busiestFirst = 0, calmestSecond = 1e9;
    for (const Song& s : songList()) {
        const double rate = notesPerSecond(s);
        if (s.record == 1) {
            busiestFirst = std::max(busiestFirst, rate);
        } else {
            calmestSecond = std::min(calmestSecond, rate);
            EXPECT_LE(rate, 5.0) << s.name;
        }
    }
    EXPECT_LT(busiestFirst, calmestSecond);
}

// A decoded Ogg Vorbis file: interleaved samples.
struct Pcm {
    long rate = 44100;
    int channels = 2;
    std::vector<float> samples;
    std::size_t frames() const { return samples.size() / static_cast<std::size_t>(channels); }
};

Pcm decodeOgg(const std::string& relative) {
    Pcm pcm;
    OggVorbis_File file;
    if (ov_fopen(resource(relative).c_str(), &file) != 0) {
        ADD_FAILURE() << relative << " does not decode";
        return pcm;
    }
    pcm.rate = ov_info(&file, -1)->rate;
    pcm.channels = ov_info(&file, -1)->channels;
    float** channels = nullptr;
    int section = 0;
    for (long n; (n = ov_read_float(&file, &channels, 4096, &section)) > 0;)
        for (long i = 0; i < n; ++i)
            for (int c = 0; c < pcm.channels; ++c)
                pcm.samples.push_back(channels[c][i]);
    ov_clear(&file);
    return pcm;
}

// A built-in piano key as the game plays it, and its level as a player hears it: the RMS of 50 ms windows,
// the attack being the loudest of them in the first 300 ms.
class PianoKey {
public:
    explicit PianoKey(int key) {
        char name[64];
        std::snprintf(name, sizeof name, "NeL_Data/built_in/Piano/Piano_%03d_%s.ogg", key,
                      _nel_note_name::GetName(key).c_str());
        pcm_ = decodeOgg(name);
        for (double t = 0; t <= kAttackSeconds; t += kHopSeconds)
            attackDb_ = std::max(attackDb_, levelDb(t + kWindowSeconds));
    }
    const Pcm& pcm() const { return pcm_; }
    double attackDb() const { return attackDb_; }
    // The level of the window that ends `seconds` after the key was hit.
    double levelDb(double seconds) const {
        const auto end = static_cast<std::size_t>(seconds * pcm_.rate),
                   frames = static_cast<std::size_t>(kWindowSeconds * pcm_.rate);
        if (end > pcm_.frames() || end < frames) return -INFINITY;
        double sum = 0;
        for (std::size_t i = (end - frames) * 2; i < end * 2; ++i)
            sum += double(pcm_.samples[i]) * pcm_.samples[i];
        return 10 * std::log10(sum / double(frames * 2) + 1e-30);
    }

private:
    static constexpr double kWindowSeconds = 0.05, kHopSeconds = 0.01, kAttackSeconds = 0.3;
    Pcm pcm_;
    double attackDb_ = -INFINITY;
};

const PianoKey& pianoKey(int key) {
    static std::map<int, std::unique_ptr<PianoKey>> keys;
    auto& k = keys[key];
    if (!k) k = std::make_unique<PianoKey>(key);
    return *k;
}

// A held key still sounds when its long note ends: within 30 dB of its attack, at the end of every hold of
// every chart.
constexpr double kHeldWithinDb = 30;

TEST(Songs, EveryHeldKeySoundsToTheEndOfItsHold) {
    for (const Song& s : songList()) {
        SCOPED_TRACE(s.name);
        vkchart::loadRecordFile(resource("NeL_Data/" + s.name + "/" + s.name + ".nat"), s.name);
        const CRecordData* chart = CRecordList::GetRecordData();
        ASSERT_NE(chart, nullptr);
        for (int i = 0; i < chart->GetSelCnt(); ++i) {
            const CSel* e = chart->GetSel(i);
            if (e->m_nLength <= 1) continue;
            const int key = vkchart::keyForSoundCode(e->m_nSound);
            const double seconds = e->m_nLength * chart->GetInfoMsPerBeat() / 1000.0;
            const PianoKey& k = pianoKey(key);
            EXPECT_GE(k.levelDb(seconds), k.attackDb() - kHeldWithinDb)
                << "event " << i << ", key " << key << " held " << seconds << " s";
        }
    }
}

// An imported song may hold any key for as long as a chart allows; every key lasts that long.
TEST(Songs, EveryKeySoundsThroughTheLongestHold) {
    for (int key = 0; key < _nel_note_name::GetCnt(); ++key) {
        const PianoKey& k = pianoKey(key);
        EXPECT_GE(k.levelDb(vkchart::kMaxHoldSeconds), k.attackDb() - kHeldWithinDb) << "key " << key;
    }
}

double integratedLufs(const std::vector<float>& stereo) {
    ebur128_state* meter = ebur128_init(2, 44100, EBUR128_MODE_I);
    ebur128_add_frames_float(meter, stereo.data(), stereo.size() / 2);
    double lufs = -INFINITY;
    ebur128_loudness_global(meter, &lufs);
    ebur128_destroy(&meter);
    return lufs;
}

// The music files, decoded once for the tests that listen to them.
const Pcm& musicFile(const std::string& relative) {
    static std::map<std::string, Pcm> decoded;
    auto it = decoded.find(relative);
    if (it == decoded.end()) it = decoded.emplace(relative, decodeOgg(relative)).first;
    return it->second;
}

// Every song's music and both menu loops play at one loudness, so no song needs the volume touched.
TEST(Songs, EverySongAndMenuLoopPlaysAtOneLoudness) {
    std::vector<std::string> music = {"sound/Title.ogg", "sound/selectbgm.ogg"};
    for (const Song& s : songList())
        music.push_back("NeL_Data/" + s.name + "/" + s.name + ".ogg");
    for (const std::string& m : music)
        EXPECT_NEAR(integratedLufs(musicFile(m).samples), vkchart::kMusicLoudnessLufs,
                    vkchart::kMusicLoudnessToleranceLu)
            << m;
}

// Played along its chart, every song's keys sit close to its music, at most 4 LU under or over it (a melody
// as loud as the arrangement has it, or a little louder), and music and keys together never clip.
TEST(Songs, APlayedChartSitsOverItsMusicWithoutClipping) {
    for (const Song& s : songList()) {
        SCOPED_TRACE(s.name);
        const Pcm& music = musicFile("NeL_Data/" + s.name + "/" + s.name + ".ogg");
        vkchart::loadRecordFile(resource("NeL_Data/" + s.name + "/" + s.name + ".nat"), s.name);
        const CRecordData* chart = CRecordList::GetRecordData();
        ASSERT_NE(chart, nullptr);
        ASSERT_EQ(music.channels, 2);
        std::vector<float> keys(music.samples.size(), 0.0f);
        for (int i = 0; i < chart->GetSelCnt(); ++i) {
            const CSel* e = chart->GetSel(i);
            const double ms = eventMsOf(chart, i);
            const Pcm& key = pianoKey(vkchart::keyForSoundCode(e->m_nSound)).pcm();
            const auto at = static_cast<std::size_t>(ms * music.rate / 1000.0) * 2;
            for (std::size_t k = 0; k < key.samples.size() && at + k < keys.size(); ++k)
                keys[at + k] += key.samples[k];
        }
        const double over = integratedLufs(keys) - integratedLufs(music.samples);
        EXPECT_GE(over, -4.0);
        EXPECT_LE(over, 4.0);
        float peak = 0;
        for (std::size_t i = 0; i < keys.size(); ++i)
            peak = std::max(peak, std::fabs(keys[i] + music.samples[i]));
        EXPECT_LT(peak, 1.0f);
    }
}

} // namespace
