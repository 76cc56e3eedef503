// The catalogue tables and their lookups, including the two bgm.xml lookups that read the file on each call.
// A record's chart names are kept for the first record of a name; later ones only add to the song list.
#include "NeL/Catalogue.h"

#include "NeL/DataPath.h"
#include "NeL/XmlDocument.h"

#include <tinyxml.h>

_c_name _nel_record_list::rec_listName_;
std::map<CVTString, _c_name> _nel_record_list::rec_dataName_;
_nel_record_tag _nel_record_list::rec_tag_;
_c_name _nel_record_list::instrument_list_;

namespace {
constexpr const char* kBgmXmlPath = "NeL_Data/bgm.xml";
} // namespace

CVTString _c_name::GetName(int i) const {
    if (i < 0 || i >= GetCnt()) return CVTString();
    return m_names[static_cast<std::size_t>(i)];
}

void _nel_record_list::__insert(const record_pair& record) {
    rec_listName_.__insert(record.first);
    rec_dataName_.insert(record);
}

void _nel_record_list::__clear() {
    rec_listName_.__clear();
    rec_dataName_.clear();
    rec_tag_.__clear();
    instrument_list_.__clear();
}

CVTString _nel_record_list::GetRecordDataName(const CVTString& listName, int i) {
    return __get_recordDataName(listName).GetName(i);
}

CVTString _nel_record_list::GetRecordDataBgmFileName(const CVTString& listName, const CVTString& dataName) {
    TiXmlDocument doc;
    if (!CNeLXml::Load(doc, kBgmXmlPath)) return CVTString();
    const TiXmlElement* bgm = doc.FirstChildElement("bgm");
    if (!bgm) return CVTString();
    const CVTString attribute = "p" + dataName;
    for (const TiXmlElement* list = bgm->FirstChildElement("list"); list;
         list = list->NextSiblingElement("list")) {
        if (CVTString(list->GetText()) == listName) return CVTString(list->Attribute(attribute.c_str()));
    }
    return CVTString();
}

CVTString _nel_record_list::GetRecordDataBgmFilePath(const CVTString& listName, const CVTString& dataName) {
    const CVTString file = GetRecordDataBgmFileName(listName, dataName);
    if (file.length() == 0) return CVTString();
    return CNeLPath::Make("NeL_Data/%s/%s/%s", {listName, dataName, file});
}
