// The resources check: everything goes through the data layer as the game would load it, and each rule
// below is a way a chart would play wrong or not at all. Missing sound files are reported once per file.
#include "resources_check.h"

#include "chart.h"
#include "chart_compiler.h"
#include "failure.h"
#include "music_render.h"
#include "nel_reader.h"

#include "NeL/NeL.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>

namespace vkchart {

namespace {

// Walks the song list, loads each song's record file and appends one line to the report for each
// rule broken. run() drives it: checkSong loads a record into CRecordList's static state, then
// passes each chart in it to checkChart, which goes on to the drag chains and the music. Because
// that state is shared, a song has to be checked completely before the next one is loaded. A
// problem seldom stops the run; a step returns early only when what follows would have nothing to
// work on.
class Checker {
public:
    Checker(const std::string& root, CheckReport& report) : root_(root), report_(report), session_(root) {}

    void run() {
        // The catalogue is static, so it is cleared before the run and again after it, leaving no
        // entries from one tree to the next.
        _nel_record_list::__clear();
        nel_.Create(true);
        const _c_name songs = _nel_record_list::GetRecordListNameList();
        if (songs.GetCnt() == 0)
            problem("NeL_Data/list.xml: no songs (" + session_.lastLog("the file lists none") + ")");
        else
            checkInstrument();
        if (!exists("NeL_Data/bgm.xml")) problem("NeL_Data/bgm.xml: missing");
        std::set<std::string> seen;
        for (int i = 0; i < songs.GetCnt(); ++i) {
            const std::string name = songs[i].c_str();
            // A repeated name is reported but neither counted nor checked again: for a, b, a the
            // report has two songs and one problem.
            if (!seen.insert(name).second) {
                problem("NeL_Data/list.xml: the song " + name + " is listed twice");
                continue;
            }
            // Counted before the check, so a song whose record cannot be read is still in the
            // total.
            ++report_.songs;
            checkSong(name);
        }
        _nel_record_list::__clear();
        nel_.__deleteRec();
    }

private:
    void problem(const std::string& line) { report_.problems.push_back(line); }
    bool exists(const std::string& relative) const {
        std::error_code ignored;
        // The error_code overload gives false instead of throwing, and a directory of that name
        // does not count as a file.
        return std::filesystem::is_regular_file(root_ + "/" + relative, ignored);
    }

    void checkInstrument() {
        const _c_name instruments = _nel_record_list::GetInstrumentListName();
        for (int i = 0; i < instruments.GetCnt(); ++i)
            if (instruments[i] == "Piano") return;
        problem("NeL_Data/instrument.xml: no instrument \"Piano\", the one every chart plays its keys on");
    }

    void checkSong(const std::string& name) {
        std::vector<std::string> named;
        // The catalogue is asked for chart 0, 1, 2 and so on until it answers with an empty name.
        for (int k = 0;; ++k) {
            const CVTString chart = _nel_record_list::GetRecordDataName(CVTString(name.c_str()), k);
            if (chart.length() == 0) break;
            named.push_back(chart.c_str());
        }
        if (named.empty()) {
            problem("NeL_Data/list.xml: the song " + name + " names no chart");
            return;
        }
        const std::string record = "NeL_Data/" + name + "/" + name + ".nat";
        // Called for its effect on the log alone, before the load whose failure is worded from
        // lastLog.
        session_.takeLog();
        // Loading fills CRecordList, which the rest of this method reads. On failure nothing below
        // may run, since those statics would not describe this song.
        if (nel_.RecordLoad(CVTString(name.c_str()), CVTString(named[0].c_str()), CVTString("Piano")) != 0) {
            problem(record + ": " + session_.lastLog("cannot be read"));
            return;
        }
        if (CRecordList::m_recordListName != name.c_str())
            problem(record + ": names its record list \"" + CRecordList::m_recordListName.c_str() +
                    "\", the catalogue " + name);
        if (!CRecordList::GetRecordData())
            problem(record + ": has no playable chart " + named[0] + ", the one list.xml names first");
        // Starts at 1 because the first name was the one asked for in the load and is covered by
        // GetRecordData above.
        for (std::size_t k = 1; k < named.size(); ++k) {
            bool found = false;
            for (int i = 0; i < CRecordList::__recordLst_getRecordDataCnt(); ++i)
                found = found || CRecordList::__recordLst_getRecordData(i)->GetDataName() == named[k].c_str();
            if (!found) problem(record + ": has no chart " + named[k] + ", which list.xml names");
        }
        // Goes over the charts in the file, not the names in list.xml, so a chart the catalogue
        // leaves out is checked and counted too.
        for (int i = 0; i < CRecordList::__recordLst_getRecordDataCnt(); ++i) {
            const CRecordData& chart = *CRecordList::__recordLst_getRecordData(i);
            ++report_.charts;
            report_.events += chart.GetSelCnt();
            checkChart(record, name, chart);
        }
        for (const std::string& chart : named) {
            const std::string listed =
                _nel_record_list::GetRecordDataBgmFileName(CVTString(name.c_str()), CVTString(chart.c_str()))
                    .c_str();
            for (int i = 0; i < CRecordList::__recordLst_getRecordDataCnt(); ++i) {
                const CRecordData& c = *CRecordList::__recordLst_getRecordData(i);
                // Passes over charts of another name and those whose music agrees; the first that
                // disagrees is reported and ends the search for this name.
                if (c.GetDataName() != chart.c_str() || c.GetBgmName() == listed.c_str()) continue;
                problem("NeL_Data/bgm.xml: gives \"" + listed + "\" as the music of chart " + chart + " of " +
                        name + ", the record file \"" + c.GetBgmName().c_str() + "\"");
                break;
            }
        }
    }

