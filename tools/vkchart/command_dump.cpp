// dump: a record file printed as the game loads it. Every number comes from the loaded chart's getters,
// and each event's time and sound path are worked out as the play scene does, so the dump shows what plays.
#include "args.h"
#include "chart.h"
#include "commands.h"
#include "nel_reader.h"

#include "NeL/RecordList.h"

#include <cstdio>

namespace vkchart {

namespace {

// Prints what a record file holds once it is loaded. runDump has loadRecordFile fill CRecordList's
// static tables, then walks them by index and hands each chart to dumpChart, which prints header,
// samples and events in turn. kindOf puts an event's length and type into words for the table.
// Since the tables are shared by the whole class, the load has to come before any of the reads.
std::string kindOf(const CSel& s) {
    // Length is tested first, so an event longer than 1 is called long whatever its type.
    if (s.m_nLength > 1) return "long " + std::to_string(s.m_nLength);
    // Indexed by the distance from the chain's first type, so each chain's range must span no more
    // than three values: kChainAStart + 1 reads "drag 1 middle".
    static const char* const kPositions[] = {"start", "middle", "end"};
    if (s.m_nType >= kChainAStart && s.m_nType <= kChainAEnd)
        return std::string("drag 1 ") + kPositions[s.m_nType - kChainAStart];
    if (s.m_nType >= kChainBStart && s.m_nType <= kChainBEnd)
        return std::string("drag 2 ") + kPositions[s.m_nType - kChainBStart];
    return "tap";
}

void dumpChart(int index, const CRecordData& c, bool chosen) {
    std::printf("chart %d: %s%s\n", index, c.GetDataName().c_str(), chosen ? " (chosen)" : "");
    std::printf(
        "  header: bpm %g, node max count %d, meter %d, beat %d, meter per beat %d, beat max count %d, "
        "lanes %d\n",
        c.GetInfoBpm(), c.GetInfoNodeMxCnt(), c.GetInfoMeter(), c.GetInfoBeat(), c.GetInfoMeterPerBeat(),
        c.GetInfoBeatMxCnt(), c.GetInfoLine());
    // The getter says beat, but the value is the length of one tick; it is printed even when the
    // chart cannot be timed.
    std::printf("  ms per tick: %.4f%s\n", c.GetInfoMsPerBeat(), c.CanBeTimed() ? "" : " (cannot be timed)");
    std::printf("  music: %s -> %s\n", c.GetBgmName().c_str(), c.GetBgmFilePath().c_str());
    std::printf("  samples: %d\n", c.GetEffCnt());
    for (int i = 0; i < c.GetEffCnt(); ++i)
        std::printf("    %d: %s (%s)\n", i, c.GetEff(i)->m_strFile.c_str(), c.GetEff(i)->m_strLabel.c_str());
    std::printf("  events: %d\n", c.GetSelCnt());
    // Without events the table's heading is left out too.
    if (c.GetSelCnt() == 0) return;
    std::printf("  %5s %5s %4s %4s %5s %6s %4s %11s  %-14s %s\n", "#", "bar", "tick", "lane", "sound",
                "length", "type", "ms", "kind", "sound file");
    for (int i = 0; i < c.GetSelCnt(); ++i) {
        const CSel& s = *c.GetSel(i);
        const float ms = PlayRules::EventMs(c.GetInfoMsPerBeat(), c.GetInfoBeat(), s.m_nBar, s.m_nTick);
        // Looked up by the event's index, not its sound number. The copy keeps the text alive
        // after the returned string is gone.
        const std::string path = c.GetEffFilePath(i).c_str();
        std::printf("  %5d %5d %4d %4d %5d %6d %4d %11.3f  %-14s %s\n", i, s.m_nBar, s.m_nTick, s.m_nLane,
                    s.m_nSound, s.m_nLength, s.m_nType, ms, kindOf(s).c_str(),
                    path.empty() ? "(no sound)" : PlayRules::PlayedSoundPath(path).c_str());
    }
}

} // namespace

int runDump(const Words& words) {
    const Args args(words, {"chart"});
    args.requirePositional(1, "one record file");
    loadRecordFile(args.positional()[0], args.text("chart"));
    std::printf("record list: %s\n", CRecordList::m_recordListName.c_str());
    std::printf("charts: %d\n", CRecordList::__recordLst_getRecordDataCnt());
    // Every chart is printed, and the current one is only marked.
    for (int i = 0; i < CRecordList::__recordLst_getRecordDataCnt(); ++i)
        dumpChart(i, *CRecordList::__recordLst_getRecordData(i), i == CRecordList::m_curRecordDataIndex);
    return 0;
}

} // namespace vkchart
