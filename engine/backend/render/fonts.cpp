// Font matching with fontconfig and text layout with SDL_ttf. Faces and opened sizes are cached for
// the run: a label changes its text every frame (scores), but rarely its font.
#include "engine/backend/render/fonts.h"

#include "engine/base/files.h"
#include "engine/base/log.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

namespace vk {

namespace {

// The game's own type, in the resources: the faces it ships and fonts.conf, whose aliases send the
// family names the game asks for (a phone's system fonts) to them.
constexpr const char* kGameFontDir = "fonts";
constexpr const char* kGameFontConfig = "fonts/fonts.conf";

// Adds the game's fonts and aliases to fontconfig's running configuration. Without the folder the
// system's fonts and rules decide alone; a file fontconfig cannot read is named once.
void loadGameFonts() {
    const Files& files = Files::shared();
    const std::string dir = files.fullPath(kGameFontDir);
    std::error_code ec;
    if (!std::filesystem::is_directory(dir, ec)) return;
    FcConfig* running = FcConfigGetCurrent(); // some fontconfig versions take no null for "current" here
    if (!FcConfigAppFontAddDir(running, reinterpret_cast<const FcChar8*>(dir.c_str())))
        log("cannot add the fonts in %s", dir.c_str());
    const std::string config = files.fullPath(kGameFontConfig);
    if (std::filesystem::is_regular_file(config, ec) &&
        !FcConfigParseAndLoad(running, reinterpret_cast<const FcChar8*>(config.c_str()), FcTrue))
        log("cannot read the font aliases in %s", config.c_str());
}

} // namespace

// fontconfig keeps its configuration in globals that only FcFini frees (LeakSanitizer cannot tell
// them from leaks while they live). Each user holds a session; the last one to go frees it all. The
// first one to start fontconfig adds the game's fonts to it.
class FontconfigSession {
public:
    FontconfigSession() {
        const bool starting = users() == 0;
        ok_ = !starting || FcInit();
        if (ok_ && starting) loadGameFonts();
        if (ok_) ++users();
    }
    ~FontconfigSession() {
        if (ok_ && --users() == 0) FcFini();
    }
    FontconfigSession(const FontconfigSession&) = delete;
    FontconfigSession& operator=(const FontconfigSession&) = delete;
    bool ok() const { return ok_; }

private:
    static int& users() {
        static int count = 0;
        return count;
    }
    bool ok_ = false;
};

namespace {

bool isUtf8Continuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

// The byte length of the first `chars` code points of text (SDL_ttf measures in code points).
size_t bytesOfChars(std::string_view text, int chars) {
    size_t i = 0;
    for (int n = 0; n < chars && i < text.size(); ++n) {
        ++i;
        while (i < text.size() && isUtf8Continuation(static_cast<unsigned char>(text[i])))
            ++i;
    }
    return i;
}

// Cuts at most `limit` bytes without splitting a code point.
std::string_view cutUtf8(std::string_view text, size_t limit) {
    if (text.size() <= limit) return text;
    while (limit > 0 && isUtf8Continuation(static_cast<unsigned char>(text[limit])))
        --limit;
    return text.substr(0, limit);
}

std::string_view trimSpaces(std::string_view s) {
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    return s;
}

int textWidth(TTF_Font* font, const std::string& line) {
    int w = 0, h = 0;
    if (line.empty() || TTF_SizeUTF8(font, line.c_str(), &w, &h) != 0) return 0;
    return w;
}

bool isFontFile(const std::string& name) {
    const auto ext = std::filesystem::path(name).extension().string();
    if (ext != ".ttf" && ext != ".otf" && ext != ".ttc" && ext != ".TTF" && ext != ".OTF") return false;
    std::error_code ec;
    return std::filesystem::is_regular_file(name, ec);
}

void wrapParagraph(TTF_Font* font, std::string_view paragraph, int wrapWidth,
                   std::vector<std::string>& lines) {
    std::string_view rest = paragraph;
    while (true) {
        const std::string whole(rest);
        int extent = 0, count = 0;
        if (TTF_MeasureUTF8(font, whole.c_str(), wrapWidth, &extent, &count) != 0) count = 0;
        size_t fit = bytesOfChars(rest, count);
        if (fit >= rest.size()) {
            lines.emplace_back(trimSpaces(rest));
            return;
        }
        if (fit == 0) fit = bytesOfChars(rest, 1); // one glyph wider than the box still makes progress
        // Break at the last space that keeps the line within the box, else inside the word.
        size_t cut = fit < rest.size() && rest[fit] == ' ' ? fit : rest.substr(0, fit).rfind(' ');
        if (cut == std::string_view::npos || cut == 0 || trimSpaces(rest.substr(0, cut)).empty()) cut = fit;
        lines.emplace_back(trimSpaces(rest.substr(0, cut)));
        rest.remove_prefix(cut);
        while (!rest.empty() && rest.front() == ' ')
            rest.remove_prefix(1);
        if (rest.empty()) return;
    }
}

} // namespace

FontFace matchFontFamily(const std::string& family) {
    FontFace face;
    if (isFontFile(family)) {
        face.file = family;
        return face;
    }
    const FontconfigSession session;
    if (!session.ok()) return face;
    FcPattern* pattern = FcPatternCreate();
    // Added as a plain family (not parsed as a fontconfig name, where '-' would start a size).
    const std::string name = family.empty() ? "sans-serif" : family;
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
    // Bitmap faces have fixed sizes; labels need any size.
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    if (FcPattern* match = FcFontMatch(nullptr, pattern, &result)) {
        FcChar8* file = nullptr;
        if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file) {
            face.file = reinterpret_cast<const char*>(file);
            int index = 0;
            if (FcPatternGetInteger(match, FC_INDEX, 0, &index) == FcResultMatch) face.index = index;
        }
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return face;
}

std::vector<std::string> layoutLines(TTF_Font* font, std::string_view text, int wrapWidth) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (true) {
        const size_t end = text.find('\n', start);
        const std::string_view paragraph =
            text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (wrapWidth > 0 && !paragraph.empty()) {
            wrapParagraph(font, paragraph, wrapWidth, lines);
        } else {
            lines.emplace_back(paragraph);
        }
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return lines;
}

FontCache::FontCache() : fontconfig_(std::make_unique<FontconfigSession>()) {
    ready_ = TTF_Init() == 0;
    if (!ready_) log("cannot start SDL_ttf: %s", TTF_GetError());
}

FontCache::~FontCache() {
    for (auto& [key, font] : open_)
        if (font) TTF_CloseFont(font);
    if (ready_) TTF_Quit();
}

TTF_Font* FontCache::font(const std::string& family, float pixels) {
    if (!ready_) return nullptr;
    const int size = std::clamp(static_cast<int>(std::lround(pixels)), 1, kMaxFontPixels);
    const auto key = std::make_pair(family, size);
    if (auto it = open_.find(key); it != open_.end()) return it->second;

    auto faceIt = faces_.find(family);
    if (faceIt == faces_.end()) {
        faceIt = faces_.emplace(family, matchFontFamily(family)).first;
        if (faceIt->second.file.empty()) log("no installed font matches \"%s\"", family.c_str());
    }
    TTF_Font* font = nullptr;
    const FontFace& face = faceIt->second;
    if (!face.file.empty()) {
        font = TTF_OpenFontIndex(face.file.c_str(), size, face.index);
        if (!font) log("cannot open font %s: %s", face.file.c_str(), TTF_GetError());
    }
    open_.emplace(key, font); // a failure is remembered too, so it is logged once
    return font;
}

SDL_Surface* FontCache::render(const std::string& text, const TextStyle& style, int maxSide) {
    TTF_Font* f = font(style.font, style.size);
    if (!f) return nullptr;
    std::string_view body = text;
    if (body.size() > kMaxTextBytes) {
        log("label text of %zu bytes cut to %zu", body.size(), kMaxTextBytes);
        body = cutUtf8(body, kMaxTextBytes);
    }
    const int wrap = style.box.width > 0 ? static_cast<int>(std::lround(style.box.width)) : 0;
    const std::vector<std::string> lines = layoutLines(f, body, wrap);
    const int skip = std::max(1, TTF_FontLineSkip(f));

    std::vector<int> widths;
    int widest = 0;
    for (const std::string& line : lines) {
        widths.push_back(textWidth(f, line));
        widest = std::max(widest, widths.back());
    }
    int width = wrap > 0 ? wrap : widest;
    int height = style.box.height > 0 ? static_cast<int>(std::lround(style.box.height))
                                      : skip * static_cast<int>(lines.size());
    width = std::max(width, 1);
    height = std::max(height, 1);
    if (maxSide > 0) {
        width = std::min(width, maxSide);
        height = std::min(height, maxSide);
    }

    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) {
        log("cannot make a %d x %d text surface: %s", width, height, SDL_GetError());
        return nullptr;
    }
    SDL_FillRect(surface, nullptr, 0); // transparent
    const SDL_Color white{255, 255, 255, 255};
    for (size_t i = 0; i < lines.size(); ++i) {
        const int y = static_cast<int>(i) * skip;
        if (y >= height) break;
        if (lines[i].empty()) continue;
        SDL_Surface* glyphs = TTF_RenderUTF8_Blended(f, lines[i].c_str(), white);
        if (!glyphs) continue;
        int x = 0;
        if (style.align == TextStyle::Align::Center) x = (width - widths[i]) / 2;
        if (style.align == TextStyle::Align::Right) x = width - widths[i];
        // A copy, not a blend: blending white onto clear black would grey the glyphs' edges.
        SDL_SetSurfaceBlendMode(glyphs, SDL_BLENDMODE_NONE);
        SDL_Rect dst{x, y, glyphs->w, glyphs->h};
        SDL_BlitSurface(glyphs, nullptr, surface, &dst);
        SDL_FreeSurface(glyphs);
    }
    return surface;
}

} // namespace vk
