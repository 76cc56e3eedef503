// Shared helpers of the end-to-end tests: whole-file reads, shell quoting for the program's command lines,
// where the save record keeps the bests and reading its numbers, and screenshots as RGB pixels compared
// region by region.
#pragma once

#include <SDL.h>
#include <SDL_image.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace e2e {

inline std::string readText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::string shellQuoted(const std::filesystem::path& p) {
    return "'" + p.string() + "'";
}

// Whether the build made the shipped songs (their catalogue) in the resources.
inline bool builtSongs() {
    return std::filesystem::exists(std::filesystem::path(VK_RESOURCES_DIR) / "NeL_Data/list.xml");
}

// The save record: best scores from byte 0, best rates from byte 260, one int per song (10 × LP + slot).
inline constexpr int kBestScoreAt = 0;
inline constexpr int kBestRateAt = 260;

// The int at `offset` of a save record's bytes; 0 when the record is too short.
inline int32_t recordInt(const std::string& record, int offset) {
    int32_t v = 0;
    if (record.size() >= size_t(offset) + 4) std::memcpy(&v, record.data() + offset, 4);
    return v;
}

// A screenshot's pixels, three bytes a pixel, rows from the top.
struct RgbImage {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
};

// The PNG at png as RGB; empty when it cannot be read.
inline RgbImage readRgb(const std::filesystem::path& png) {
    RgbImage out;
    SDL_Surface* raw = IMG_Load(png.c_str());
    if (!raw) return out;
    SDL_Surface* surface = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGB24, 0);
    SDL_FreeSurface(raw);
    if (!surface) return out;
    out.width = surface->w;
    out.height = surface->h;
    out.rgb.resize(size_t(out.width) * out.height * 3);
    for (int y = 0; y < out.height; ++y)
        std::memcpy(&out.rgb[size_t(y) * out.width * 3],
                    static_cast<uint8_t*>(surface->pixels) + y * surface->pitch, size_t(out.width) * 3);
    SDL_FreeSurface(surface);
    return out;
}

// A region of the screen in fractions of the window from the bottom left, as the game places things.
struct Region {
    double left, bottom, right, top;
};

// Pixels of the region that differ between two screenshots of one size.
inline int differing(const RgbImage& a, const RgbImage& b, Region r) {
    const auto at = [](const RgbImage& p, int x, int y) { return &p.rgb[(size_t(y) * p.width + x) * 3]; };
    int n = 0;
    for (int y = int((1 - r.top) * a.height); y < int((1 - r.bottom) * a.height); ++y)
        for (int x = int(r.left * a.width); x < int(r.right * a.width); ++x)
            n += std::memcmp(at(a, x, y), at(b, x, y), 3) != 0;
    return n;
}

} // namespace e2e
