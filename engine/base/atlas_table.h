// Frame tables: the rectangles a game cuts from its atlas images, read from a text file so that the art
// that draws the atlases, the tests that check them and the game that cuts them share one list.
//
// Format, one frame a line:   table frame image x y width height
//   note 0 image/bg_note.png 0 323 46 46
// Numbers are whole image pixels, x and y from the image's top-left corner; a '#' that starts a word
// starts a comment; blank lines are skipped; lines end in "\n" or "\r\n". A frame a table leaves out is
// an empty frame. Any line that breaks these rules makes the whole file unusable: the table comes back
// empty, with the line and the reason, rather than half a table whose gaps would draw as wrong pieces.
#pragma once

#include "engine/base/geometry.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vk {

struct AtlasFrame {
    std::string image; // the atlas image's resource path; empty for a frame the table leaves out
    Rect rect;         // x, y (from the top-left corner), width, height, in image pixels
    bool defined() const { return !image.empty(); }
};

class AtlasTable {
public:
    // Tables are indexed directly, so a frame number past this is a typing error, not a frame.
    static constexpr int kMaxFrames = 1024;
    // No atlas texture is larger than this on any renderer we draw with.
    static constexpr int kMaxCoordinate = 16384;
    // Table names and image paths are short words; longer ones are a damaged file.
    static constexpr size_t kMaxNameLength = 64, kMaxImageLength = 255;

    // Reads the text of a table file; safe on any bytes. On the first malformed line it gives an empty
    // table and, when `error` is given, "line N: why".
    static AtlasTable parse(std::string_view text, std::string* error = nullptr);
    // Reads a resource file (vk::Files). A missing or malformed file logs one line naming it and gives
    // an empty table, so the game runs on and draws nothing where the frames would be.
    static AtlasTable load(const std::string& path);

    bool empty() const { return tables_.empty(); }
    // Frame `index` of `table`; an undefined frame when either is not there.
    const AtlasFrame& frame(std::string_view table, int index) const;
    // The rectangle of that frame; an empty one when it is not there.
    Rect rect(std::string_view table, int index) const { return frame(table, index).rect; }
    // One past the highest frame number of the table; 0 when there is no such table.
    int count(std::string_view table) const;
    // The table names, in the order the file first names them.
    std::vector<std::string> tables() const;

private:
    struct Table {
        std::string name;
        std::vector<AtlasFrame> frames; // by frame number
    };
    const Table* find(std::string_view name) const;
    Table* find(std::string_view name) { return const_cast<Table*>(std::as_const(*this).find(name)); }
    std::vector<Table> tables_;
};

} // namespace vk
