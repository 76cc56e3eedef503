// The charts of the one loaded record file, held class-wide, and which of them the player chose.
// CNeL::RecordLoad fills these tables; the play scene reads the chosen chart through GetRecordData().
#pragma once

#include "NeL/RecordData.h"
#include "NeL/VTString.h"

#include <memory>
#include <vector>

class CRecordList {
public:
    CRecordList() = default;
    // Sets the record-list name and appends a chart made from these values.
    CRecordList(const CVTString& listName, const CVTString& dataName, CRecordInfo* info,
                const CVTString& instrument);

    // The chosen chart; null when none is chosen.
    static CRecordData* GetRecordData() { return __recordLst_getRecordData(m_curRecordDataIndex); }
    static int __recordLst_getRecordDataCnt() { return static_cast<int>(m_recordData.size()); }
    // Chart i; null when i is out of range.
    static CRecordData* __recordLst_getRecordData(int i);
    // Deletes chart i (0 when out of range, else 1); the choice follows its chart or is dropped with it.
    static int __recordLst_deleteRecordData(int i);

    static std::vector<std::unique_ptr<CRecordData>> m_recordData;
    static CVTString m_recordListName;
    static int m_curRecordDataIndex;
};