    // Answers whether the events can be timed at all.
    bool checkHeader(const std::string& label, const CRecordData& c) {
        // Header problems alone do not stop the chart's check; only CanBeTimed decides whether its
        // events are looked at.
        for (const std::string& p : headerProblems(headerFromLoaded(c)))
            problem(label + ": " + p);
        return c.CanBeTimed();
    }

    void checkChart(const std::string& record, const std::string& listName, const CRecordData& c) {
        const std::string label = record + ": chart " + c.GetDataName().c_str();
        // Without usable timing, the event and music checks are skipped for this chart, though its
        // events are already in the report's total.
        if (!checkHeader(label, c)) return;
        const float msPerTick = c.GetInfoMsPerBeat();
        float previousMs = 0, lastEndMs = 0;
        int lastEndEvent = -1, longNotes = 0;
        std::map<std::string, int> missing; // played sound file -> events using it
        for (int i = 0; i < c.GetSelCnt(); ++i) {
            const CSel& s = *c.GetSel(i);
            const std::string event = label + ": event " + std::to_string(i);
            if (s.m_nLane >= c.GetInfoLine())
                problem(event + " is in lane " + std::to_string(s.m_nLane) + " of " +
                        std::to_string(c.GetInfoLine()));
            // Ticks count from 0, so in a 16-tick bar the last valid tick is 15.
            if (s.m_nTick >= c.GetInfoBeat())
                problem(event + " is at tick " + std::to_string(s.m_nTick) + " of a " +
                        std::to_string(c.GetInfoBeat()) + "-tick bar");
            const float ms = PlayRules::EventMs(msPerTick, c.GetInfoBeat(), s.m_nBar, s.m_nTick);
            // Equal times are allowed, so notes can sound together. The comparison is with the
            // event just before, not the latest so far: at 100, 50 and 70 ms only the second event
            // is reported.
            if (i > 0 && ms < previousMs)
                problem(event + " comes before event " + std::to_string(i - 1) +
                        " in time; the game spawns events in file order");
            previousMs = ms;
            if (s.m_nLength > 1) ++longNotes;
            const float endMs =
                PlayRules::EventMs(msPerTick, c.GetInfoBeat(), s.m_nBar, s.m_nTick + s.m_nLength);
            // The last event in the file need not end last, as an earlier long note can outlast
            // it. On a tie the later event is kept, and an event ending at 0 ms still replaces the
            // initial -1.
            if (endMs >= lastEndMs) {
                lastEndMs = endMs;
                lastEndEvent = i;
            }
            checkChainLink(event, c, i);
            const std::string path = c.GetEffFilePath(i).c_str();
            if (path.empty())
                problem(event + ": sound code " + std::to_string(s.m_nSound) + " names no sound file");
            else if (!exists(PlayRules::PlayedSoundPath(path)))
                ++missing[PlayRules::PlayedSoundPath(path)];
        }
        if (longNotes > kMaxLongNotes)
            problem(label + ": " + std::to_string(longNotes) + " long notes; the game keeps track of " +
                    std::to_string(kMaxLongNotes));
        for (const auto& [path, count] : missing)
            problem(path + ": missing (the sound of " + std::to_string(count) + " events of " + listName +
                    ")");
        checkMusic(label, c, lastEndMs, lastEndEvent);
    }

