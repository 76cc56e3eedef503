// The two questions asked of the X server directly: SDL answers them from its own bookkeeping, which on
// a server without a window manager says "fullscreen" while the window stays as it was.
#include "engine/backend/sdl/x11_window.h"

#include <SDL.h>
#include <SDL_syswm.h>

#ifdef VK_HAVE_X11
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

namespace vk {
namespace {
#ifdef VK_HAVE_X11
bool x11Of(SDL_Window* window, Display*& display, Window& xwindow) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    display = info.info.x11.display;
    xwindow = info.info.x11.window;
    return display != nullptr;
}
#endif
} // namespace

bool hasWindowManager(SDL_Window* window) {
#ifdef VK_HAVE_X11
    Display* display = nullptr;
    Window xwindow = 0;
    if (!x11Of(window, display, xwindow)) return true;
    // A window manager that follows the desktop conventions names itself on the root window.
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None) return false;
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    const int status = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW,
                                          &type, &format, &items, &after, &data);
    const bool found = status == Success && type == XA_WINDOW && items == 1 && data;
    if (data) XFree(data);
    return found;
#else
    (void)window;
    return true;
#endif
}

bool x11WindowSize(SDL_Window* window, int& width, int& height) {
#ifdef VK_HAVE_X11
    Display* display = nullptr;
    Window xwindow = 0;
    if (!x11Of(window, display, xwindow)) return false;
    XSync(display, False);
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, xwindow, &attributes)) return false;
    width = attributes.width;
    height = attributes.height;
    return true;
#else
    (void)window, (void)width, (void)height;
    return false;
#endif
}

} // namespace vk
