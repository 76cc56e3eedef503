// One chart: its tick length, its sample entries and events, and the paths of its music and event sounds.
// Sound codes from 128 are built-in keys counted down from 255, so 255 is "C0" and 136 is "B9".
#include "NeL/RecordData.h"

#include "NeL/DataPath.h"
#include "NeL/NoteName.h"

#include <cstdio>

namespace {
// Codes below this index the chart's sample entries; codes from it up to kLastSoundCode are keys.
constexpr int kFirstKeyCode = 128;
// A key code is the bitwise complement of the key number in one byte.
constexpr int kLastSoundCode = 255;
} // namespace

bool CRecordInfo::CanBeTimed() const {
    return m_fInfoBpm > 0 && m_nInfoMeter >= 1 && m_nInfoBeat >= m_nInfoMeter;
}

CRecordData::CRecordData(const CVTString& listName, const CVTString& dataName, CRecordInfo* info,
                         const CVTString& instrument)
    : m_strListName(listName), m_strDataName(dataName), m_strInstrument(instrument),
      m_pInfo(info ? info : new CRecordInfo) {
    // Single-precision throughout, with ticks per beat as a truncating integer division.
    m_pInfo->m_fInfoMsPerBeat =
        m_pInfo->CanBeTimed() ? 60.0f / m_pInfo->m_fInfoBpm /
                                    static_cast<float>(m_pInfo->m_nInfoBeat / m_pInfo->m_nInfoMeter) * 1000.0f
                              : 0.0f;
}

CRecordData::CRecordData(const CRecordData& other)
    : m_strDataName(other.m_strDataName), m_strBgmName(other.m_strBgmName),
      m_pInfo(new CRecordInfo(*other.m_pInfo)) {
    for (const auto& entry : other.m_effList)
        ___recordDat_createEffList(*entry);
}

CRecordData::~CRecordData() = default;

void CRecordData::___recordDat_createEffList(int reserved1, int reserved2, const CVTString& file,
                                             const CVTString& label) {
    m_effList.push_back(std::make_unique<CEffList>(reserved1, reserved2, file, label));
}

void CRecordData::___recordDat_createEffList(const CEffList& entry) {
    m_effList.push_back(std::make_unique<CEffList>(entry));
}

int CRecordData::___recordDat_deleteEffList(int i) {
    if (i < 0 || i >= GetEffCnt()) return 0;
    m_effList.erase(m_effList.begin() + i);
    return 1;
}

void CRecordData::___recordDat_insertSel(CSel* sel) {
    if (sel) m_sel.emplace_back(sel);
}

const CEffList* CRecordData::GetEff(int i) const {
    return i >= 0 && i < GetEffCnt() ? m_effList[static_cast<std::size_t>(i)].get() : nullptr;
}

const CSel* CRecordData::GetSel(int i) const {
    return i >= 0 && i < GetSelCnt() ? m_sel[static_cast<std::size_t>(i)].get() : nullptr;
}

CVTString CRecordData::GetBgmFilePath() const {
    return CNeLPath::Make("NeL_Data/%s/%s", {m_strListName, m_strBgmName});
}

CVTString CRecordData::GetEffFilePath(int i) const {
    const CSel* sel = GetSel(i);
    if (!sel) return CVTString();
    const int code = sel->m_nSound;
    if (code < kFirstKeyCode) {
        const CEffList* entry = GetEff(code);
        if (!entry) return CVTString();
        return CNeLPath::Make("NeL_Data/%s/%s/%s", {m_strDataName, m_strDataName, entry->m_strFile});
    }
    const int key = kLastSoundCode - code;
    const CVTString& note = _nel_note_name::GetName(key);
    if (note.length() == 0) return CVTString();
    char digits[12]; // room for any int, though a named key has three digits
    std::snprintf(digits, sizeof digits, "%03d", key);
    return CNeLPath::Make("NeL_Data/built_in/%s/%s_%s_%s.mp3",
                          {m_strInstrument, m_strInstrument, digits, note});
}
