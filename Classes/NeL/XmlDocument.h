// Loading a catalogue document through CVTF: the whole file is read, carriage returns become line feeds,
// then TinyXML parses the text. Used by the catalogue loaders and the bgm.xml lookups alike.
#pragma once

class TiXmlDocument;

class CNeLXml {
public:
    // TinyXML parses (and frees) nested elements recursively, so nesting is bounded by refusing a text
    // with more '<' than this: a catalogue holds a few dozen elements, and this many levels take well
    // under 1 MiB of stack even under AddressSanitizer.
    static constexpr unsigned kMarkupMax = 1024;

    // Parses the resource at path into doc. False, with one log line naming the file, when it cannot be
    // read, is empty, has more than kMarkupMax '<' or is not well-formed XML.
    static bool Load(TiXmlDocument& doc, const char* path);
};
