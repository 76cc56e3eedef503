// Catalogue texts as TinyXML receives them: a text cut inside a UTF-8 character must never lead the
// parser out of its buffer. The text is placed against an inaccessible page, so a read past the padding
// faults in a plain run, without a sanitizer that sees into TinyXML.
#include "NeL/NeL.h"
#include "NeL/XmlDocument.h"

#include "NeLTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <sys/mman.h>
#include <tinyxml.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

using nel_test::LogCapture;
using nel_test::TempRoot;

// The text followed by CNeLXml::kZeroPad bytes of room, the last of which ends where a PROT_NONE page
// begins. The room starts out non-zero, so the parse must zero it itself.
class GuardedText {
public:
    explicit GuardedText(const std::string& text) : size_(text.size()) {
        const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        const std::size_t used = size_ + CNeLXml::kZeroPad;
        length_ = (used + page - 1) / page * page + page;
        void* map = mmap(nullptr, length_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (map == MAP_FAILED) {
            ADD_FAILURE() << "cannot map the guarded buffer";
            map = nullptr;
            return;
        }
        base_ = static_cast<char*>(map);
        char* guard = base_ + length_ - page;
        if (mprotect(guard, page, PROT_NONE) != 0) ADD_FAILURE() << "cannot protect the guard page";
        text_ = guard - used;
        std::memcpy(text_, text.data(), size_);
        std::memset(text_ + size_, 'x', CNeLXml::kZeroPad);
    }
    ~GuardedText() {
        if (base_) munmap(base_, length_);
    }
    GuardedText(const GuardedText&) = delete;
    GuardedText& operator=(const GuardedText&) = delete;

    char* text() { return text_; }
    std::size_t size() const { return size_; }

private:
    std::size_t size_;
    std::size_t length_ = 0;
    char* base_ = nullptr;
    char* text_ = nullptr;
};

bool parseGuarded(const std::string& text, TiXmlDocument& doc) {
    GuardedText guarded(text);
    if (!guarded.text()) return false;
    return CNeLXml::Parse(doc, guarded.text(), guarded.size(), "guarded.xml");
}

// The three catalogues' shapes, opened up to where a damaged file is cut: inside an element's text, an
// attribute value, a comment and a character section.
struct Shape {
    const char* file;
    const char* open[4];
};
constexpr Shape kShapes[] = {
    {"list.xml",
     {"<package><record p1=\"a\">", "<package><record p1=\"", "<package><!-- ", "<package><![CDATA["}},
    {"instrument.xml",
     {"<instrument><list>", "<instrument><list p0=\"", "<instrument><!--", "<instrument><![CDATA["}},
    {"bgm.xml", {"<bgm><list>", "<bgm><list pa1=\"", "<bgm><list><!--", "<bgm><list><![CDATA["}},
};

// What makes TinyXML read the text as UTF-8: a declaration (without or with its encoding) or a byte
// order mark; the bare text is read byte by byte.
constexpr const char* kPrologues[] = {
    "<?xml version=\"1.0\"?>",
    "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n",
    "\xEF\xBB\xBF",
    "",
};

// The lead bytes of each longer form, alone or with part of their continuation.
constexpr const char* kCutCharacters[] = {"\xCE", "\xE2\x82", "\xE2", "\xF0\x9F\x8E", "\xF0"};

TEST(CatalogueText, CutCharacterAtTheEndStaysInsideTheBuffer) {
    LogCapture log;
    for (const Shape& shape : kShapes) {
        for (const char* prologue : kPrologues) {
            for (const char* cut : kCutCharacters) {
                for (const char* open : shape.open) {
                    const std::string text = std::string(prologue) + open + cut;
                    SCOPED_TRACE(std::string(shape.file) + ": " + testing::PrintToString(text));
                    TiXmlDocument doc;
                    log.clear();
                    EXPECT_FALSE(parseGuarded(text, doc));
                    EXPECT_EQ(log.count("guarded.xml"), 1u);
                }
            }
        }
    }
}

TEST(CatalogueText, WholeCatalogueAgainstTheGuardParses) {
    TiXmlDocument doc;
    ASSERT_TRUE(parseGuarded(
        "<?xml version=\"1.0\"?>\r\n<package><record p1=\"a\">\xC3\xA9</record></package>", doc));
    const TiXmlElement* record = doc.FirstChildElement("package")->FirstChildElement("record");
    EXPECT_STREQ(record->GetText(), "\xC3\xA9");
}

// The same damage through the loaders that read each file: one line naming it, and empty data.
TEST(CatalogueText, EachLoaderRefusesACutCatalogue) {
    const std::string cut = "<?xml version=\"1.0\"?>";
    const std::string goodList = "<package><record p1=\"a1\">A</record></package>";
    const std::string goodInstruments = "<instrument><list p0=\"Piano\"/></instrument>";
    const std::string goodBgm = "<bgm><list pa1=\"a1.ogg\">A</list></bgm>";
    struct Case {
        const char* damaged;
        std::string list, instruments, bgm;
    };
    const Case cases[] = {
        {"NeL_Data/list.xml", cut + "<package><record p1=\"a1\">\xF0", goodInstruments, goodBgm},
        {"NeL_Data/instrument.xml", goodList, cut + "<instrument><list p0=\"\xE2\x82", goodBgm},
        {"NeL_Data/bgm.xml", goodList, goodInstruments, cut + "<bgm><list pa1=\"a1.ogg\">\xCE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.damaged);
        _nel_record_list::__clear();
        TempRoot root;
        root.write("NeL_Data/list.xml", c.list);
        root.write("NeL_Data/instrument.xml", c.instruments);
        root.write("NeL_Data/bgm.xml", c.bgm);
        LogCapture log;
        CNeL nel;
        nel.Create(true);
        const CVTString music = _nel_record_list::GetRecordDataBgmFileName("A", "a1");
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_NE(log.lines()[0].find(c.damaged), std::string::npos) << log.lines()[0];
        const bool listRead = c.list == goodList;
        EXPECT_EQ(_nel_record_list::GetRecordListNameList().GetCnt(), listRead ? 1 : 0);
        EXPECT_EQ(_nel_record_list::GetInstrumentListName().GetCnt(),
                  listRead && c.instruments == goodInstruments ? 1 : 0);
        EXPECT_STREQ(music.c_str(), c.bgm == goodBgm ? "a1.ogg" : "");
    }
    _nel_record_list::__clear();
}

// The deepest element nesting of what TinyXML built, counted without recursing.
std::size_t treeDepth(const TiXmlNode& root) {
    std::size_t deepest = 0;
    std::vector<std::pair<const TiXmlNode*, std::size_t>> open{{&root, 0}};
    while (!open.empty()) {
        const auto [node, depth] = open.back();
        open.pop_back();
        deepest = std::max(deepest, depth);
        for (const TiXmlNode* child = node->FirstChild(); child; child = child->NextSibling())
            if (child->ToElement()) open.emplace_back(child, depth + 1);
    }
    return deepest;
}

bool parseText(std::string text, TiXmlDocument& doc) {
    const std::size_t length = text.size();
    text.resize(length + CNeLXml::kZeroPad);
    return CNeLXml::Parse(doc, text.data(), length, "nested.xml");
}

// How a refusal names the limit.
const std::string kLimitWords = std::to_string(CNeLXml::kNestingMax) + " levels";

std::string repeated(const std::string& piece, std::size_t times) {
    std::string out;
    for (std::size_t i = 0; i < times; ++i)
        out += piece;
    return out;
}

TEST(CatalogueNesting, LimitCountsLevelsDownToTheLeaf) {
    const std::size_t limit = CNeLXml::kNestingMax;
    struct Case {
        const char* name;
        std::string text;
        bool loads;
    };
    const Case cases[] = {
        {"open and closed, at the limit", repeated("<a>", limit) + repeated("</a>", limit), true},
        {"open and closed, one over", repeated("<a>", limit + 1) + repeated("</a>", limit + 1), false},
        {"empty leaf, at the limit", repeated("<a>", limit - 1) + "<b/>" + repeated("</a>", limit - 1), true},
        {"empty leaf, one over", repeated("<a>", limit) + "<b/>" + repeated("</a>", limit), false},
    };
    LogCapture log;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        TiXmlDocument doc;
        EXPECT_EQ(parseText(c.text, doc), c.loads);
        EXPECT_EQ(log.lines().size(), c.loads ? 0u : 1u);
        if (!c.loads) {
            EXPECT_EQ(log.count(kLimitWords), 1u) << log.lines()[0];
        }
    }
}

// Markup whose '<' and '>' TinyXML reads otherwise than a plain scan of the text would: each piece opens
// one element, however it looks. Repeated far past the limit, every one must be refused, and TinyXML
// itself (which nests 100 levels safely) shows the depth is real.
TEST(CatalogueNesting, HiddenLevelsAreCountedAsTinyXmlReadsThem) {
    struct Case {
        const char* name;
        const char* piece;
    };
    const Case cases[] = {
        {"plain", "<a>"},
        {"quoted empty-tag end", "<a x=\"/>\">"},
        {"single-quoted empty-tag end", "<a x='/>'>"},
        {"end tag in a comment", "<a><!-- </a> -->"},
        {"end tag in a character section", "<a><![CDATA[</a>]]>"},
        {"end tag in other markup", "<a><!DOCTYPE </a>"},
        {"end tag in a declaration's version", "<a><?xml version=\"</a>\"?>"},
        {"end tag stepped over in a declaration", "<a><?xml x</a>"},
        {"end tag in a hexadecimal reference", "<a>&#x</a>x;"},
        {"end tag in a decimal reference", "<a>&#</a>#;"},
        {"empty-tag end in a reference in a value", "<a x=\"&#x\"/>x;\">"},
        {"end tag after a cut UTF-8 character", "<a>\xC3</a>"},
    };
    constexpr std::size_t kLevels = 100;
    LogCapture log;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text = "<?xml version=\"1.0\"?>" + repeated(c.piece, kLevels);
        TiXmlDocument real;
        real.Parse(text.c_str());
        EXPECT_GE(treeDepth(real), kLevels);
        log.clear();
        TiXmlDocument doc;
        EXPECT_FALSE(parseText(text, doc));
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(log.count(kLimitWords), 1u) << log.lines()[0];
    }
}

