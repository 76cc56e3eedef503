/* Under the sanitizers the GL drivers are never unloaded. SDL loads Mesa's driver at run time and closes
   it again at exit, before the leak check: the 240 bytes the driver still held are then at addresses no
   module holds, so LeakSanitizer reports them and no suppression can name them. Kept loaded, what the
   driver holds is reachable from its own globals, as in a program that never unloads it. Every other
   library is closed as usual (the sound library alone is opened and closed over a hundred times).
   Linked into every program of the sanitizer builds, so it is found before the C library's dlclose. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <link.h>
#include <stddef.h>
#include <string.h>

/* Where Mesa keeps its drivers, and the library newer Mesa builds them into. */
static const char* const kKeptLoaded[] = {"/dri/", "libgallium"};

int dlclose(void* handle) {
    static int (*next)(void*) = NULL;
    if (!next) next = (int (*)(void*))dlsym(RTLD_NEXT, "dlclose");
    struct link_map* map = NULL;
    if (handle && dlinfo(handle, RTLD_DI_LINKMAP, &map) == 0 && map && map->l_name)
        for (size_t i = 0; i < sizeof kKeptLoaded / sizeof kKeptLoaded[0]; ++i)
            if (strstr(map->l_name, kKeptLoaded[i])) return 0;
    return next ? next(handle) : -1;
}