    // A chain's notes find their neighbours as the next (or, at its end, the previous) event in the file.
    void checkChainLink(const std::string& event, const CRecordData& c, int i) {
        const int type = c.GetSel(i)->m_nType;
        if (!PlayRules::IsDragType(type)) return;
        // A chain's three types are consecutive: start opens it, start + 1 continues it and start
        // + 2 closes it.
        const int start = type < kChainBStart ? kChainAStart : kChainBStart;
        const CSel* next = c.GetSel(i + 1);
        const CSel* prev = c.GetSel(i - 1);
        // Every link but the closing one needs a continuing or closing link of the same chain
        // right after it. A null neighbour counts as a missing link, so a lone start + 1 is
        // reported here and again below.
        if (type != start + 2 && !(next && (next->m_nType == start + 1 || next->m_nType == start + 2)))
            problem(event + ": the drag chain it continues does not go on in the next event");
        if (type != start && !(prev && (prev->m_nType == start || prev->m_nType == start + 1)))
            problem(event + ": a drag chain goes on here that no earlier event started");
    }

    void checkMusic(const std::string& label, const CRecordData& c, float lastEndMs, int lastEndEvent) {
        const std::string music = c.GetBgmFilePath().c_str();
        if (music.empty()) {
            problem(label + ": the music name \"" + c.GetBgmName().c_str() + "\" cannot be a file name");
            return;
        }
        if (!exists(music)) {
            // The label begins with the record path followed by a colon, so cutting there names
            // the record without the chart.
            problem(music + ": missing (the music of " + label.substr(0, label.find(':')) + ")");
            return;
        }
        try {
            const double lengthMs = oggSeconds(root_ + "/" + music) * 1000.0;
            // An index of -1 means the chart has no events, so there is no end to compare. Ending
            // exactly with the music is accepted.
            if (lastEndEvent >= 0 && lastEndMs > lengthMs)
                problem(label + ": event " + std::to_string(lastEndEvent) + " ends at " +
                        std::to_string(static_cast<int>(lastEndMs)) + " ms, after the music (" +
                        std::to_string(static_cast<int>(lengthMs)) + " ms)");
            // insert() reports true only the first time a path is seen. Two charts sharing one
            // file are both compared with its length, but its loudness is measured once.
            if (measured_.insert(music).second) checkLoudness(music);
        } catch (const Failure&) {
            // A Failure from either measurement becomes a problem line, so one bad file does not
            // end the run.
            problem(music + ": not an Ogg Vorbis file");
        }
    }

    // A song louder or quieter than the others makes the player reach for the volume between songs.
    void checkLoudness(const std::string& music) {
        const double lufs = oggLoudness(root_ + "/" + music);
        // The tolerance applies in both directions, and a song exactly at its edge passes.
        if (std::fabs(lufs - kMusicLoudnessLufs) <= kMusicLoudnessToleranceLu) return;
        char line[160];
        std::snprintf(line, sizeof line, ": %.1f LUFS integrated, %.1f LU off the songs' %.1f LUFS", lufs,
                      std::fabs(lufs - kMusicLoudnessLufs), kMusicLoudnessLufs);
        problem(music + line);
    }

    const std::string root_;
    std::set<std::string> measured_; // music files whose loudness was checked
    CheckReport& report_;
    // Members are built in declaration order and destroyed in reverse, so the session exists
    // before nel_ and outlives it.
    NeLSession session_;
    CNeL nel_;
};

} // namespace

CheckReport checkResources(const std::string& resourceRoot) {
    CheckReport report;
    // The checker holds a reference to report and is destroyed at the end of this statement,
    // before report is returned.
    Checker(resourceRoot, report).run();
    return report;
}

} // namespace vkchart
