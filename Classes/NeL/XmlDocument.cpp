// Catalogue documents read through CVTF and handed to TinyXML as one zero-terminated text, padded so that
// no step of its parser leaves the buffer. The nesting bound is checked before parsing, as TinyXML itself
// has no depth limit.
#include "NeL/XmlDocument.h"

#include "NeL/VTFile.h"

#include "engine/base/log.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <tinyxml.h>
#include <vector>

namespace {
// CR LF becomes one LF and a lone CR becomes LF; answers the new length.
std::size_t crToLf(char* text, std::size_t length) {
    std::size_t out = 0;
    for (std::size_t in = 0; in < length; ++in) {
        if (text[in] == '\r') {
            text[out++] = '\n';
            if (in + 1 < length && text[in + 1] == '\n') ++in;
        } else {
            text[out++] = text[in];
        }
    }
    return out;
}

// A byte of the text as the walk below knows it: the byte, 0 for the terminator, kUnknown past the point
// where TinyXML's reading can no longer be foretold.
constexpr int kUnknown = -1;

bool isSpace(int c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}
bool isLetter(int c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool isNameChar(int c) {
    return isLetter(c) || (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.' || c == ':';
}
// TinyXML takes every byte from 0x7F up for a letter, and skips a byte order mark as white space when
// it reads UTF-8: inside markup such a byte makes its reading depend on the encoding, so the walk stops
// following it there.
bool isHigh(int c) {
    return c >= 0x7F;
}

// The first byte from which TinyXML may read the text otherwise than byte by byte: a zero byte, or a
// UTF-8 lead byte whose character is cut by an ASCII byte (TinyXML would step over that byte, which may
// be a '<' or a quote). Before it, TinyXML's characters never hide an ASCII byte.
std::size_t firstUnsureByte(const unsigned char* text, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) {
        if (text[i] == 0) return i;
        const int length = TiXmlBase::utf8ByteTable[text[i]];
        for (int k = 1; k < length; ++k)
            if (i + k >= size || text[i + k] < 0x80) return i;
    }
    return size;
}

// How deeply TinyXML's parser will nest elements on a text, found without recursing: the walk follows
// the text construct by construct as that parser reads it (element tags and their attributes, end tags,
// comments, character sections, declarations, other "<...>" and character references). Where it cannot
// be sure of TinyXML's reading, it counts every '<' from the construct it was in as one more level, which
// TinyXML cannot exceed; where TinyXML certainly stops with an error, the walk stops too.
class NestingWalk {
public:
    NestingWalk(const char* text, std::size_t size)
        : text_(reinterpret_cast<const unsigned char*>(text)), size_(size),
          sure_(firstUnsureByte(text_, size)) {}

    struct Bound {
        std::size_t depth;
        bool followed; // false: from byte `unsureFrom` on, each '<' was counted as a level
        std::size_t unsureFrom;
    };

    Bound run() {
        std::size_t at = 0;
        for (;;) {
            const Step step = depth_ == 0 ? topLevel(at) : content(at);
            if (step == Step::Stop) return {deepest_, true, 0};
            if (step == Step::Unsure) {
                const auto rest =
                    static_cast<std::size_t>(std::count(text_ + unsureFrom_, text_ + size_, '<'));
                return {std::max(deepest_, depth_ + rest), false, unsureFrom_};
            }
        }
    }

private:
    enum class Step { Go, Stop, Unsure };

    int byteAt(std::size_t i) const {
        if (i < sure_) return text_[i];
        return sure_ == size_ ? 0 : kUnknown;
    }
    Step unsure(std::size_t from) {
        unsureFrom_ = from;
        return Step::Unsure;
    }
    // Whether the text at i starts with word, as TinyXML compares (ignoring ASCII case or not).
    enum class Match { No, Yes, Unknown };
    Match startsWith(std::size_t i, const char* word, bool ignoreCase) const {
        for (; *word; ++word, ++i) {
            int c = byteAt(i);
            if (c == kUnknown) return Match::Unknown;
            int w = static_cast<unsigned char>(*word);
            if (ignoreCase && isLetter(c)) c |= 0x20;
            if (ignoreCase && isLetter(w)) w |= 0x20;
            if (c != w) return Match::No;
        }
        return Match::Yes;
    }
    std::size_t skipSpace(std::size_t i) const {
        while (isSpace(byteAt(i)))
            ++i;
        return i;
    }

    // Between the document's nodes: white space and byte order marks, then '<' or TinyXML ends there.
    Step topLevel(std::size_t& at) {
        for (;;) {
            at = skipSpace(at);
            const Match bom[] = {startsWith(at, "\xEF\xBB\xBF", false), startsWith(at, "\xEF\xBF\xBE", false),
                                 startsWith(at, "\xEF\xBF\xBF", false)};
            if (std::find(std::begin(bom), std::end(bom), Match::Unknown) != std::end(bom)) return unsure(at);
            if (std::find(std::begin(bom), std::end(bom), Match::Yes) == std::end(bom)) break;
            at += 3;
        }
        const int c = byteAt(at);
        if (c == kUnknown) return unsure(at);
        if (c != '<') return Step::Stop;
        return markup(at);
    }

    // Inside an element: text up to the next '<', then that markup.
    Step content(std::size_t& at) {
        for (;;) {
            const int c = byteAt(at);
            if (c == kUnknown) return unsure(at);
            if (c == 0) return Step::Stop; // no end tag
            if (c == '<') return markup(at);
            if (c == '&') {
                if (const Step step = reference(at); step != Step::Go) return step;
            } else {
                ++at;
            }
        }
    }

    // TinyXML reads "&#...;" as one character up to the first ';' however odd its digits (or fails on
    // it), so the character may hide markup: the walk jumps as it does.
    Step reference(std::size_t& at) {
        const std::size_t amp = at;
        const int hash = byteAt(amp + 1), kind = byteAt(amp + 2);
        if (hash == kUnknown || kind == kUnknown) return unsure(amp);
        if (hash != '#' || kind == 0) {
            ++at;
            return Step::Go;
        }
        std::size_t i = kind == 'x' ? amp + 3 : amp + 2;
        if (kind == 'x' && byteAt(i) == 0) return Step::Stop;
        for (;; ++i) {
            const int c = byteAt(i);
            if (c == kUnknown) return unsure(amp);
            if (c == 0) return Step::Stop;
            if (c == ';') break;
        }
        at = i + 1;
        return Step::Go;
    }

    // Skips to just past the first `end` from i, byte by byte.
    Step skipPast(std::size_t start, std::size_t i, const char* end, std::size_t& at) {
        for (;; ++i) {
            switch (startsWith(i, end, false)) {
            case Match::Yes:
                at = i + std::strlen(end);
                return Step::Go;
            case Match::Unknown:
                return unsure(start);
            case Match::No:
                if (byteAt(i) == 0) return Step::Stop;
                break;
            }
        }
    }

    // At a '<': which node TinyXML makes of it, in the order it tells them apart.
    Step markup(std::size_t& at) {
        const std::size_t start = at;
        if (depth_ > 0) {
            const int next = byteAt(start + 1);
            if (next == kUnknown) return unsure(start);
            if (next == '/') {
                // TinyXML expects "</name>" of the open element and fails on anything else, so its end
                // is the first '>'.
                const Step step = skipPast(start, start + 2, ">", at);
                if (step == Step::Go) --depth_;
                return step;
            }
        }
        // TinyXML's order: declaration, comment, character section, other "<!", then elements.
        enum class Node { Declaration, Comment, Section, Other };
        struct Header {
            const char* text;
            bool ignoreCase;
            Node node;
        };
        static constexpr Header kHeaders[] = {{"<?xml", true, Node::Declaration},
                                              {"<!--", false, Node::Comment},
                                              {"<![CDATA[", false, Node::Section},
                                              {"<!", false, Node::Other}};
        for (const Header& header : kHeaders) {
            const Match match = startsWith(start, header.text, header.ignoreCase);
            if (match == Match::Unknown) return unsure(start);
            if (match == Match::No) continue;
            const std::size_t after = start + std::strlen(header.text);
            switch (header.node) {
            case Node::Declaration:
                return declaration(start, after, at);
            case Node::Comment:
                return skipPast(start, after, "-->", at);
            case Node::Section:
                return skipPast(start, after, "]]>", at);
            case Node::Other:
                break;
            }
            return skipPast(start, start + 1, ">", at);
        }
        const int first = byteAt(start + 1);
        if (first == kUnknown || isHigh(first)) return unsure(start);
        if (isLetter(first) || first == '_') return element(start, at);
        return skipPast(start, start + 1, ">", at);
    }

    std::size_t readName(std::size_t i) const {
        while (isNameChar(byteAt(i)))
            ++i;
        return i;
    }

    // An element's tag: its name, attributes, then "/>" or '>' and its content one level deeper.
    Step element(std::size_t start, std::size_t& at) {
        deepest_ = std::max(deepest_, depth_ + 1);
        std::size_t i = readName(start + 1);
        for (;;) {
            const int name = byteAt(i);
            if (name == kUnknown || isHigh(name)) return unsure(start);
            i = skipSpace(i);
            const int c = byteAt(i);
            if (c == kUnknown || isHigh(c)) return unsure(start);
            if (c == 0) return Step::Stop;
            if (c == '/') {
                const int close = byteAt(i + 1);
                if (close == kUnknown) return unsure(start);
                if (close != '>') return Step::Stop;
                at = i + 2;
                return Step::Go;
            }
            if (c == '>') {
                ++depth_;
                at = i + 1;
                return Step::Go;
            }
            if (const Step step = attribute(start, i); step != Step::Go) return step;
        }
    }

    // name = "value", 'value' or a bare value, as TinyXML reads one in a tag or a declaration.
    Step attribute(std::size_t start, std::size_t& i) {
        const int first = byteAt(i);
        if (first == kUnknown || isHigh(first)) return unsure(start);
        if (!isLetter(first) && first != '_') return Step::Stop;
        i = skipSpace(readName(i));
        int c = byteAt(i);
        if (c == kUnknown || isHigh(c)) return unsure(start);
        if (c != '=') return Step::Stop;
        i = skipSpace(i + 1);
        c = byteAt(i);
        if (c == kUnknown || isHigh(c)) return unsure(start);
        if (c == 0) return Step::Stop;
        if (c == '"' || c == '\'') {
            const int quote = c;
            for (++i;;) {
                c = byteAt(i);
                if (c == kUnknown) return unsure(start);
                if (c == 0) return Step::Stop;
                if (c == quote) {
                    ++i;
                    return Step::Go;
                }
                if (c != '&') {
                    ++i;
                } else if (const Step step = reference(i); step != Step::Go) {
                    return step == Step::Unsure ? unsure(start) : step;
                }
            }
        }
        for (;; ++i) {
            c = byteAt(i);
            if (c == kUnknown || isHigh(c)) return unsure(start);
            if (c == 0 || c == '"' || c == '\'') return Step::Stop;
            if (isSpace(c) || c == '/' || c == '>') return Step::Go;
        }
    }

    // "<?xml ...>": TinyXML reads its version, encoding and standalone attributes as attributes (so a
    // quoted '>' does not end it) and steps over anything else up to white space or '>'.
    Step declaration(std::size_t start, std::size_t i, std::size_t& at) {
        for (;;) {
            int c = byteAt(i);
            if (c == kUnknown) return unsure(start);
            if (c == 0) return Step::Stop;
            if (c == '>') {
                at = i + 1;
                return Step::Go;
            }
            i = skipSpace(i);
            c = byteAt(i);
            if (c == kUnknown || isHigh(c)) return unsure(start);
            if (c == 0) return Step::Stop;
            bool known = false;
            for (const char* name : {"version", "encoding", "standalone"}) {
                const Match match = startsWith(i, name, true);
                if (match == Match::Unknown) return unsure(start);
                known = known || match == Match::Yes;
            }
            if (known) {
                if (const Step step = attribute(start, i); step != Step::Go) return step;
                continue;
            }
            for (;; ++i) {
                c = byteAt(i);
                if (c == kUnknown || isHigh(c)) return unsure(start);
                if (c == 0 || c == '>' || isSpace(c)) break;
            }
        }
    }

    const unsigned char* text_;
    std::size_t size_;
    std::size_t sure_; // bytes before it are read by TinyXML exactly as the walk reads them
    std::size_t depth_ = 0, deepest_ = 0;
    std::size_t unsureFrom_ = 0;
};
} // namespace

bool CNeLXml::Load(TiXmlDocument& doc, const char* path) {
    CVTFILE::CVTF* f = CVTFILE::fopen(path, "rb");
    if (!f) {
        vk::log("NeL: cannot read %s", path);
        return false;
    }
    CVTFILE::fseek(f, 0, 2);
    const auto length = static_cast<std::size_t>(CVTFILE::ftell(f));
    CVTFILE::fseek(f, 0, 0);
    std::vector<char> text(length + kZeroPad, '\0');
    const bool read = CVTFILE::fread(text.data(), length, 1, f) == 1;
    CVTFILE::fclose(f);
    if (!read) {
        vk::log("NeL: cannot read %s", path);
        return false;
    }
    return Parse(doc, text.data(), length, path);
}

bool CNeLXml::Parse(TiXmlDocument& doc, char* text, std::size_t length, const char* name) {
    const std::size_t used = crToLf(text, length);
    std::fill(text + used, text + length + kZeroPad, '\0');
    const NestingWalk::Bound nesting = NestingWalk(text, used).run();
    if (nesting.depth > kNestingMax) {
        if (nesting.followed) {
            vk::log("NeL: %s nests elements %zu deep, deeper than the %u levels a catalogue may have", name,
                    nesting.depth, kNestingMax);
        } else {
            vk::log("NeL: %s cannot be followed from byte %zu on (a zero byte, cut UTF-8 or odd markup), and "
                    "could nest deeper than the %u levels a catalogue may have from there",
                    name, nesting.unsureFrom, kNestingMax);
        }
        return false;
    }
    doc.Parse(text);
    if (doc.Error()) {
        // TinyXML knows the place of some errors only; an unknown one has row 0.
        if (doc.ErrorRow() > 0) {
            vk::log("NeL: %s is not well-formed XML: %s (line %d, column %d)", name, doc.ErrorDesc(),
                    doc.ErrorRow(), doc.ErrorCol());
        } else {
            vk::log("NeL: %s is not well-formed XML: %s", name, doc.ErrorDesc());
        }
        return false;
    }
    return true;
}
