// Catalogue documents read through CVTF and handed to TinyXML as one zero-terminated text, padded so that
// no step of its parser leaves the buffer. The markup bound is checked before parsing, as TinyXML itself
// has no depth limit.
#include "NeL/XmlDocument.h"

#include "NeL/VTFile.h"

#include "engine/core/log.h"

#include <algorithm>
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
    const auto markup = std::count(text, text + used, '<');
    if (markup > static_cast<long>(kMarkupMax)) {
        vk::log("NeL: %s has %ld '<', more than the %u a catalogue may hold", name, static_cast<long>(markup),
                kMarkupMax);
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
