// The chart rules every command shares: the game's timing and what a header must hold. Timing asks the
// data layer and the play rules, so vkchart times events with the very code the game plays with.
#include "chart.h"

#include "NeL/RecordData.h"

namespace vkchart {

float gameMsPerTick(int bpm, int meter, int beat) {
    // The data layer computes it when a chart is made; a throw-away chart asks it.
    CRecordInfo* info = new CRecordInfo;
    info->m_fInfoBpm = static_cast<float>(bpm);
    info->m_nInfoMeter = meter;
    info->m_nInfoBeat = beat;
    const CRecordData chart(CVTString(), CVTString(), info, CVTString());
    return chart.GetInfoMsPerBeat();
}

float gameEventMs(const ChartHeader& header, int bar, int tick) {
    return PlayRules::EventMs(gameMsPerTick(header.bpm, header.meter, header.beat), header.beat, bar, tick);
}

std::vector<std::string> headerProblems(const ChartHeader& h) {
    std::vector<std::string> problems;
    const std::string beat = std::to_string(h.beat), meter = std::to_string(h.meter);
    if (h.bpm < 1 || h.bpm > kMaxBpm)
        problems.push_back("bpm " + std::to_string(h.bpm) + " is outside 1 to " + std::to_string(kMaxBpm));
    if (h.meter < 1 || h.beat < h.meter) {
        problems.push_back("meter " + meter + " and beat " + beat +
                           " give no tick length (meter at least 1, beat at least the meter)");
    } else if (h.beat % h.meter != 0) {
        problems.push_back("beat " + beat + " is not a multiple of meter " + meter +
                           ", so the game cuts ticks per beat to " + std::to_string(h.beat / h.meter));
    }
    if (h.beat > kMaxTicksPerBar)
        problems.push_back("beat " + beat + " ticks per bar, but a tick is one byte");
    if (h.line < kMinLanes || h.line > kMaxLanes)
        problems.push_back(std::to_string(h.line) + " lanes, not " + std::to_string(kMinLanes) + " to " +
                           std::to_string(kMaxLanes));
    return problems;
}

} // namespace vkchart
