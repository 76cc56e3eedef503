// Pixels of a PNG written by a backend, read back with SDL_image for the drawing tests, with a
// colour type that prints itself in failure messages; and an offscreen output for SDL's software renderer.
#pragma once

#include <SDL.h>
#include <SDL_image.h>

#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

namespace vk::test {

// An opaque w × h surface with SDL's software renderer on it, both freed at the end; sdl is null when
// either could not be made.
struct SoftwareOutput {
    SoftwareOutput(int w, int h) {
        surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGB888);
        if (surface) sdl = SDL_CreateSoftwareRenderer(surface);
    }
    ~SoftwareOutput() {
        if (sdl) SDL_DestroyRenderer(sdl);
        if (surface) SDL_FreeSurface(surface);
    }
    SoftwareOutput(const SoftwareOutput&) = delete;
    SoftwareOutput& operator=(const SoftwareOutput&) = delete;

    SDL_Surface* surface = nullptr;
    SDL_Renderer* sdl = nullptr;
};

struct Rgb {
    int r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
    friend std::ostream& operator<<(std::ostream& os, const Rgb& c) {
        return os << "rgb(" << c.r << ", " << c.g << ", " << c.b << ")";
    }
};

// Whether two colours differ by at most `tolerance` in every channel.
inline bool near(Rgb a, Rgb b, int tolerance) {
    auto d = [](int x, int y) { return x > y ? x - y : y - x; };
    return d(a.r, b.r) <= tolerance && d(a.g, b.g) <= tolerance && d(a.b, b.b) <= tolerance;
}

// A decoded image; at(x, y) counts y from the top row, as image viewers do.
class Picture {
public:
    explicit Picture(const std::string& path) {
        SDL_Surface* loaded = IMG_Load(path.c_str());
        if (!loaded) return;
        SDL_Surface* rgb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGB24, 0);
        SDL_FreeSurface(loaded);
        if (!rgb) return;
        width = rgb->w, height = rgb->h;
        pixels_.resize(size_t(width) * height * 3);
        for (int y = 0; y < height; ++y)
            std::memcpy(&pixels_[size_t(y) * width * 3], static_cast<uint8_t*>(rgb->pixels) + y * rgb->pitch,
                        size_t(width) * 3);
        SDL_FreeSurface(rgb);
    }
    bool ok() const { return width > 0; }
    Rgb at(int x, int y) const {
        if (x < 0 || y < 0 || x >= width || y >= height) return {-1, -1, -1};
        const uint8_t* p = &pixels_[(size_t(y) * width + x) * 3];
        return {p[0], p[1], p[2]};
    }
    // The same with y counted from the bottom row, as the engine places things.
    Rgb atGl(int x, int y) const { return at(x, height - 1 - y); }
    int width = 0, height = 0;

private:
    std::vector<uint8_t> pixels_;
};

} // namespace vk::test
