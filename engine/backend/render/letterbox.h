// How a picture drawn for one size fills a window of another: scaled by the one factor that fits it
// whole, centred, with bars of black on the two sides it does not fill. Points of the window map back
// to the picture by the same factor, so a click lands on what is drawn under it.
#pragma once

#include "engine/base/geometry.h"

#include <algorithm>

namespace vk {

struct Letterbox {
    float scale = 1;
    Vec2 offset; // the picture's top-left corner in the window (window pixels, y down)
    Size picture;

    static Letterbox fit(Size window, Size picture) {
        Letterbox box;
        box.picture = picture;
        if (picture.width <= 0 || picture.height <= 0 || window.width <= 0 || window.height <= 0) return box;
        box.scale = std::min(window.width / picture.width, window.height / picture.height);
        box.offset = Vec2((window.width - picture.width * box.scale) / 2,
                          (window.height - picture.height * box.scale) / 2);
        return box;
    }
    // Where the picture lands in the window (window pixels, top-left origin, y down).
    Rect destination() const {
        return Rect(offset.x, offset.y, picture.width * scale, picture.height * scale);
    }
    // A window point in the picture's pixels (top-left origin); points on the bars lie outside it.
    Vec2 toPicture(Vec2 window) const {
        return Vec2((window.x - offset.x) / scale, (window.y - offset.y) / scale);
    }
};

} // namespace vk
