// Loading a catalogue document through CVTF: the whole file is read, carriage returns become line feeds,
// then TinyXML parses the text. Used by the catalogue loaders and the bgm.xml lookups alike.
#pragma once

#include <cstddef>

class TiXmlDocument;

class CNeLXml {
public:
    // TinyXML parses and frees nested elements recursively, a few stack frames per level, and has no
    // limit of its own: a text nesting deeper than this is refused before parsing. A catalogue nests two
    // levels (its root, then one element per entry); this leaves room for hand-made files while keeping
    // the recursion a few kilobytes deep even under AddressSanitizer. Siblings cost no depth.
    static constexpr unsigned kNestingMax = 32;

    // Zero bytes the text is followed by. TinyXML steps over a UTF-8 character by the length its lead
    // byte announces, even when the text ends inside it: a four-byte lead as the last byte takes it three
    // bytes past the terminator, where it reads once more. With this many zeros it reads only zeros.
    static constexpr std::size_t kZeroPad = 4;

    // Parses the resource at path into doc. False, with one log line naming the file, when it cannot be
    // read, is empty, nests deeper than kNestingMax or is not well-formed XML.
    static bool Load(TiXmlDocument& doc, const char* path);

    // Parses the length bytes at text as Load does (name is the file named in the log line). The buffer
    // must hold kZeroPad more bytes after them; the text is rewritten in place and those bytes zeroed.
    static bool Parse(TiXmlDocument& doc, char* text, std::size_t length, const char* name);
};
