// The song catalogue: record-list names in play order, their chart names, song tags and instrument names.
// The tables are class-wide, so any scene queries them through a throw-away _nel_record_list.
#pragma once

#include "NeL/VTString.h"

#include <map>
#include <utility>
#include <vector>

// An ordered list of names; out-of-range lookups answer the empty string.
class _c_name {
public:
    int GetCnt() const { return static_cast<int>(m_names.size()); }
    CVTString GetName(int i) const;
    CVTString operator[](int i) const { return GetName(i); }
    void __insert(const CVTString& name) { m_names.push_back(name); }
    void __clear() { m_names.clear(); }

private:
    std::vector<CVTString> m_names;
};

// The descriptive tag of one song. No catalogue file fills tags, so every tag the game sees is empty.
class _c_tag {
public:
    CVTString GetMuzID() const { return m_strMuzID; }
    CVTString GetMuzMusician() const { return m_strMuzMusician; }
    CVTString GetMuzTitle() const { return m_strMuzTitle; }
    CVTString GetMuzTime() const { return m_strMuzTime; }
    int GetMuzDifficult() const { return m_nMuzDifficult; }

private:
    CVTString m_strMuzID;
    CVTString m_strMuzMusician;
    CVTString m_strMuzTitle;
    CVTString m_strMuzTime;
    int m_nMuzDifficult = 0;
};

// Tags by record-list name.
class _nel_record_tag {
public:
    // A copy of the tag stored under name; an empty tag is stored first when there is none.
    _c_tag GetTag(const CVTString& name) { return m_tags[name]; }
    void __clear() { m_tags.clear(); }

private:
    std::map<CVTString, _c_tag> m_tags;
};

class _nel_record_list {
public:
    using record_pair = std::pair<CVTString, _c_name>;

    // Appends the list name to the song list; its chart names are kept only for the first record of that
    // name.
    static void __insert(const record_pair& record);
    // Appends one instrument name.
    static void __insert(const CVTString& instrument) { instrument_list_.__insert(instrument); }
    // Empties every table, for a process that reads more than one catalogue (tests, fuzzers, tools).
    static void __clear();

    static _c_name GetRecordListNameList() { return rec_listName_; }
    // Chart name i of that record list; empty when i is out of range.
    static CVTString GetRecordDataName(const CVTString& listName, int i);
    static _c_tag GetRecordTag(const CVTString& listName) { return rec_tag_.GetTag(listName); }
    static _c_name GetInstrumentListName() { return instrument_list_; }

    // The music file bgm.xml gives a chart ("p" + chart name on the "list" whose text is listName),
    // or the empty string when bgm.xml is unreadable or has no such entry.
    static CVTString GetRecordDataBgmFileName(const CVTString& listName, const CVTString& dataName);
    // The same file as "NeL_Data/<list>/<chart>/<file>", or the empty string.
    static CVTString GetRecordDataBgmFilePath(const CVTString& listName, const CVTString& dataName);

private:
    // The chart names of listName; a name not in the table gets an empty list first.
    static _c_name& __get_recordDataName(const CVTString& listName) { return rec_dataName_[listName]; }

    static _c_name rec_listName_;
    static std::map<CVTString, _c_name> rec_dataName_;
    static _nel_record_tag rec_tag_;
    static _c_name instrument_list_;
};
