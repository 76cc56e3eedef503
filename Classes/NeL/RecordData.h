// The chart model: one chart (CRecordData) with its header (CRecordInfo), sample entries (CEffList)
// and note events (CSel), and the paths of its music and of each event's sound.
#pragma once

#include "NeL/VTString.h"

#include <memory>
#include <vector>

// Header numbers of a chart, in file order; milliseconds per tick is computed when the chart is made.
struct CRecordInfo {
    float m_fInfoBpm = 0;
    int m_nInfoNodeMxCnt = 0;
    int m_nInfoMeter = 0;
    int m_nInfoBeat = 0;
    int m_nInfoMeterPerBeat = 0;
    int m_nInfoBeatMxCnt = 0;
    int m_nInfoLine = 0;
    float m_fInfoMsPerBeat = 0;

    // A tick has a finite, positive length only for bpm > 0, meter >= 1 and beat >= meter.
    bool CanBeTimed() const;
};

// One note event. Text and spare value are not stored in record files.
struct CSel {
    int m_nBar = 0;
    int m_nTick = 0;
    int m_nLane = 0;
    int m_nSound = 0; // below 128 a sample entry, from 128 a built-in instrument key
    CVTString m_strText;
    int m_nLength = 0; // in ticks; more than 1 makes a long note
    int m_nSpare = 0;
    int m_nType = 0;
};

// One of a chart's own sample files. The label and both numbers are carried, not used.
struct CEffList {
    CEffList(int reserved1, int reserved2, const CVTString& file, const CVTString& label)
        : m_strFile(file), m_strLabel(label), m_nReserved1(reserved1), m_nReserved2(reserved2) {}

    CVTString m_strFile;
    CVTString m_strLabel;
    int m_nReserved1;
    int m_nReserved2;
};

class CRecordData {
public:
    // Takes ownership of info (null gives an all-zero header) and computes its milliseconds per tick.
    CRecordData(const CVTString& listName, const CVTString& dataName, CRecordInfo* info,
                const CVTString& instrument);
    // Copies the chart name, music name, sample entries and header; not the list name, instrument or events.
    CRecordData(const CRecordData& other);
    CRecordData& operator=(const CRecordData&) = delete;
    ~CRecordData();

    void ___recordDat_setBgmName(const CVTString& name) { m_strBgmName = name; }
    void ___recordDat_createEffList(int reserved1, int reserved2, const CVTString& file,
                                    const CVTString& label);
    void ___recordDat_createEffList(const CEffList& entry);
    int ___recordDat_deleteEffList(int i); // 0 when i is out of range, else 1
    void ___recordDat_allDeleteEffList() { m_effList.clear(); }
    void ___recordDat_insertSel(CSel* sel); // takes ownership
    void ___recordDat_releaseAllSel() { m_sel.clear(); }

    float GetInfoBpm() const { return m_pInfo->m_fInfoBpm; }
    int GetInfoNodeMxCnt() const { return m_pInfo->m_nInfoNodeMxCnt; }
    int GetInfoMeter() const { return m_pInfo->m_nInfoMeter; }
    int GetInfoBeat() const { return m_pInfo->m_nInfoBeat; }
    int GetInfoMeterPerBeat() const { return m_pInfo->m_nInfoMeterPerBeat; }
    int GetInfoBeatMxCnt() const { return m_pInfo->m_nInfoBeatMxCnt; }
    int GetInfoLine() const { return m_pInfo->m_nInfoLine; }
    // Milliseconds per tick; 0 for a chart that cannot be timed.
    float GetInfoMsPerBeat() const { return m_pInfo->m_fInfoMsPerBeat; }
    bool CanBeTimed() const { return m_pInfo->CanBeTimed(); }

    const CVTString& GetListName() const { return m_strListName; }
    const CVTString& GetDataName() const { return m_strDataName; }
    const CVTString& GetInstrument() const { return m_strInstrument; }
    const CVTString& GetBgmName() const { return m_strBgmName; }

    int GetEffCnt() const { return static_cast<int>(m_effList.size()); }
    // Sample entry i; null when i is outside 0..GetEffCnt()-1.
    const CEffList* GetEff(int i) const;
    int GetSelCnt() const { return static_cast<int>(m_sel.size()); }
    // Event i; null when i is outside 0..GetSelCnt()-1.
    const CSel* GetSel(int i) const;

    // "NeL_Data/<list>/<music>", or empty when a name cannot go into a path.
    CVTString GetBgmFilePath() const;
    // The sound of event i: its sample entry or built-in key. Empty for an invalid event index,
    // a sample code without an entry, a key without a name, or a name that cannot go into a path.
    CVTString GetEffFilePath(int i) const;

private:
    CVTString m_strListName;
    CVTString m_strDataName;
    CVTString m_strInstrument;
    CVTString m_strBgmName;
    std::vector<std::unique_ptr<CEffList>> m_effList;
    std::unique_ptr<CRecordInfo> m_pInfo;
    std::vector<std::unique_ptr<CSel>> m_sel;
};
