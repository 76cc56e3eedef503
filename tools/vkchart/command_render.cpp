// render: a chart drawn as a PNG. From a record file it shows what the game loads; from a MIDI file it
// shows what build would make of it, so an author can look before building.
#include "args.h"
#include "chart_render.h"
#include "commands.h"
#include "failure.h"
#include "nel_reader.h"

#include "NeL/RecordList.h"

namespace vkchart {

namespace {

bool endsWith(const std::string& s, const char* tail) {
    const std::string t = tail;
    return s.size() >= t.size() && s.compare(s.size() - t.size(), t.size(), t) == 0;
}

} // namespace

int runRender(const Words& words) {
    std::set<std::string> known = kCompileOptions;
    known.insert("output");
    const Args args(words, known);
    args.requirePositional(1, "one record file (.nat) or MIDI file (.mid)");
    const std::string& input = args.positional()[0];
    const std::string output = args.required("output");
    if (endsWith(input, ".mid") || endsWith(input, ".midi")) {
        const MidiSong song = loadMidi(input);
        const CompiledSong compiled = compileSong(song, compileOptions(args, kAbc2midiOnsetDelay));
        renderChart(compiled.record.charts.front(), compiled.record.listName, output);
        return 0;
    }
    loadRecordFile(input, args.text("chart"));
    const CRecordData* chosen = CRecordList::GetRecordData();
    if (!chosen && args.has("chart"))
        fail("%s: no chart named %s", input.c_str(), args.text("chart").c_str());
    if (!chosen) chosen = CRecordList::__recordLst_getRecordData(0);
    if (!chosen) fail("%s: the record file has no charts", input.c_str());
    renderChart(chartFromLoaded(*chosen), CRecordList::m_recordListName.c_str(), output);
    return 0;
}

} // namespace vkchart
