// libFuzzer target for the catalogue loaders: each input is written as list.xml, instrument.xml and bgm.xml
// (one document may hold all three roots), loaded as at start-up, then every song is looked up.
#include "NeL/NeL.h"

#include "fuzz_root.h"

#include <cstddef>
#include <cstdint>

namespace {
// A record has at most three charts; asking for one more covers the out-of-range answer.
constexpr int kChartLookups = 4;
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    for (const char* file : {"NeL_Data/list.xml", "NeL_Data/instrument.xml", "NeL_Data/bgm.xml"}) {
        fuzz::root().write(file, data, size);
    }
    CNeL nel;
    nel.Create(true);
    volatile unsigned sink = 0;
    const _c_name songs = _nel_record_list::GetRecordListNameList();
    for (int s = 0; s < songs.GetCnt(); ++s) {
        const CVTString song = songs[s];
        sink = sink + static_cast<unsigned>(_nel_record_list::GetRecordTag(song).GetMuzDifficult());
        for (int i = 0; i < kChartLookups; ++i) {
            const CVTString chart = _nel_record_list::GetRecordDataName(song, i);
            if (chart.length() == 0) continue;
            sink = sink + _nel_record_list::GetRecordDataBgmFilePath(song, chart).length();
        }
    }
    sink = sink + static_cast<unsigned>(_nel_record_list::GetInstrumentListName().GetCnt());
    _nel_record_list::__clear();
    return 0;
}
