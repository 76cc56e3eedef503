// import: a player's own constant-tempo MIDI file made into a song: record file, music, its cover card
// and catalogue entries. Everything is made in a staging folder first, and the catalogue is rewritten last.
#include "args.h"
#include "catalogue.h"
#include "cover_card.h"
#include "commands.h"
#include "failure.h"
#include "music_render.h"
#include "names.h"
#include "nel_reader.h"
#include "output_file.h"
#include "process.h"
#include "record_writer.h"
#include "song_split.h"

#include "NeL/NeL.h"

#include <unistd.h>

#include <filesystem>

namespace vkchart {

namespace {

namespace fs = std::filesystem;

// The song select shows five records of ten songs, and the save record keeps the bests of no more.
constexpr std::size_t kMostSongs = 50;

// The songs already in the catalogue, with each chart's music file: bgm.xml's entry, or the record
// file's own music name where bgm.xml has none.
std::vector<CatalogueSong> readCatalogue(const std::string& resources) {
    std::vector<CatalogueSong> songs;
    const std::string list = resources + "/" + kDataFolder + "/list.xml";
    std::error_code ignored;
    if (!fs::exists(list, ignored)) return songs;
    NeLSession session(resources);
    _nel_record_list::__clear();
    CNeL nel;
    nel.Create(true);
    const _c_name names = _nel_record_list::GetRecordListNameList();
    if (names.GetCnt() == 0)
        fail("%s: cannot read the catalogue (%s); fix it before importing", list.c_str(),
             session.lastLog("it lists no songs").c_str());
    for (int i = 0; i < names.GetCnt(); ++i) {
        CatalogueSong song{names[i].c_str(), {}};
        for (int k = 0;; ++k) {
            const CVTString chart = _nel_record_list::GetRecordDataName(names[i], k);
            if (chart.length() == 0) break;
            std::string music = _nel_record_list::GetRecordDataBgmFileName(names[i], chart).c_str();
            if (music.empty() && nel.RecordLoad(names[i], chart, CVTString(kInstrument)) == 0 &&
                CRecordList::GetRecordData())
                music = CRecordList::GetRecordData()->GetBgmName().c_str();
            song.charts.push_back({chart.c_str(), music.empty() ? defaultMusicFile(song.listName) : music});
        }
        songs.push_back(std::move(song));
    }
    _nel_record_list::__clear();
    nel.__deleteRec();
    return songs;
}

// A folder inside NeL_Data that is renamed into place when everything in it is made; its name is not a
// plain name, so it can never be a song's folder.
class StagingFolder {
public:
    explicit StagingFolder(const std::string& dataFolder)
        : path_(dataFolder + "/.import-" + std::to_string(getpid())) {
        std::error_code error;
        fs::remove_all(path_, error);
        fs::create_directories(path_, error);
        if (error) fail("%s: cannot create the folder: %s", path_.c_str(), error.message().c_str());
    }
    ~StagingFolder() {
        std::error_code ignored;
        if (!kept_) fs::remove_all(path_, ignored);
    }
    StagingFolder(const StagingFolder&) = delete;
    StagingFolder& operator=(const StagingFolder&) = delete;
    const std::string& path() const { return path_; }
    void moveTo(const std::string& destination) {
        std::error_code error;
        fs::rename(path_, destination, error);
        if (error)
            fail("%s: cannot create the song folder: %s", destination.c_str(), error.message().c_str());
        kept_ = true;
    }

private:
    std::string path_;
    bool kept_ = false;
};

} // namespace

int runImport(const Words& words) {
    std::set<std::string> known = kCompileOptions;
    known.insert({"resources", "soundfont", "title"});
    const Args args(words, known);
    args.requirePositional(1, "one MIDI file");
    if (!args.has("track")) throw UsageError("choose the melody's track with --track N");
    const std::string resources = args.required("resources");
    CompileOptions options = compileOptions(args, 0);
    requirePlainName(options.listName, "song name");

    std::vector<CatalogueSong> songs = readCatalogue(resources);
    for (const CatalogueSong& s : songs)
        if (s.listName == options.listName)
            fail("a song named %s is already in the catalogue", s.listName.c_str());
    if (songs.size() >= kMostSongs)
        fail("the catalogue lists %zu songs, all the song select's five records hold; no room for %s",
             songs.size(), options.listName.c_str());
    const std::string title = args.text("title", titleFromName(options.listName));
    const std::string destination = songFolder(resources, options.listName);
    std::error_code ignored;
    if (fs::exists(destination, ignored)) fail("%s: already exists", destination.c_str());

    const MidiSong song = loadMidi(args.positional()[0]);
    const CompiledSong compiled = compileSong(song, options);
    const Chart& chart = compiled.record.charts.front();

    StagingFolder staging(resources + "/" + kDataFolder);
    const TemporaryFolder work;
    writeAccompaniment(song, compiled, work.file("accompaniment.mid"));
    MusicOptions music;
    music.soundfont = args.text("soundfont", kDefaultSoundfont);
    renderMusic(work.file("accompaniment.mid"), staging.path() + "/" + chart.music, music);
    writeFileAtomically(staging.path() + "/" + options.listName + ".nat", recordFileBytes(compiled.record));
    // The song's cover goes where the select looks for its number (its place in the catalogue), before
    // the song is put in place: a cover without a song is never shown, and the next import replaces it.
    writeFileAtomically(coverPath(resources, int(songs.size())), coverCardPng(title));
    staging.moveTo(destination);

    songs.push_back({options.listName, {{chart.name, chart.music}}});
    writeCatalogue(resources, songs);
    printSummary(compiled);
    return 0;
}

} // namespace vkchart
