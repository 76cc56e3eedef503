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

} // namespace
