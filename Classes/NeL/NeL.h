// CNeL: the chart data loader the game keeps for the whole run: the XML catalogue once at start-up, then
// one song's record file per play, into the class-wide tables of Catalogue.h and RecordList.h.
#pragma once

#include "NeL/Catalogue.h"
#include "NeL/RecordList.h"
#include "NeL/VTFile.h"
#include "NeL/VTString.h"

// Record file (integers little-endian; a "text" is one length byte n, then n bytes):
//   record-list name (text), chart count C (1 byte), then C charts of:
//   chart name (text), bpm, node max count, meter, beat, meter per beat, beat max count, line (4 bytes each),
//   music file name (text), sample count E (1 byte), E × (file name, label) (texts),
//   event count S (4 bytes), S × (bar 4, tick 1, lane 1, sound 1, length 1, type 1).
class CNeL {
public:
    // true: list.xml, then instrument.xml; false: instrument.xml only. Answers what that load answers.
    int Create(bool loadList);
    // Fills the song list and chart names from path, then reads instrument.xml when the document loaded.
    // Always answers 3.
    int __list_xml_load(const char* path);
    // Appends the instrument names: 0 when instrument.xml loaded, 3 when it did not.
    int __instrument_xml_load();

    // Replaces the loaded charts with those of "NeL_Data/<listName>/<listName>.nat" and chooses the last
    // chart named dataName that can be timed. 0 when the whole file was read; 1 (nothing loaded, one log
    // line) when it cannot be opened, ends before its counts say, or listName cannot go into a path.
    int RecordLoad(const CVTString& listName, const CVTString& dataName, const CVTString& instrument);
    // Empties the loaded charts and the choice. Answers 0.
    int __deleteRec();

    // n (1..4) bytes little-endian into a zeroed value: one byte gives 0..255, four a signed number.
    // A read past the end answers 0 and marks the handle (CVTFILE::ferror).
    static int ReadData(CVTFILE::CVTF* f, int n);
    // A text whose length field is n bytes (always 1 in record files); empty, with the handle marked,
    // when the bytes run out.
    static CVTString ReadTextData(CVTFILE::CVTF* f, int n);

    void __insert_recordListName(const CVTString& name) { CRecordList::m_recordListName = name; }
    // Appends a chart; the list takes ownership.
    void __insert_recordData(CRecordData* data);

private:
    // True when the whole chart list of f was read into the tables.
    bool readCharts(CVTFILE::CVTF* f, const CVTString& dataName, const CVTString& instrument);
    CRecordData* readChart(CVTFILE::CVTF* f, const CVTString& listName, const CVTString& instrument);

    _nel_record_list m_nelRecordList;
    CRecordList m_recordList;
};
