// CNeL's catalogue loaders: list.xml (songs and their chart names) and instrument.xml (instrument names).
// Walked nodes that are not elements, such as comments, are skipped; a record without text keeps its place.
#include "NeL/NeL.h"

#include "NeL/XmlDocument.h"

#include <string>
#include <tinyxml.h>

namespace {
constexpr const char* kListXmlPath = "NeL_Data/list.xml";
constexpr const char* kInstrumentXmlPath = "NeL_Data/instrument.xml";
// A record names its charts in the attributes p1, p2 and p3.
constexpr int kChartsPerRecord = 3;
// What the list load answers, loaded or not; callers ignore it.
constexpr int kListLoadResult = 3;
constexpr int kInstrumentLoaded = 0;
constexpr int kInstrumentNotLoaded = 3;

// The element siblings from first on, in document order.
const TiXmlElement* nextElement(const TiXmlNode* node) {
    for (; node; node = node->NextSibling()) {
        if (const TiXmlElement* element = node->ToElement()) return element;
    }
    return nullptr;
}
} // namespace

int CNeL::Create(bool loadList) {
    return loadList ? __list_xml_load(kListXmlPath) : __instrument_xml_load();
}

int CNeL::__list_xml_load(const char* path) {
    TiXmlDocument doc;
    if (!CNeLXml::Load(doc, path)) return kListLoadResult;
    if (const TiXmlElement* package = doc.FirstChildElement("package")) {
        for (const TiXmlElement* record = package->FirstChildElement("record"); record;
             record = nextElement(record->NextSibling())) {
            _c_name charts;
            for (int i = 1; i <= kChartsPerRecord; ++i) {
                const CVTString chart(record->Attribute(("p" + std::to_string(i)).c_str()));
                if (chart.length() != 0) charts.__insert(chart);
            }
            m_nelRecordList.__insert(_nel_record_list::record_pair(CVTString(record->GetText()), charts));
        }
    }
    __instrument_xml_load();
    return kListLoadResult;
}

int CNeL::__instrument_xml_load() {
    TiXmlDocument doc;
    if (!CNeLXml::Load(doc, kInstrumentXmlPath)) return kInstrumentNotLoaded;
    if (const TiXmlElement* instrument = doc.FirstChildElement("instrument")) {
        int n = 0;
        for (const TiXmlElement* list = instrument->FirstChildElement("list"); list;
             list = nextElement(list->NextSibling()), ++n) {
            m_nelRecordList.__insert(CVTString(list->Attribute(("p" + std::to_string(n)).c_str())));
        }
    }
    return kInstrumentLoaded;
}
