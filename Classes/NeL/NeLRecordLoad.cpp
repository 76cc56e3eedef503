// CNeL's record-file loader. Every count is checked against the bytes left before anything is made for it,
// and a file that ends early loads nothing, so a damaged chart never reaches the play half-built.
#include "NeL/NeL.h"

#include "NeL/DataPath.h"

#include "engine/base/log.h"

#include <cassert>
#include <cstdint>

namespace {
// The fewest bytes each claimed item can take, so a count the rest of the file cannot hold is refused
// before the loop that would read it.
constexpr std::uint64_t kTextMinBytes = 1;    // length byte of an empty text
constexpr std::uint64_t kHeaderBytes = 7 * 4; // bpm .. line
// name, header, music name, sample count, event count
constexpr std::uint64_t kChartMinBytes = kTextMinBytes + kHeaderBytes + kTextMinBytes + 1 + 4;
constexpr std::uint64_t kSampleMinBytes = 2 * kTextMinBytes; // file name and label
constexpr std::uint64_t kEventBytes = 4 + 5 * 1;             // bar, then tick, lane, sound, length, type
// A field fills at most one 32-bit value.
constexpr int kFieldMaxBytes = 4;
// Texts are read through a buffer of this size, so a claimed length never sizes an allocation on its own.
constexpr unsigned kTextChunk = 256;

std::uint64_t bytesLeft(CVTFILE::CVTF* f) {
    return f->size_() - f->tell_();
}

// True when count items of at least itemBytes each can still be in the file.
bool fits(CVTFILE::CVTF* f, std::int64_t count, std::uint64_t itemBytes) {
    return count <= 0 || static_cast<std::uint64_t>(count) <= bytesLeft(f) / itemBytes;
}
} // namespace

int CNeL::ReadData(CVTFILE::CVTF* f, int n) {
    assert(n >= 1 && n <= kFieldMaxBytes && "CNeL::ReadData: a field is 1 to 4 bytes");
    if (n < 1 || n > kFieldMaxBytes) return 0;
    unsigned char bytes[kFieldMaxBytes] = {0, 0, 0, 0};
    if (CVTFILE::fread(bytes, static_cast<std::size_t>(n), 1, f) != 1) return 0;
    const std::uint32_t value =
        bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
    return static_cast<int>(value);
}

CVTString CNeL::ReadTextData(CVTFILE::CVTF* f, int n) {
    int left = ReadData(f, n);
    CVTString text;
    char chunk[kTextChunk];
    while (left > 0) {
        const unsigned part =
            static_cast<unsigned>(left) < kTextChunk ? static_cast<unsigned>(left) : kTextChunk;
        if (CVTFILE::fread(chunk, part, 1, f) != 1) return CVTString();
        text.append(chunk, part);
        left -= static_cast<int>(part);
    }
    return text;
}

int CNeL::__deleteRec() {
    CRecordList::m_recordListName = CVTString();
    CRecordList::m_curRecordDataIndex = -1;
    CRecordList::m_recordData.clear();
    return 0;
}

void CNeL::__insert_recordData(CRecordData* data) {
    if (data) CRecordList::m_recordData.emplace_back(data);
}

int CNeL::RecordLoad(const CVTString& listName, const CVTString& dataName, const CVTString& instrument) {
    // Always start empty, even after a file whose record-list name was empty, so charts never pile up.
    __deleteRec();
    const CVTString path = CNeLPath::Make("NeL_Data/%s/%s.nat", {listName, listName});
    if (path.length() == 0) return 1;
    CVTFILE::CVTF* f = CVTFILE::fopen(path.c_str(), "rb");
    if (!f) {
        vk::log("NeL: cannot read the record file %s", path.c_str());
        return 1;
    }
    const bool complete = readCharts(f, dataName, instrument);
    const long stoppedAt = CVTFILE::ftell(f);
    const unsigned size = f->size_();
    CVTFILE::fclose(f);
    if (!complete) {
        __deleteRec();
        vk::log("NeL: the record file %s ends before its counts say (at byte %ld of %u); nothing is loaded",
                path.c_str(), stoppedAt, size);
        return 1;
    }
    for (const auto& chart : CRecordList::m_recordData) {
        if (chart->CanBeTimed()) continue;
        vk::log("NeL: chart \"%s\" of %s cannot be timed (bpm %d, meter %d, beat %d), so it is never chosen",
                CNeLPath::ForLog(chart->GetDataName()).c_str(), path.c_str(),
                static_cast<int>(chart->GetInfoBpm()), chart->GetInfoMeter(), chart->GetInfoBeat());
    }
    return 0;
}

bool CNeL::readCharts(CVTFILE::CVTF* f, const CVTString& dataName, const CVTString& instrument) {
    const CVTString listName = ReadTextData(f, 1);
    __insert_recordListName(listName);
    const int charts = ReadData(f, 1);
    if (CVTFILE::ferror(f) || !fits(f, charts, kChartMinBytes)) return false;
    for (int i = 0; i < charts; ++i) {
        CRecordData* chart = readChart(f, listName, instrument);
        if (!chart) return false;
        __insert_recordData(chart);
        // The last chart of that name wins, as long as it has a tick length.
        if (chart->GetDataName() == dataName && chart->CanBeTimed()) CRecordList::m_curRecordDataIndex = i;
    }
    return true;
}

CRecordData* CNeL::readChart(CVTFILE::CVTF* f, const CVTString& listName, const CVTString& instrument) {
    const CVTString dataName = ReadTextData(f, 1);
    CRecordInfo* info = new CRecordInfo;
    info->m_fInfoBpm = static_cast<float>(ReadData(f, 4));
    info->m_nInfoNodeMxCnt = ReadData(f, 4);
    info->m_nInfoMeter = ReadData(f, 4);
    info->m_nInfoBeat = ReadData(f, 4);
    info->m_nInfoMeterPerBeat = ReadData(f, 4);
    info->m_nInfoBeatMxCnt = ReadData(f, 4);
    info->m_nInfoLine = ReadData(f, 4);
    std::unique_ptr<CRecordData> chart = std::make_unique<CRecordData>(listName, dataName, info, instrument);
    chart->___recordDat_setBgmName(ReadTextData(f, 1));

    const int samples = ReadData(f, 1);
    if (CVTFILE::ferror(f) || !fits(f, samples, kSampleMinBytes)) return nullptr;
    for (int i = 0; i < samples; ++i) {
        const CVTString file = ReadTextData(f, 1);
        const CVTString label = ReadTextData(f, 1);
        chart->___recordDat_createEffList(-1, -1, file, label);
    }

    const int events = ReadData(f, 4);
    if (CVTFILE::ferror(f) || !fits(f, events, kEventBytes)) return nullptr;
    for (int i = 0; i < events; ++i) {
        CSel* sel = new CSel;
        sel->m_nBar = ReadData(f, 4);
        sel->m_nTick = ReadData(f, 1);
        sel->m_nLane = ReadData(f, 1);
        sel->m_nSound = ReadData(f, 1);
        sel->m_nLength = ReadData(f, 1);
        sel->m_nType = ReadData(f, 1);
        chart->___recordDat_insertSel(sel);
    }
    return CVTFILE::ferror(f) ? nullptr : chart.release();
}
