// The class-wide chart tables. Deleting a chart keeps the chosen index on the chart it named,
// so GetRecordData() never answers a different chart than the one chosen.
#include "NeL/RecordList.h"

std::vector<std::unique_ptr<CRecordData>> CRecordList::m_recordData;
CVTString CRecordList::m_recordListName;
int CRecordList::m_curRecordDataIndex = -1;

CRecordList::CRecordList(const CVTString& listName, const CVTString& dataName, CRecordInfo* info,
                         const CVTString& instrument) {
    m_recordListName = listName;
    m_recordData.push_back(std::make_unique<CRecordData>(listName, dataName, info, instrument));
}

CRecordData* CRecordList::__recordLst_getRecordData(int i) {
    return i >= 0 && i < __recordLst_getRecordDataCnt() ? m_recordData[static_cast<std::size_t>(i)].get()
                                                        : nullptr;
}

int CRecordList::__recordLst_deleteRecordData(int i) {
    if (i < 0 || i >= __recordLst_getRecordDataCnt()) return 0;
    m_recordData.erase(m_recordData.begin() + i);
    if (m_curRecordDataIndex == i) {
        m_curRecordDataIndex = -1;
    } else if (m_curRecordDataIndex > i) {
        --m_curRecordDataIndex;
    }
    return 1;
}
