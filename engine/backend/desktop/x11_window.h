// What only the X server can tell about a window: whether a window manager runs (without one, nobody
// acts on a request for fullscreen and the window keeps its size) and the window's real size.
#pragma once

struct SDL_Window;

namespace vk {

// False only on an X server that has no window manager; true anywhere else.
bool hasWindowManager(SDL_Window* window);
// The window's size as the X server has it; false when the window is not an X11 one.
bool x11WindowSize(SDL_Window* window, int& width, int& height);

} // namespace vk
