// The two questions asked of the X server directly: SDL answers them from its own bookkeeping, which on
// a server without a window manager says "fullscreen" while the window stays as it was. Xlib is the one
// SDL has loaded for its window (nothing is linked here), so a program on another video driver never
// loads it.
#include "engine/backend/desktop/x11_window.h"

#include <SDL.h>
#include <SDL_syswm.h>

#ifdef VK_HAVE_X11
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <dlfcn.h>
#endif

namespace vk {
namespace {
#ifdef VK_HAVE_X11
// The few Xlib calls asked, from the library SDL's X11 driver already holds.
struct Xlib {
    decltype(&XInternAtom) internAtom = nullptr;
    decltype(&XGetWindowProperty) getWindowProperty = nullptr;
    decltype(&XFree) free = nullptr;
    decltype(&XSync) sync = nullptr;
    decltype(&XGetWindowAttributes) getWindowAttributes = nullptr;
    bool ok = false;
};

const Xlib& xlib() {
    static const Xlib lib = [] {
        Xlib x;
        void* handle = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
        if (!handle) return x;
        x.internAtom = reinterpret_cast<decltype(&XInternAtom)>(dlsym(handle, "XInternAtom"));
        x.getWindowProperty =
            reinterpret_cast<decltype(&XGetWindowProperty)>(dlsym(handle, "XGetWindowProperty"));
        x.free = reinterpret_cast<decltype(&XFree)>(dlsym(handle, "XFree"));
        x.sync = reinterpret_cast<decltype(&XSync)>(dlsym(handle, "XSync"));
        x.getWindowAttributes =
            reinterpret_cast<decltype(&XGetWindowAttributes)>(dlsym(handle, "XGetWindowAttributes"));
        x.ok = x.internAtom && x.getWindowProperty && x.free && x.sync && x.getWindowAttributes;
        return x;
    }();
    return lib;
}

bool x11Of(SDL_Window* window, Display*& display, Window& xwindow) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    display = info.info.x11.display;
    xwindow = info.info.x11.window;
    return display != nullptr && xlib().ok;
}
#endif
} // namespace

bool hasWindowManager(SDL_Window* window) {
#ifdef VK_HAVE_X11
    Display* display = nullptr;
    Window xwindow = 0;
    if (!x11Of(window, display, xwindow)) return true;
    // A window manager that follows the desktop conventions names itself on the root window.
    const Xlib& x = xlib();
    const Atom check = x.internAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None) return false;
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    const int status = x.getWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW,
                                           &type, &format, &items, &after, &data);
    const bool found = status == Success && type == XA_WINDOW && items == 1 && data;
    if (data) x.free(data);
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
    xlib().sync(display, False);
    XWindowAttributes attributes;
    if (!xlib().getWindowAttributes(display, xwindow, &attributes)) return false;
    width = attributes.width;
    height = attributes.height;
    return true;
#else
    (void)window, (void)width, (void)height;
    return false;
#endif
}

} // namespace vk
