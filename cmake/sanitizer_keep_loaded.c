/* Under the sanitizers no library is unloaded. A library that a program loads and closes again before
   the leak check (an audio or GL driver SDL opens at run time) leaves its allocations at addresses no
   module holds any more: LeakSanitizer reports them as leaks and no suppression can name them. Kept
   loaded, what they still hold is reachable from their own globals, as it is in a program that never
   unloads them. Linked into every program of the sanitizer builds, so it is found before the C
   library's dlclose. */
int dlclose(void* handle) {
    (void)handle;
    return 0;
}
