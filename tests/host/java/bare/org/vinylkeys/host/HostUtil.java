// An older host's utility class: its methods carry the game's names with other signatures, so every
// look-up the game makes fails on the method while the class itself is found; the main activity is absent.
package org.vinylkeys.host;

public final class HostUtil {
    public static int calls;

    private HostUtil() {}

    public static void openURL(String url, int flags) {
        calls++;
    }

    public static long getAvailableSpace(int volume) {
        calls++;
        return 1L;
    }
}
