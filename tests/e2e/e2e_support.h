// Shared helpers of the end-to-end tests: whole-file reads, shell quoting for the program's command lines,
// where the save record keeps the bests and reading its numbers, and screenshots as RGB pixels compared
// region by region.
#pragma once

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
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

// The pixel at (x, y) of a screenshot, counted from its top left and kept inside it.
inline const uint8_t* pixelAt(const RgbImage& p, int x, int y) {
    x = std::clamp(x, 0, p.width - 1);
    y = std::clamp(y, 0, p.height - 1);
    return &p.rgb[(size_t(y) * p.width + x) * 3];
}

// Relative luminance (sRGB, as contrast guidelines measure it), 0 for black to 1 for white.
inline double luminance(const uint8_t* p) {
    const auto linear = [](uint8_t v) {
        const double c = v / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(p[0]) + 0.7152 * linear(p[1]) + 0.0722 * linear(p[2]);
}

// A label's letters and the ground they sit on, within a box a little larger than the label's words:
// the letters are its brightest twentieth, the ground its median (most of the box is ground).
struct LabelLight {
    double ink = 0, ground = 0;
    // The contrast ratio of contrast guidelines: 1 for none, 21 for white on black.
    double contrast() const { return (ink + 0.05) / (ground + 0.05); }
};

// The label light of the box within ±rx, ±ry pixels of the point (fx, fy), in fractions of the window
// from the bottom left as the game places things.
inline LabelLight labelLight(const RgbImage& p, double fx, double fy, double rx, double ry) {
    std::vector<double> l;
    const int cx = int(fx * p.width), cy = int((1 - fy) * p.height);
    for (int y = std::max(0, cy - int(ry)); y <= std::min(p.height - 1, cy + int(ry)); ++y)
        for (int x = std::max(0, cx - int(rx)); x <= std::min(p.width - 1, cx + int(rx)); ++x)
            l.push_back(luminance(pixelAt(p, x, y)));
    if (l.empty()) return {};
    std::sort(l.begin(), l.end());
    return {l[l.size() * 95 / 100], l[l.size() / 2]};
}

} // namespace e2e