TEST(CatalogueNesting, FlatCataloguesWithAnyMarkupLoad) {
    struct Case {
        const char* name;
        std::string text;
    };
    const std::string record =
        "<record p1=\"a&gt;/>\" p2='&#x62;'>A<!-- </package> <x><x> --><![CDATA[</record>]]>"
        "&#65;&amp;<?xml version=\"</x>\"?><!DOCTYPE <x>></record>\n";
    const Case cases[] = {
        {"declaration",
         "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n<package>" + repeated(record, 500) + "</package>"},
        {"byte order mark", "\xEF\xBB\xBF<package>" + repeated(record, 500) + "</package>\n"},
        {"bare, names in UTF-8", "<package>" +
                                     repeated("<record p1=\"\xC3\xA9t\xC3\xA9\">\xE2\x99\xAA</record>", 500) +
                                     "</package>"},
        {"cut UTF-8 near the end", "<package>" + repeated(record, 500) + "<record>\xC3</record></package>"},
    };
    LogCapture log;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TiXmlDocument doc;
        ASSERT_TRUE(parseText(c.text, doc));
        int records = 0;
        for (const TiXmlElement* r = doc.FirstChildElement("package")->FirstChildElement("record"); r;
             r = r->NextSiblingElement("record"))
            ++records;
        EXPECT_GE(records, 500);
    }
    EXPECT_TRUE(log.lines().empty());
}

TEST(CatalogueNesting, TextThatCannotBeFollowedCountsEveryLaterMarkupAsALevel) {
    // After either byte TinyXML's reading can no longer be foretold: the 40 flat records that follow
    // cannot be told from 40 levels.
    const std::string records = repeated("<record>A</record>", 40) + "</package>";
    const std::string cases[] = {
        "<package><record>\xC3</record>" + records,
        std::string("<package><record>\0</record>", 27) + records,
    };
    LogCapture log;
    for (const std::string& text : cases) {
        SCOPED_TRACE(testing::PrintToString(text.substr(0, 30)));
        log.clear();
        TiXmlDocument doc;
        EXPECT_FALSE(parseText(text, doc));
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(log.count("from byte 17 on"), 1u) << log.lines()[0];
        EXPECT_EQ(log.count(kLimitWords), 1u) << log.lines()[0];
    }
}

} // namespace
