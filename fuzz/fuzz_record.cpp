// libFuzzer target for the record-file loader: each input becomes NeL_Data/f/f.nat and is loaded.
// Whatever loads is then read the way the play scene reads it: header, events, music and sound paths.
#include "NeL/NeL.h"

#include "fuzz_root.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::root().write("NeL_Data/f/f.nat", data, size);
    CNeL nel;
    // A one-letter chart name lets the fuzzer find the "chosen chart" paths quickly.
    nel.RecordLoad("f", "e", "Piano");
    volatile float sink = 0;
    for (int c = 0; c < CRecordList::__recordLst_getRecordDataCnt(); ++c) {
        const CRecordData* chart = CRecordList::__recordLst_getRecordData(c);
        sink =
            sink + chart->GetInfoMsPerBeat() + chart->GetInfoBpm() + static_cast<float>(chart->GetInfoLine());
        sink = sink + static_cast<float>(chart->GetBgmFilePath().length());
        for (int i = 0; i < chart->GetSelCnt(); ++i) {
            const CSel copy = *chart->GetSel(i);
            sink = sink + static_cast<float>(copy.m_nBar + copy.m_nTick + chart->GetEffFilePath(i).length());
        }
        const CRecordData copy(*chart);
        sink = sink + static_cast<float>(copy.GetEffCnt());
    }
    if (const CRecordData* chosen = CRecordList::GetRecordData()) sink = sink + chosen->GetInfoMsPerBeat();
    nel.__deleteRec();
    return 0;
}
