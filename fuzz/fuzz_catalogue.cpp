// libFuzzer target for the catalogue loaders: each input is written as list.xml, instrument.xml and bgm.xml
// (one document may hold all three roots), loaded as at start-up, then every song is looked up. The same
// text is also parsed on its own right before an inaccessible page (TinyXML is not instrumented, so only
// the page shows a read past the padding), and what TinyXML built must nest no deeper than allowed.
#include "NeL/NeL.h"
#include "NeL/XmlDocument.h"

#include "fuzz_root.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <sys/mman.h>
#include <tinyxml.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {
// A record has at most three charts; asking for one more covers the out-of-range answer.
constexpr int kChartLookups = 4;

// Room for size bytes and the padding, ending where a PROT_NONE page begins; kept from input to input
// and grown when an input needs more.
char* guardedRoom(std::size_t size) {
    static char* base = nullptr;
    static std::size_t mapped = 0;
    const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    const std::size_t room = size + CNeLXml::kZeroPad;
    const std::size_t need = (room + page - 1) / page * page + page;
    if (need > mapped) {
        if (base) munmap(base, mapped);
        void* map = mmap(nullptr, need, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (map == MAP_FAILED) __builtin_trap();
        base = static_cast<char*>(map);
        mapped = need;
        if (mprotect(base + mapped - page, page, PROT_NONE) != 0) __builtin_trap();
    }
    return base + mapped - page - room;
}

std::size_t depthOf(const TiXmlNode& root) {
    std::size_t deepest = 0;
    std::vector<std::pair<const TiXmlNode*, std::size_t>> open{{&root, 0}};
    while (!open.empty()) {
        const auto [node, depth] = open.back();
        open.pop_back();
        deepest = depth > deepest ? depth : deepest;
        for (const TiXmlNode* child = node->FirstChild(); child; child = child->NextSibling())
            if (child->ToElement()) open.emplace_back(child, depth + 1);
    }
    return deepest;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    {
        char* text = guardedRoom(size);
        std::memcpy(text, data, size);
        TiXmlDocument doc;
        CNeLXml::Parse(doc, text, size, "fuzz.xml");
        if (depthOf(doc) > CNeLXml::kNestingMax) __builtin_trap();
    }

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
