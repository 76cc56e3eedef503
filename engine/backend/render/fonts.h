// System fonts for labels: a family name ("Verdana") is matched by fontconfig to the best installed
// face, opened with SDL_ttf once per size, and text is laid out in lines and rendered white on clear.
// The resources' fonts/ folder adds the game's own faces, and its fonts.conf aliases that send the
// families the game names to them.
#pragma once

#include "engine/core/backend.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct SDL_Surface;
typedef struct _TTF_Font TTF_Font;

namespace vk {

// Labels are a line or a short paragraph; anything longer is a bug upstream, and cutting it keeps one
// bad string from building a texture the size of a book.
inline constexpr size_t kMaxTextBytes = 16 * 1024;
// Glyph caches grow with the square of the size; no label of a 1024 × 768 design comes near this.
inline constexpr int kMaxFontPixels = 512;

struct FontFace {
    std::string file; // empty: no face found
    int index = 0;    // face within a collection file
};

// The face fontconfig ranks best for the family, among the installed fonts and the game's own (a
// family the game's aliases name gets the face they prefer; any other missing family the closest
// substitute, as fontconfig's own rules decide). A name that is a font file is used as it is.
FontFace matchFontFamily(const std::string& family);

// Splits text at '\n' and, when wrapWidth > 0, also wraps at spaces (or inside a word that is wider
// than wrapWidth on its own) so that no line is wider than wrapWidth pixels.
std::vector<std::string> layoutLines(TTF_Font* font, std::string_view text, int wrapWidth);

class FontconfigSession;

class FontCache {
public:
    FontCache();
    ~FontCache();
    FontCache(const FontCache&) = delete;
    FontCache& operator=(const FontCache&) = delete;

    // The family at a pixel size, or null (one log line per family) when no face can be opened.
    TTF_Font* font(const std::string& family, float pixels);

    // Renders text as white glyphs on a transparent ARGB surface laid out by style, at most
    // maxSide pixels a side (0: no limit). Null when no font can be found. The caller frees it.
    SDL_Surface* render(const std::string& text, const TextStyle& style, int maxSide);

private:
    std::unique_ptr<FontconfigSession> fontconfig_;         // loaded while the cache lives
    std::map<std::string, FontFace> faces_;                 // by family name
    std::map<std::pair<std::string, int>, TTF_Font*> open_; // by family and pixel size
    bool ready_ = false;
};

} // namespace vk
