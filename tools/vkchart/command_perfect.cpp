// perfect: the input script of a perfect play of a catalogue song, for vinylkeys --headless --play. The
// song and its chart are found as the game finds them (catalogue order, the song's first chart), and the
// script's times count from the start of the song's music, so the program's own lead-in does not matter.
#include "args.h"
#include "commands.h"
#include "failure.h"
#include "nel_reader.h"
#include "output_file.h"
#include "perfect_play.h"

#include "NeL/NeL.h"
#include "NeL/PlayRules.h"
#include "NeL/RecordList.h"

#include <cstdio>

#ifndef VK_RESOURCES_DIR
#define VK_RESOURCES_DIR "resources"
#endif

namespace vkchart {

namespace {

vk::Size parseSize(const std::string& text) {
    int w = 0, h = 0;
    char tail = 0;
    if (std::sscanf(text.c_str(), "%dx%d%c", &w, &h, &tail) != 2 || w < 1 || h < 1 || w > 16384 || h > 16384)
        throw UsageError("--size takes WxH, 1 to 16384 pixels a side, not \"" + text + "\"");
    return vk::Size(static_cast<float>(w), static_cast<float>(h));
}

// Empties the data layer's class-wide tables, whatever the command ends with.
struct TablesCleared {
    ~TablesCleared() {
        CNeL().__deleteRec();
        _nel_record_list::__clear();
    }
};

} // namespace

int runPerfect(const Words& words) {
    const Args args(words, {"level", "size", "resources", "output"});
    args.requirePositional(1, "one song (its folder name in the catalogue)");
    const std::string song = args.positional()[0];
    const int level = args.integer("level", PlayRules::ShownLevel(PlayRules::kMiddleLevel),
                                   PlayRules::kLowestShownLevel, PlayRules::kHighestShownLevel);
    const vk::Size size = parseSize(args.text("size", "1024x768"));
    const std::string resources = args.text("resources", VK_RESOURCES_DIR);

    NeLSession session(resources);
    const TablesCleared cleared;
    _nel_record_list::__clear();
    CNeL nel;
    nel.Create(true);
    const _c_name songs = _nel_record_list::GetRecordListNameList();
    int found = -1;
    std::string names;
    for (int i = 0; i < songs.GetCnt(); ++i) {
        if (songs.GetName(i).c_str() == song) found = i;
        names += (names.empty() ? "" : ", ") + std::string(songs.GetName(i).c_str());
    }
    if (found < 0)
        fail("%s: no such song in %s/NeL_Data/list.xml (%s)", song.c_str(), resources.c_str(),
             names.empty() ? "it lists none" : ("songs: " + names).c_str());
    const CVTString listName = songs.GetName(found);
    const CVTString chartName = _nel_record_list::GetRecordDataName(listName, 0);
    if (nel.RecordLoad(listName, chartName, CVTString("Piano")) != 0)
        fail("%s: %s", song.c_str(), session.lastLog("the record file cannot be read").c_str());
    const CRecordData* chart = CRecordList::GetRecordData();
    if (!chart) fail("%s: no chart named %s that can be played", song.c_str(), chartName.c_str());

    const PerfectPlan plan =
        planPerfectPlay(playChartFromLoaded(*chart), PlayRules::LevelOfShown(level), size);
    for (const std::string& w : plan.warnings)
        std::fprintf(stderr, "vkchart perfect: %s: %s\n", song.c_str(), w.c_str());
    char title[160];
    std::snprintf(title, sizeof title, "a perfect play of %s, level %d, %dx%d: %d events, %zu touches",
                  song.c_str(), level, static_cast<int>(size.width), static_cast<int>(size.height),
                  chart->GetSelCnt(), plan.touches.size());
    const std::string script = perfectScript(plan, size, title);
    if (args.has("output"))
        writeFileAtomically(args.text("output"), script);
    else
        std::fwrite(script.data(), 1, script.size(), stdout);
    return 0;
}

} // namespace vkchart
